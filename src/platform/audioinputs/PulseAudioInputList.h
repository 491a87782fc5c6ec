#pragma once

#include "AudioInputList.h"

// The inputs of the PulseAudio (or PipeWire) sound server, as PulseAudioSources keeps them.
class PulseAudioInputList : public AudioInputList
{
public:
    QList<AudioInput> inputs() const override;
};
