#pragma once

#include "SpeechModel.h"

#include <QFuture>
#include <QString>

#include <memory>

// Creates speech models from model files.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // Loads the model in `modelFile` on a worker thread. The failure text names the reason
    // ("No such file or directory" when the file is missing).
    virtual QFuture<Result<std::shared_ptr<SpeechModel>>> loadModel(QString modelFile) = 0;
};
