#pragma once

#include "SettingsPlatform.h"
#include "SettingsTab.h"

#include <QPointer>
#include <QWidget>

class AppState;
class SidebarView;
class QStackedLayout;

// The settings window: a collapsible sidebar with the six tabs and, beside it, the selected tab's
// page. A page is made afresh each time its tab is selected from another one and dropped when another
// is, with whatever it was showing (a search text, a running shortcut capture). A top-level window of
// fixed size that floats above ordinary windows.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int windowWidth = 700;
    static constexpr int windowHeight = 540;

    // On the real desktop, starting on General with the sidebar expanded.
    explicit SettingsView(AppState &appState, QWidget *parent = nullptr);
    SettingsView(AppState &appState, SettingsPlatform platform, SettingsTab selectedTab = SettingsTab::general,
        bool sidebarCollapsed = false, QWidget *parent = nullptr);
    ~SettingsView() override;

    // Runs the update check; nothing happens without an updater.
    void checkForUpdates();

    SettingsTab selectedTab() const { return m_selectedTab; }
    // Shows `tab`, fading its new page in over 0.12 s; the page is made afresh unless `tab` is
    // the one shown, which stays as it is.
    void animateTabSelection(SettingsTab tab);
    // Shows `tab` at once; the page is made afresh unless `tab` is the one shown.
    void selectSettingsTab(SettingsTab tab);

    bool sidebarCollapsed() const;
    void toggleSidebar();

    SidebarView *sidebar() const { return m_sidebar; }
    // The page of the selected tab.
    QWidget *currentTabView() const { return m_tabView; }
    const SettingsPlatform &platform() const { return m_platform; }

private:
    QWidget *makeTabView(SettingsTab tab);
    void showTab(SettingsTab tab, bool animated);

    AppState &m_appState;
    SettingsPlatform m_platform;
    SettingsTab m_selectedTab;
    SidebarView *m_sidebar = nullptr;
    QWidget *m_content = nullptr;
    QStackedLayout *m_contentLayout = nullptr;
    QPointer<QWidget> m_tabView;
};
