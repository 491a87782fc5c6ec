#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A helper text window as a child process: the Qt one (tests/support/textwindow) or the GTK 3 or
// GTK 4 one (tests/support/gtktextwindow). Started with `start`, it reports its window, and
// `receivedText` reads what its editor holds. The GTK window also reports the key presses and
// pastes that reach it (`reports`), and tells when it has handled every event sent to it so far
// (`handledEventsSentSoFar`).
class TextWindowProcess
{
public:
    enum class Toolkit { qt, gtk3, gtk4 };

    explicit TextWindowProcess(Toolkit toolkit = Toolkit::qt);
    ~TextWindowProcess();

    // Keeps the Qt window off the accessibility bus, as Qt applications are on a desktop where
    // no assistive technology asks for them (the test session puts them on it). Before `start`.
    void keepOffTheAccessibilityBus();

    // Starts the window with extra arguments (--read-only, --text ...; the Qt window also takes
    // --line and --select-all) and waits until it is shown. False when it did not come up within
    // 15 s.
    bool start(const QStringList &arguments = {});

    quint32 windowId() const { return m_windowId; }
    qint64 processId() const { return m_process.processId(); }
    QString receivedText() const;
    // What the window reported since it was shown, one line each: "key <name>" for a key press,
    // "paste-clipboard" when the view was asked to paste. GTK windows only.
    QStringList reports();
    // Waits until the window has handled every event that the X server sent it before this call,
    // so that `reports` holds every key press sent so far. False when it did not answer within
    // 10 s. GTK windows only.
    bool handledEventsSentSoFar();

private:
    void readReports();

    Toolkit m_toolkit;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
    QStringList m_reports;
    int m_syncsAnswered = 0;
};

// Whether any key of the X keyboard is down, from the server's keyboard state.
bool anyKeyDown();
