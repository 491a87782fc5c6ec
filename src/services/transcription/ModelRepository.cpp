/*
 * Maps each model size to its ggml file name and to the hub repository it is downloaded from;
 * every size but distil-large-v3 comes from the model repository itself.
 */
#include "ModelRepository.h"

QString ModelRepository::id()
{
    return owner + QLatin1Char('/') + name;
}

QString ModelRepository::sourceRepository(WhisperModelSize size)
{
    if (size == WhisperModelSize::distilLargeV3)
        return QStringLiteral("distil-whisper/distil-large-v3-ggml");
    return id();
}

QString ModelRepository::fileName(WhisperModelSize size)
{
    switch (size) {
    case WhisperModelSize::tiny:
        return QStringLiteral("ggml-tiny.bin");
    case WhisperModelSize::base:
        return QStringLiteral("ggml-base.bin");
    case WhisperModelSize::small:
        return QStringLiteral("ggml-small.bin");
    case WhisperModelSize::medium:
        return QStringLiteral("ggml-medium.bin");
    case WhisperModelSize::largeV3:
        return QStringLiteral("ggml-large-v3.bin");
    case WhisperModelSize::largeTurbo:
        return QStringLiteral("ggml-large-v3-turbo.bin");
    case WhisperModelSize::distilLargeV3:
        return QStringLiteral("ggml-distil-large-v3.bin");
    }
    // Reached only for a value outside the enumeration, which then has an empty file name.
    return {};
}
