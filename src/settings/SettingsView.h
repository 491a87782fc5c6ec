#pragma once

#include <QWidget>

class AppState;

// The settings window. Its about page runs the user-initiated update check on the updater that
// the application state holds.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsView(AppState &appState, QWidget *parent = nullptr);
    ~SettingsView() override;

    // Runs the update check; nothing happens without an updater.
    void checkForUpdates();

private:
    AppState &m_appState;
};
