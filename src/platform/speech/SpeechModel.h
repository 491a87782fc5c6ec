#pragma once

#include "DecodingOptions.h"
#include "platform/core/Result.h"
#include "platform/tasks/CancellationToken.h"

#include <QFuture>
#include <QStringList>

#include <vector>

// A loaded speech-recognition model. Any number of transcriptions may run on one model at the
// same time; each runs on a worker thread and is awaited through its future.
class SpeechModel
{
public:
    virtual ~SpeechModel() = default;

    // Transcribes 16 kHz mono samples. The result is the text of each recognised segment, in
    // order, or the reason of the failure. A cancelled token stops the work early (the result is
    // then a failure that says it was cancelled).
    virtual QFuture<Result<QStringList>> transcribe(
        std::vector<float> samples, DecodingOptions options, CancellationToken token)
        = 0;

    // The model file it was loaded from.
    virtual QString source() const = 0;
};
