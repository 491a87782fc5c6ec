#include "PulseMicrophoneAccess.h"

#include "platform/audioinputs/PulseAudioSources.h"

using namespace std::chrono_literals;

PulseMicrophoneAccess::PulseMicrophoneAccess()
{
    m_poll.setInterval(1s);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { compareInputs(); });
}

bool PulseMicrophoneAccess::isAuthorized() const
{
    return !PulseAudioSources::shared().inputs().isEmpty();
}

QCoro::Task<bool> PulseMicrophoneAccess::requestAccess()
{
    co_return isAuthorized();
}

void PulseMicrophoneAccess::setChangeHandler(ChangeHandler handler)
{
    MicrophoneAccess::setChangeHandler(std::move(handler));
    if (isWatched()) {
        m_inputs = inputIds();
        m_poll.start();
    } else {
        m_poll.stop();
    }
}

QStringList PulseMicrophoneAccess::inputIds()
{
    QStringList ids;
    for (const AudioInput &input : PulseAudioSources::shared().inputs())
        ids.append(input.id);
    return ids;
}

void PulseMicrophoneAccess::compareInputs()
{
    QStringList now = inputIds();
    if (now == m_inputs)
        return;
    m_inputs = std::move(now);
    notifyChanged();
}
