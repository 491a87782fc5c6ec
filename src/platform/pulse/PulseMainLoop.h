#pragma once

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

// A PulseAudio event loop on a thread of its own, and the client connections made on it.
// Everything PulseAudio calls back runs on that thread with the loop's lock held; other threads
// take the lock (`Lock`) before they touch a context or stream of the loop. Every call on the
// loop is non-blocking: a sound server that hangs never holds up the thread that takes the lock
// for longer than the loop's own work takes.
class PulseMainLoop
{
public:
    PulseMainLoop();
    // Stops the thread (unless it is the caller) and frees the loop; contexts and streams
    // must have been released before.
    ~PulseMainLoop();
    PulseMainLoop(const PulseMainLoop &) = delete;
    PulseMainLoop &operator=(const PulseMainLoop &) = delete;

    bool isValid() const { return m_loop != nullptr; }
    pa_mainloop_api *api() const;
    bool start();
    void stop();
    bool isRunning() const { return m_running; }

    // Runs `work` once on the loop's thread and waits until it has run; call with the lock held,
    // from another thread. The loop never waits on the server, so neither does the caller.
    void runOnLoopThread(void (*work)(void *data), void *data);

    // A new, unconnected client context named after the application, or null.
    pa_context *newContext() const;

    class Lock
    {
    public:
        explicit Lock(const PulseMainLoop &loop);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
    };

private:
    pa_threaded_mainloop *m_loop;
    bool m_running = false;
};

// Disconnects and releases a context (null is fine); call with the loop's lock held.
void releasePulseContext(pa_context *&context);
