#include "PulseMicrophoneAccess.h"

#include "platform/audioinputs/PulseAudioSources.h"
#include "platform/clock/Clock.h"
#include "platform/tasks/CancellationToken.h"

using namespace std::chrono_literals;

namespace {

// How long a request waits for a sound server that has not answered yet. A running server
// answers within milliseconds of the connection.
constexpr Clock::Duration firstAnswerWait = 2s;

} // namespace

PulseMicrophoneAccess::~PulseMicrophoneAccess()
{
    QObject::disconnect(m_following);
}

bool PulseMicrophoneAccess::isAuthorized() const
{
    return !PulseAudioSources::shared().inputs().isEmpty();
}

QCoro::Task<bool> PulseMicrophoneAccess::requestAccess()
{
    PulseAudioSources &sources = PulseAudioSources::shared();
    if (!sources.hasAnswered()) {
        // The token ends the wait early: cancelled when the server's first answer arrives.
        const CancellationToken answered;
        const QMetaObject::Connection connection = QObject::connect(
            &sources, &PulseAudioSources::inputsChanged, &sources, [answered] { answered.cancel(); });
        auto wait = Clock::current().sleep(firstAnswerWait, answered);
        co_await wait;
        QObject::disconnect(connection);
    }
    co_return !sources.inputs().isEmpty();
}

void PulseMicrophoneAccess::setChangeHandler(ChangeHandler handler)
{
    QObject::disconnect(m_following);
    MicrophoneAccess::setChangeHandler(std::move(handler));
    if (isWatched()) {
        m_inputs = inputIds();
        m_following = QObject::connect(
            &PulseAudioSources::shared(), &PulseAudioSources::inputsChanged, [this] { compareInputs(); });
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
