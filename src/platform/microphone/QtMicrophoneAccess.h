#pragma once

#include "MicrophoneAccess.h"

#include <memory>

class QMediaDevices;

// Authorized when the sound server offers at least one audio input; a request reads that again
// (a desktop session grants capture to every client of its sound server). Inputs plugged in or
// removed are announced through the change handler.
class QtMicrophoneAccess : public MicrophoneAccess
{
public:
    QtMicrophoneAccess();
    ~QtMicrophoneAccess() override;

    bool isAuthorized() const override;
    QCoro::Task<bool> requestAccess() override;

private:
    std::unique_ptr<QMediaDevices> m_devices;
};
