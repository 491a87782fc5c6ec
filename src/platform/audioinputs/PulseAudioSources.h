#pragma once

#include "AudioInputList.h"

#include "platform/pulse/PulseMainLoop.h"

#include <QList>
#include <QObject>

#include <pulse/introspect.h>

#include <mutex>

// The sound server's audio inputs, kept current on a connection of their own: the list is read
// again whenever the server reports a source added, changed or removed. When the server goes
// away the list is empty and the connection is tried again every second, so inputs of a server
// that restarts or starts after the application show up within a second or two. All talk with
// the server happens on the connection's own thread: reading the list never waits for the
// server, it gives the last answer (empty before the first), and `inputsChanged` tells the main
// thread when a new answer differs from the last.
class PulseAudioSources : public QObject
{
    Q_OBJECT
public:
    // The one instance of the process, connected at first use (on the main thread).
    static PulseAudioSources &shared();

    PulseAudioSources();
    ~PulseAudioSources() override;

    // The inputs in the server's order, as it last listed them; monitors of outputs are left out.
    QList<AudioInput> inputs() const;
    // Whether the server has answered (or was found absent) since the connection began.
    bool hasAnswered() const;

Q_SIGNALS:
    // The list or hasAnswered() changed; emitted on the main thread.
    void inputsChanged();

private:
    static void contextChanged(pa_context *context, void *self);
    static void sourceEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void sourceListed(pa_context *context, const pa_source_info *info, int last, void *self);
    static void retry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self);
    void connect();
    void requestList();
    void publish(QList<AudioInput> inputs);
    void scheduleRetry();

    PulseMainLoop m_loop;
    pa_context *m_context = nullptr;
    pa_time_event *m_retry = nullptr;
    // Being filled by a listing in progress (loop thread only).
    QList<AudioInput> m_listing;
    bool m_listingInProgress = false;
    bool m_listAgain = false;

    mutable std::mutex m_mutex;
    QList<AudioInput> m_inputs;
    bool m_hasAnswer = false;
};
