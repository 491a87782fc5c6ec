#pragma once

#include "services/model/WhisperModelSize.h"

#include <QString>

// The user-facing text for a failed model load, chosen by words of the failure's description
// (case-sensitive, first match wins).
QString loadErrorMessage(WhisperModelSize size, const QString &description);
