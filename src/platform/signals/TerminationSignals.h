#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGTERM at logout or shutdown, SIGHUP when the
// terminal goes, SIGINT for Ctrl+C) into `received` on the thread that owns the object, so that
// they can take the application's own quit path instead of ending the process at once. The
// handler only writes the signal's number into a socket pair; a socket notifier reads it in the
// event loop. One instance at a time; the previous handlers come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    static constexpr std::array<int, 3> handledSignals {SIGTERM, SIGHUP, SIGINT};

    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the socket pair or a handler could not be set up (the signals then keep their
    // previous handling).
    bool isActive() const { return m_active; }

signals:
    void received(int signalNumber);

private:
    static void handleSignal(int signalNumber);
    void readSignals();

    std::array<int, 2> m_sockets {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    std::array<struct sigaction, handledSignals.size()> m_previous {};
    bool m_active = false;
};
