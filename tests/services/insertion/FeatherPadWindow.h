#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// FeatherPad, Debian's small Qt 5 text editor, editing an empty file: the Qt 5 application
// that dictated text is pasted into. Its text is read back over the accessibility bus, where
// Qt 5 shows its widgets when the session asks for accessibility.
class FeatherPadWindow
{
public:
    FeatherPadWindow();
    ~FeatherPadWindow();
    FeatherPadWindow(const FeatherPadWindow &) = delete;
    FeatherPadWindow &operator=(const FeatherPadWindow &) = delete;

    // Starts the editor and waits until its window is the active window. False with the reason
    // in `error`.
    bool start(QString *error);
    // Makes the editor's window the active window again; true when it is.
    bool activate();
    // What its text area holds; "(unreadable)" while it cannot be read. The editor is asked over
    // D-Bus and the call waits for its answer: never while the editor may be waiting for this
    // process (fetching the clipboard that this process owns), or both wait until a time-out.
    QString text() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
};
