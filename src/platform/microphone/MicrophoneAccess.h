#pragma once

#include <QCoroTask>

// Whether the application may capture audio.
class MicrophoneAccess
{
public:
    virtual ~MicrophoneAccess() = default;

    virtual bool isAuthorized() const = 0;
    // Asks for access and resumes, on the main thread, with the answer. Never fails: a refusal is
    // the answer false.
    virtual QCoro::Task<bool> requestAccess() = 0;
};
