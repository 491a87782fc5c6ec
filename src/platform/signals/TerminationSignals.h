#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGTERM at logout or shutdown, SIGHUP when the
// terminal goes, SIGINT for Ctrl+C) into `received` on the thread that owns the object, so that
// they can take the application's own quit path instead of ending the process at once. The
// handler only writes the signal's number into a socket pair; a socket notifier reads it in the
// event loop. One instance at a time; the previous handling comes back when it goes.
//
// A signal that the process was started with ignored (`nohup`, a shell's `trap '' HUP`) stays
// ignored: whoever started the process asked for that.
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
    // Whether `signalNumber` reaches `received`; false for a signal that was ignored at start.
    bool handles(int signalNumber) const;

    // Runs the application's event loop with the signals handled. Once it has ended, the quit
    // path is behind: the signals get their previous handling back, so that a further SIGTERM or
    // SIGINT ends a process whose exit hangs.
    int runEventLoop();
    // Gives every signal its previous handling back. Safe to call more than once.
    void restorePreviousHandling();

signals:
    void received(int signalNumber);

private:
    static void handleSignal(int signalNumber);
    void readSignals();

    std::array<int, 2> m_sockets {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    std::array<struct sigaction, handledSignals.size()> m_previous {};
    std::array<bool, handledSignals.size()> m_installed {};
    bool m_active = false;
};
