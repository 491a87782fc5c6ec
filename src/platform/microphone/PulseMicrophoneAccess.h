#pragma once

#include "MicrophoneAccess.h"

#include <QMetaObject>
#include <QStringList>

// Authorized when the sound server offers at least one audio input (a desktop session grants
// capture to every client of its sound server). Reading that never waits for the server: it
// uses the inputs the server listed last. A request waits, without blocking, for the server's
// first answer when there is none yet. While watched, it announces inputs plugged in or
// removed, and a sound server that went away or came back, as the server reports them.
class PulseMicrophoneAccess : public MicrophoneAccess
{
public:
    PulseMicrophoneAccess() = default;
    ~PulseMicrophoneAccess() override;
    PulseMicrophoneAccess(const PulseMicrophoneAccess &) = delete;
    PulseMicrophoneAccess &operator=(const PulseMicrophoneAccess &) = delete;

    bool isAuthorized() const override;
    QCoro::Task<bool> requestAccess() override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    static QStringList inputIds();
    void compareInputs();

    QMetaObject::Connection m_following;
    QStringList m_inputs;
};
