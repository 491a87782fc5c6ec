#pragma once

#include <QColor>
#include <QWidget>

class AppState;

// The About page: the logo, name and version, buttons to the web site, a bug report mail, the
// update check and a contact mail, and the legal notice.
class AboutTab : public QWidget
{
    Q_OBJECT
public:
    // `accent` colours the Website button.
    AboutTab(AppState &appState, QWidget *parent = nullptr);
    AboutTab(AppState &appState, const QColor &accent, QWidget *parent = nullptr);

    // "Version " and the application's version, or 1.0.0 when it has none.
    static QString appVersionText();
    // The updater's user-initiated check, its result shown above `origin`'s window; nothing
    // without an updater.
    static void requestUpdateCheck(AppState &appState, QWidget *origin = nullptr);

    // A new mail to the contact address; without a mail client, a message above `origin`'s
    // window says where to write.
    static void openBugReportMail(QWidget *origin = nullptr);
    static void openContactMail(QWidget *origin = nullptr);

private:
    AppState &m_appState;
};
