#pragma once

#include "AudioInputList.h"

#include <QMetaObject>

// The inputs of the PulseAudio (or PipeWire) sound server, as PulseAudioSources keeps them.
class PulseAudioInputList : public AudioInputList
{
public:
    PulseAudioInputList() = default;
    ~PulseAudioInputList() override;
    PulseAudioInputList(const PulseAudioInputList &) = delete;
    PulseAudioInputList &operator=(const PulseAudioInputList &) = delete;

    QList<AudioInput> inputs() const override;
    bool isKnown() const override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    QMetaObject::Connection m_following;
};
