#include "QtMicrophoneAccess.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool QtMicrophoneAccess::isAuthorized() const
{
    return !QMediaDevices::audioInputs().isEmpty();
}

QCoro::Task<bool> QtMicrophoneAccess::requestAccess()
{
    co_return isAuthorized();
}
