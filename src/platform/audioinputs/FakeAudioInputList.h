#pragma once

#include "AudioInputList.h"

class FakeAudioInputList : public AudioInputList
{
public:
    QList<AudioInput> inputs() const override { return devices; }

    QList<AudioInput> devices;
};
