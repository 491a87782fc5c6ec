#pragma once

#include "MicrophoneAccess.h"

// Authorized when the sound server offers at least one audio input; a request reads that again
// (a desktop session grants capture to every client of its sound server).
class QtMicrophoneAccess : public MicrophoneAccess
{
public:
    bool isAuthorized() const override;
    QCoro::Task<bool> requestAccess() override;
};
