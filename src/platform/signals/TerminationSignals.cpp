/*
 * Routes termination signals through a nonblocking Unix socket pair. The constructor publishes the
 * write end in a global before it installs any handler, so handleSignal always finds a descriptor
 * or -1. A notifier on the read end calls readSignals in the event loop, which emits received once
 * per byte. Previous dispositions are saved per signal and handed back by restorePreviousHandling,
 * after exec and again in the destructor.
 */
#include "TerminationSignals.h"

#include "platform/logging/Logger.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the socket pair, read by the handler: a plain integer that the handler can read
// at any moment.
volatile sig_atomic_t signalWriteEnd = -1;

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT_X(signalWriteEnd == -1, "TerminationSignals", "only one instance at a time");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets.data()) != 0) {
        Logger::log(QStringLiteral("[TerminationSignals] No socket pair: errno %1").arg(errno));
        // Resetting to -1 marks the object as never set up, so isActive stays false and the
        // destructor returns at once.
        m_sockets = {-1, -1};
        return;
    }
    // The handler must never block: a full socket drops the byte (one waiting byte is enough).
    ::fcntl(m_sockets[0], F_SETFL, ::fcntl(m_sockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_sockets[1], F_SETFL, ::fcntl(m_sockets[1], F_GETFL) | O_NONBLOCK);
    // Published before sigaction, so a signal that arrives right after installation already has a
    // socket to write to.
    signalWriteEnd = m_sockets[0];

    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);

    struct sigaction action
    { };
    action.sa_handler = &TerminationSignals::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_active = true;
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        // The first sigaction call only queries the current disposition. A signal that is ignored
        // at start keeps SIG_IGN, its m_installed entry stays false, and handles() reports false
        // for it.
        if (::sigaction(handledSignals[i], nullptr, &m_previous[i]) == 0 && m_previous[i].sa_handler == SIG_IGN)
            continue;
        if (::sigaction(handledSignals[i], &action, &m_previous[i]) != 0) {
            Logger::log(QStringLiteral("[TerminationSignals] No handler for signal %1: errno %2")
                            .arg(handledSignals[i])
                            .arg(errno));
            // A failure on one signal clears isActive, but the loop still installs the remaining
            // signals.
            m_active = false;
            continue;
        }
        m_installed[i] = true;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (m_sockets[0] == -1)
        return;
    restorePreviousHandling();
    // Cleared only after the handlers are gone, and before the close, so no handler writes to a
    // descriptor number that the system may reuse.
    signalWriteEnd = -1;
    delete m_notifier;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

bool TerminationSignals::handles(int signalNumber) const
{
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (handledSignals[i] == signalNumber)
            return m_installed[i];
    }
    return false;
}

int TerminationSignals::runEventLoop()
{
    const int exitCode = QCoreApplication::exec();
    restorePreviousHandling();
    return exitCode;
}

void TerminationSignals::restorePreviousHandling()
{
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (m_installed[i])
            ::sigaction(handledSignals[i], &m_previous[i], nullptr);
        m_installed[i] = false;
    }
}

void TerminationSignals::handleSignal(int signalNumber)
{
    // Only async-signal-safe calls here: one write, errno kept for the interrupted code.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    const int writeEnd = signalWriteEnd;
    if (writeEnd != -1) {
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

void TerminationSignals::readSignals()
{
    unsigned char bytes[16];
    for (;;) {
        // Reading until read returns 0 or -1 (EAGAIN on the nonblocking socket) empties the socket
        // in one activation; two SIGTERMs give two bytes and two emissions.
        const ssize_t count = ::read(m_sockets[1], bytes, sizeof bytes);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
