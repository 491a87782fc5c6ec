#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The helper text window (tests/support/textwindow) as a child process: started with
// `start`, it reports its window, and `receivedText` reads what its editor holds.
class TextWindowProcess
{
public:
    TextWindowProcess();
    ~TextWindowProcess();

    // Starts the window with extra arguments (--line, --text ..., --select-all) and waits until
    // it is shown. False when it did not come up within 15 s.
    bool start(const QStringList &arguments = {});

    quint32 windowId() const { return m_windowId; }
    qint64 processId() const { return m_process.processId(); }
    QString receivedText() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
};

// Whether any key of the X keyboard is down, from the server's keyboard state.
bool anyKeyDown();
