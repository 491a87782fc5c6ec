#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A helper text window as a child process: the Qt one (tests/support/textwindow) or the GTK 3 or
// GTK 4 one (tests/support/gtktextwindow). Started with `start`, it reports its window, and
// `receivedText` reads what its editor holds.
class TextWindowProcess
{
public:
    enum class Toolkit { qt, gtk3, gtk4 };

    explicit TextWindowProcess(Toolkit toolkit = Toolkit::qt);
    ~TextWindowProcess();

    // Starts the window with extra arguments (--read-only, --text ...; the Qt window also takes
    // --line and --select-all) and waits until it is shown. False when it did not come up within
    // 15 s.
    bool start(const QStringList &arguments = {});

    quint32 windowId() const { return m_windowId; }
    qint64 processId() const { return m_process.processId(); }
    QString receivedText() const;

private:
    Toolkit m_toolkit;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
};

// Whether any key of the X keyboard is down, from the server's keyboard state.
bool anyKeyDown();
