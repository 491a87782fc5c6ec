#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Chromium showing one page with a text area, in an application window of its own and a private
// profile. The page puts what the text area holds into its title, so the window's _NET_WM_NAME
// tells what arrived.
class ChromiumWindow
{
public:
    struct Options
    {
        // Whether the text area has the focus, or the page itself (as after a click on its
        // background).
        bool textAreaFocused = true;
        // Whether Chromium shows its windows and pages on the accessibility bus, as it does when
        // the desktop's accessibility is on.
        bool accessible = false;
    };

    ChromiumWindow();
    explicit ChromiumWindow(Options options);
    ~ChromiumWindow();
    ChromiumWindow(const ChromiumWindow &) = delete;
    ChromiumWindow &operator=(const ChromiumWindow &) = delete;

    // Starts Chromium and waits until its window shows the page and is the active window. False
    // with the reason in `error`.
    bool start(QString *error);
    quint32 windowId() const { return m_windowId; }
    qint64 processId() const { return m_process.processId(); }
    // What the text area holds; empty before anything arrived.
    QString received() const;

private:
    QString title() const;

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
};
