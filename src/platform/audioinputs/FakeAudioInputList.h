#pragma once

#include "AudioInputList.h"

// Setting `devices` or `known` directly is a change nobody announces; change() announces it.
class FakeAudioInputList : public AudioInputList
{
public:
    QList<AudioInput> inputs() const override { return devices; }
    bool isKnown() const override { return known; }

    // The sound server answered with `inputs`, announced as the platform announces it.
    void change(QList<AudioInput> inputs)
    {
        devices = std::move(inputs);
        known = true;
        notifyChanged();
    }

    QList<AudioInput> devices;
    bool known = true;
};
