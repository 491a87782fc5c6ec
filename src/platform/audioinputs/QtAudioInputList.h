#pragma once

#include "AudioInputList.h"

// The inputs that Qt Multimedia finds (PulseAudio or PipeWire underneath).
class QtAudioInputList : public AudioInputList
{
public:
    QList<AudioInput> inputs() const override;
};
