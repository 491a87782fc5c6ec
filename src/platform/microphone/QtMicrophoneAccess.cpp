#include "QtMicrophoneAccess.h"

#include <QAudioDevice>
#include <QMediaDevices>

QtMicrophoneAccess::QtMicrophoneAccess()
    : m_devices(std::make_unique<QMediaDevices>())
{
    QObject::connect(m_devices.get(), &QMediaDevices::audioInputsChanged, m_devices.get(), [this] { notifyChanged(); });
}

QtMicrophoneAccess::~QtMicrophoneAccess() = default;

bool QtMicrophoneAccess::isAuthorized() const
{
    return !QMediaDevices::audioInputs().isEmpty();
}

QCoro::Task<bool> QtMicrophoneAccess::requestAccess()
{
    co_return isAuthorized();
}
