#pragma once

#include "Enumeration.h"

#include <QHashFunctions>

// The selectable Whisper model sizes.
enum class WhisperModelSize { tiny, base, small, medium, largeV3, largeTurbo, distilLargeV3 };

template<> const QList<WhisperModelSize> &allCases<WhisperModelSize>();
QString rawValue(WhisperModelSize size);
// The name shown to the user and stored in history records.
QString modelDisplayName(WhisperModelSize size);
// The model variant's name, which is also its folder's name on disk.
QString modelFolderName(WhisperModelSize size);
bool isEnglishOnly(WhisperModelSize size);

inline size_t qHash(WhisperModelSize size, size_t seed = 0)
{
    return qHash(rawValue(size), seed);
}
