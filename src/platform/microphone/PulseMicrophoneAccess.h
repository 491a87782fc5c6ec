#pragma once

#include "MicrophoneAccess.h"

#include <QStringList>
#include <QTimer>

// Authorized when the sound server offers at least one audio input; a request reads that again
// (a desktop session grants capture to every client of its sound server). While watched, it
// compares the inputs once a second and announces inputs plugged in or removed, and a sound
// server that went away or came back.
class PulseMicrophoneAccess : public MicrophoneAccess
{
public:
    PulseMicrophoneAccess();

    bool isAuthorized() const override;
    QCoro::Task<bool> requestAccess() override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    static QStringList inputIds();
    void compareInputs();

    QTimer m_poll;
    QStringList m_inputs;
};
