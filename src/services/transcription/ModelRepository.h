#pragma once

#include "services/model/WhisperModelSize.h"

#include <QString>

// The public repository of Whisper models on the Hugging Face hub whose layout the model
// folders follow, and which file of which repository each size is.
namespace ModelRepository {

inline const QString owner = QStringLiteral("ggerganov");
inline const QString name = QStringLiteral("whisper.cpp");

// "owner/name".
QString id();
// The repository the size's file is downloaded from ("owner/name"): the model repository,
// except for distil-large-v3, which its authors publish in their own repository.
QString sourceRepository(WhisperModelSize size);
// The ggml file of the size, for example "ggml-small.bin".
QString fileName(WhisperModelSize size);

} // namespace ModelRepository
