#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Kills a process (SIGKILL) the moment a file whose name ends in a given text appears in a
// folder: created there, or moved into place as an atomic write does at its end. inotify
// reports the file to a thread of its own that does nothing but kill, so the process runs on
// for as short a time as the kernel allows: a kill aimed at the instant between two writes.
// Fires once; the watch ends when the object goes.
class KillWhenFileAppears
{
public:
    KillWhenFileAppears() = default;
    ~KillWhenFileAppears();
    KillWhenFileAppears(const KillWhenFileAppears &) = delete;
    KillWhenFileAppears &operator=(const KillWhenFileAppears &) = delete;

    // Watches `folder`, which must exist, for a name ending in `nameEnding`, and then kills
    // `processId`. False with the reason in `error`.
    bool watch(const QString &folder, const QString &nameEnding, qint64 processId, QString *error);
    // Whether the file appeared and the process was sent its kill.
    bool hasFired() const { return m_fired.load(); }

private:
    void run(QByteArray nameEnding, qint64 processId);

    int m_inotify = -1;
    // Written to end the watch early.
    int m_stop = -1;
    std::thread m_thread;
    std::atomic<bool> m_fired {false};
};
