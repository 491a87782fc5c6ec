#pragma once

#include <QObject>
#include <QPointer>

class AppState;
class AppNotifier;

// Answers the application's launch and reopen: re-reads both permissions a second after launch,
// and brings the settings window forward when the user starts the application again.
class QuillvaneAppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit QuillvaneAppDelegate(AppNotifier &notifier, QObject *parent = nullptr);

    void setAppState(AppState *appState);
    AppState *appState() const;

    void applicationDidFinishLaunching();
    void refreshAccessibilityAfterLaunch();
    bool applicationShouldHandleReopen();
    void showSettingsWindow();

private:
    AppNotifier &m_notifier;
    QPointer<AppState> m_appState;
};
