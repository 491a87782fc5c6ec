#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Chromium showing one page with a focused text area, in an application window of its own and
// a private profile. The page puts what the text area holds into its title, so the window's
// _NET_WM_NAME tells what arrived.
class ChromiumWindow
{
public:
    ChromiumWindow();
    ~ChromiumWindow();
    ChromiumWindow(const ChromiumWindow &) = delete;
    ChromiumWindow &operator=(const ChromiumWindow &) = delete;

    // Starts Chromium and waits until its window shows the page and is the active window. False
    // with the reason in `error`.
    bool start(QString *error);
    quint32 windowId() const { return m_windowId; }
    // What the text area holds; empty before anything arrived.
    QString received() const;

private:
    QString title() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
};
