#pragma once

#include "services/model/WhisperModelSize.h"

#include <QString>

// The user-facing text for a failed model load. A failure that the system reported is known by
// its error number `systemError` (errno): its description holds the system's message in the
// user's language. Every other one is known by words of its description, which this program's
// own parts (the model file checks, the download client) write in English (case-sensitive,
// first match wins). Where the text quotes the description, the model's file is named by the
// model's display name, as everything else the user sees names it.
QString loadErrorMessage(WhisperModelSize size, const QString &description, int systemError = 0);
