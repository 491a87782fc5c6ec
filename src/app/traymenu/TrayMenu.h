#pragma once

#include "TrayMenuStatus.h"

#include "platform/icons/MenuSymbols.h"
#include "services/shortcuts/AppShortcut.h"

#include <QMenu>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class AppState;
class QAction;
class QActionGroup;

// The tray icon's menu: the status line, record/stop, the language submenu with the
// English-only warning, Settings, History and Quit. It holds no state of its own and follows
// the application state and the transcription engine as they change.
class TrayMenu : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> startRecording;
        std::function<void()> stopRecording;
        std::function<void(const QString &windowId)> openWindow;
        std::function<void()> quit;
    };

    TrayMenu(AppState &appState, Actions actions, QObject *parent = nullptr);
    ~TrayMenu() override;

    QMenu *menu() { return &m_menu; }

    // The record item shows the global start shortcut, the key that starts a dictation from
    // anywhere; the default one until told otherwise.
    void setRecordShortcut(const AppShortcut &startShortcut);

    QAction *statusAction() const { return m_status; }
    QAction *recordAction() const { return m_record; }
    QMenu *languageMenu() const { return m_languageMenu; }
    QAction *warningAction() const { return m_warning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // The menu's colours and symbols for the palette in use.
    void applyLook();
    // Shows the symbol `name` on `action`, unless it shows it already.
    void showSymbol(QAction *action, const QString &name);
    void followEngine();
    void refresh();
    TrayMenuInputs inputs() const;

    AppState &m_appState;
    Actions m_actions;
    QMenu m_menu;
    MenuSymbols m_symbols;
    QAction *m_status = nullptr;
    QAction *m_record = nullptr;
    QMenu *m_languageMenu = nullptr;
    QActionGroup *m_languages = nullptr;
    QAction *m_warning = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_history = nullptr;
    QAction *m_quit = nullptr;
    QList<QMetaObject::Connection> m_engineConnections;
};
