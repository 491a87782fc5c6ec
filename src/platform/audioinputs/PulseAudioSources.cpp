/*
 * Keeps one libpulse connection on its own main-loop thread and mirrors the server's non-monitor
 * sources into a mutex-guarded list. Connecting, subscribing and listing all run as callbacks on
 * that thread. Each finished listing goes through publish, which queues inputsChanged to the
 * object's thread. Any failure publishes an empty list and arms one timer that reconnects with a
 * fresh context.
 */
#include "PulseAudioSources.h"

#include <QCoreApplication>

#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

namespace {

constexpr pa_usec_t retryInterval = PA_USEC_PER_SEC;

} // namespace

PulseAudioSources &PulseAudioSources::shared()
{
    // Lives until the process ends: its thread serves every reader of the list.
    static auto *const sources = new PulseAudioSources;
    return *sources;
}

PulseAudioSources::PulseAudioSources()
{
    // Queued inputsChanged calls are delivered on the object's thread, so the object is placed on
    // the application's main thread.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    {
        const PulseMainLoop::Lock lock(m_loop);
        connect();
    }
    // With no loop, nothing will ever answer, so an empty list is published and counts as
    // answered.
    if (!m_loop.start())
        publish({});
}

PulseAudioSources::~PulseAudioSources()
{
    {
        const PulseMainLoop::Lock lock(m_loop);
        // The timer and the context belong to the loop, so they are freed under its lock before
        // the loop stops.
        if (m_retry) {
            m_loop.api()->time_free(m_retry);
            m_retry = nullptr;
        }
        releasePulseContext(m_context);
    }
    m_loop.stop();
}

QList<AudioInput> PulseAudioSources::inputs() const
{
    const std::lock_guard lock(m_mutex);
    return m_inputs;
}

bool PulseAudioSources::hasAnswered() const
{
    const std::lock_guard lock(m_mutex);
    return m_hasAnswer;
}

void PulseAudioSources::connect()
{
    // A listing of the old context will never complete, so its flags are cleared; otherwise
    // requestList would only ever set m_listAgain.
    releasePulseContext(m_context);
    m_listingInProgress = false;
    m_listAgain = false;
    m_context = m_loop.newContext();
    if (!m_context) {
        publish({});
        return;
    }
    pa_context_set_state_callback(m_context, &PulseAudioSources::contextChanged, this);
    // No server is spawned. With none listening, the list becomes empty and a retry is armed.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        releasePulseContext(m_context);
        publish({});
        scheduleRetry();
    }
}

void PulseAudioSources::contextChanged(pa_context *context, void *self)
{
    auto *sources = static_cast<PulseAudioSources *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, &PulseAudioSources::sourceEvent, self);
        if (pa_operation *operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
            pa_operation_unref(operation);
        sources->requestList();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // A server that went away has no inputs; look for it again in a moment.
        sources->publish({});
        sources->scheduleRetry();
        break;
    default:
        break;
    }
}

void PulseAudioSources::sourceEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *self)
{
    static_cast<PulseAudioSources *>(self)->requestList();
}

void PulseAudioSources::requestList()
{
    // Several events in a row make one more listing after the running one.
    if (m_listingInProgress) {
        m_listAgain = true;
        return;
    }
    m_listing.clear();
    pa_operation *operation = pa_context_get_source_info_list(m_context, &PulseAudioSources::sourceListed, this);
    if (!operation)
        return;
    m_listingInProgress = true;
    pa_operation_unref(operation);
}

void PulseAudioSources::sourceListed(pa_context *, const pa_source_info *info, int last, void *self)
{
    auto *sources = static_cast<PulseAudioSources *>(self);
    // Entries arrive one per call. Sources that monitor an output are skipped, and a missing
    // description falls back to the name.
    if (info && !last) {
        if (info->monitor_of_sink == PA_INVALID_INDEX)
            sources->m_listing.append(
                {QString::fromUtf8(info->name), QString::fromUtf8(info->description ? info->description : info->name)});
        return;
    }
    sources->m_listingInProgress = false;
    // A negative last signals an error, and the previously published list stays.
    if (last > 0)
        sources->publish(std::exchange(sources->m_listing, {}));
    if (std::exchange(sources->m_listAgain, false))
        sources->requestList();
}

void PulseAudioSources::scheduleRetry()
{
    if (m_retry)
        return;
    m_retry = m_loop.api()->time_new(m_loop.api(), nullptr, &PulseAudioSources::retry, this);
    if (m_retry) {
        struct timeval when;
        pa_gettimeofday(&when);
        pa_timeval_add(&when, retryInterval);
        m_loop.api()->time_restart(m_retry, &when);
    }
}

void PulseAudioSources::retry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
{
    auto *sources = static_cast<PulseAudioSources *>(self);
    // The one-shot event is freed and forgotten here, so a failed reconnect can arm a new one.
    api->time_free(event);
    sources->m_retry = nullptr;
    sources->connect();
}

void PulseAudioSources::publish(QList<AudioInput> inputs)
{
    {
        const std::lock_guard lock(m_mutex);
        // The first answer is always announced, even when empty; later ones only when they differ.
        if (m_hasAnswer && m_inputs == inputs)
            return;
        m_inputs = std::move(inputs);
        m_hasAnswer = true;
    }
    // Called on the loop's thread (or, when the loop cannot start, on the creating one).
    QMetaObject::invokeMethod(this, &PulseAudioSources::inputsChanged, Qt::QueuedConnection);
}
