#pragma once

#include "platform/core/Result.h"

#include <QString>

#include <vector>

// Reads an audio file (WAV and the other formats libsndfile knows) as 16 kHz mono float
// samples, mixing channels down and resampling when the file has another format.
namespace AudioFileReader {
Result<std::vector<float>> readMono16k(const QString &path);
} // namespace AudioFileReader
