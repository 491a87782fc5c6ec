/*
 * Wraps a PulseAudio threaded main loop: the constructor only allocates it, start() launches its
 * thread, and other threads bracket their calls with Lock. runOnLoopThread hands a function to the
 * loop thread through a one-shot deferred event and waits on the loop's condition until the
 * callback marks it done. newContext and releasePulseContext create and tear down client contexts
 * on that loop.
 */
#include "PulseMainLoop.h"

#include <QCoreApplication>

#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

PulseMainLoop::PulseMainLoop()
    : m_loop(pa_threaded_mainloop_new())
{ }

PulseMainLoop::~PulseMainLoop()
{
    stop();
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

pa_mainloop_api *PulseMainLoop::api() const
{
    return m_loop ? pa_threaded_mainloop_get_api(m_loop) : nullptr;
}

bool PulseMainLoop::start()
{
    if (!m_loop)
        return false;
    if (!m_running) {
        pa_threaded_mainloop_set_name(m_loop, "Quillvane pulse");
        // m_running records only a successful start, so a later call can retry after a failure.
        m_running = pa_threaded_mainloop_start(m_loop) == 0;
    }
    return m_running;
}

void PulseMainLoop::stop()
{
    // This is skipped on the loop's own thread, because pa_threaded_mainloop_stop waits for that
    // thread to end.
    if (m_running && !pa_threaded_mainloop_in_thread(m_loop))
        pa_threaded_mainloop_stop(m_loop);
    m_running = false;
}

void PulseMainLoop::runOnLoopThread(void (*work)(void *data), void *data)
{
    struct Job
    {
        pa_threaded_mainloop *loop;
        void (*work)(void *);
        void *data;
        bool done = false;
    } job {m_loop, work, data};
    pa_mainloop_api_once(
        api(),
        [](pa_mainloop_api *, void *userdata) {
            auto *job = static_cast<Job *>(userdata);
            job->work(job->data);
            job->done = true;
            pa_threaded_mainloop_signal(job->loop, 0);
        },
        &job);
    // The wait releases the caller's lock while it sleeps, which lets the loop thread run the job.
    // Re-checking done covers wakeups caused by other signals. The job can live on this stack
    // because this function cannot return before done is set.
    while (!job.done)
        pa_threaded_mainloop_wait(m_loop);
}

pa_context *PulseMainLoop::newContext() const
{
    if (!m_loop)
        return nullptr;
    pa_proplist *properties = pa_proplist_new();
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.isEmpty() ? "Quillvane" : name.constData());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "quillvane");
    pa_context *context = pa_context_new_with_proplist(api(), nullptr, properties);
    pa_proplist_free(properties);
    return context;
}

PulseMainLoop::Lock::Lock(const PulseMainLoop &loop)
    : m_loop(loop.m_loop)
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseMainLoop::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

void releasePulseContext(pa_context *&context)
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}
