/*
 * Treats microphone access as "Qt lists at least one audio input". While a handler is set, it
 * watches that list in two ways, Qt's change signal and a one-second poll. Both lead to
 * compareInputs(), which notifies only when the ids differ from the last snapshot.
 */
#include "QtMicrophoneAccess.h"

#include <QAudioDevice>
#include <QMediaDevices>

using namespace std::chrono_literals;

QtMicrophoneAccess::QtMicrophoneAccess()
    : m_devices(std::make_unique<QMediaDevices>())
{
    m_poll.setInterval(1s);
    // With m_devices as the context object, both connections end when m_devices is destroyed.
    QObject::connect(&m_poll, &QTimer::timeout, m_devices.get(), [this] { compareInputs(); });
    QObject::connect(m_devices.get(), &QMediaDevices::audioInputsChanged, m_devices.get(), [this] { compareInputs(); });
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

void QtMicrophoneAccess::setChangeHandler(ChangeHandler handler)
{
    MicrophoneAccess::setChangeHandler(std::move(handler));
    if (isWatched()) {
        // The snapshot is taken before polling starts, so the first comparison has the current
        // inputs as its baseline.
        m_inputs = inputIds();
        m_poll.start();
    } else {
        m_poll.stop();
    }
}

QByteArrayList QtMicrophoneAccess::inputIds()
{
    QByteArrayList ids;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        ids.append(device.id());
    return ids;
}

void QtMicrophoneAccess::compareInputs()
{
    QByteArrayList now = inputIds();
    if (now == m_inputs)
        return;
    m_inputs = std::move(now);
    notifyChanged();
}
