/*
 * Kills a process the moment a matching file appears in a folder. watch() opens a non-blocking
 * inotify descriptor on the folder for created and moved-in names, plus an eventfd for stopping,
 * then starts run() on its own thread. That thread blocks in poll on both descriptors. The first
 * matching name sends SIGKILL, sets m_fired and ends the thread. The destructor writes to the
 * eventfd to wake poll, joins the thread, and only then closes both descriptors, which the thread
 * uses until it returns.
 */
#include "KillWhenFileAppears.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

KillWhenFileAppears::~KillWhenFileAppears()
{
    if (m_thread.joinable()) {
        // An eventfd takes 8-byte writes, and any nonzero count makes it readable, which wakes the
        // poll in run().
        const quint64 one = 1;
        if (::write(m_stop, &one, sizeof one) < 0)
            qWarning("could not end the watch: %s", std::strerror(errno));
        m_thread.join();
    }
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_stop >= 0)
        ::close(m_stop);
}

bool KillWhenFileAppears::watch(const QString &folder, const QString &nameEnding, qint64 processId, QString *error)
{
    const auto fail = [error](const QString &what) {
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    // One watch per object: a second call is refused.
    if (m_thread.joinable()) {
        *error = QStringLiteral("already watching");
        return false;
    }
    m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotify < 0)
        return fail(QStringLiteral("inotify_init1"));
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0)
        return fail(QStringLiteral("eventfd"));
    // IN_MOVED_TO catches the rename that ends an atomic write, and IN_CREATE catches a plain
    // creation.
    if (::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0)
        return fail(QStringLiteral("inotify_add_watch on ") + folder);
    m_thread = std::thread(&KillWhenFileAppears::run, this, QFile::encodeName(nameEnding), processId);
    return true;
}

void KillWhenFileAppears::run(QByteArray nameEnding, qint64 processId)
{
    alignas(inotify_event) char buffer[4096];
    // Without a timeout, only a folder event or the stop descriptor wakes the loop.
    pollfd waits[] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop is checked before any read, so it wins even when folder events are pending as
        // well.
        if (waits[1].revents != 0)
            return;
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty read (EAGAIN) just returns to poll.
        if (length <= 0)
            continue;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Each record is a header plus `len` bytes of NUL-padded name. The offset advances
            // before filtering, so skipped records still move on; a header with len 16 puts the
            // next record 16 bytes past the header's end.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // Events without a name are skipped. Building a QByteArray from the name stops at the
            // first NUL, which drops the padding.
            if (event->len == 0 || !QByteArray(event->name).endsWith(nameEnding))
                continue;
            ::kill(pid_t(processId), SIGKILL);
            m_fired = true;
            return;
        }
    }
}
