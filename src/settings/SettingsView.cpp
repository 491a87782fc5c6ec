/*
 * Builds the settings window as a row holding the sidebar and a stacked content area that holds
 * one page at a time. Sidebar clicks go to animateTabSelection and programmatic selection goes to
 * selectSettingsTab. Both lead into showTab, which deletes the previous page and asks makeTabView
 * for a new one parented to the content widget. m_tabView is a QPointer, so a page deleted
 * elsewhere reads as null, and showTab then builds a new page instead of treating the tab as
 * already open.
 */
#include "SettingsView.h"

#include "SidebarView.h"
#include "WindowConfigurator.h"
#include "about/AboutTab.h"
#include "app/AppState.h"
#include "general/GeneralTab.h"
#include "history/HistorySettingsTab.h"
#include "permissions/PermissionsTab.h"
#include "platform/look/FocusMark.h"

#include "models/ModelsTab.h"
#include "shortcuts/ShortcutsTab.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

SettingsView::SettingsView(AppState &appState, QWidget *parent)
    : SettingsView(appState, SettingsPlatform::desktop(), SettingsTab::general, false, parent)
{ }

SettingsView::SettingsView(
    AppState &appState, SettingsPlatform platform, SettingsTab selectedTab, bool sidebarCollapsed, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_platform(std::move(platform))
    , m_selectedTab(selectedTab)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Quillvane Settings"));
    setFixedSize(windowWidth, windowHeight);
    FocusMark::install(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The sidebar starts with the same selected tab, so its highlight is right before showTab
    // first runs.
    m_sidebar = new SidebarView(selectedTab, sidebarCollapsed, this);
    // Clicks take the animated path; a click on the row of the open tab reaches showTab and stops
    // at its early return.
    connect(m_sidebar, &SidebarView::tabClicked, this, &SettingsView::animateTabSelection);
    row->addWidget(m_sidebar);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setAutoFillBackground(true);
    m_content->setBackgroundRole(QPalette::Window);
    m_contentLayout = new QStackedLayout(m_content);
    // The stretch of 1 gives the content area whatever width the sidebar leaves: 700 - 210 = 490
    // pixels expanded, 700 - 52 = 648 collapsed.
    row->addWidget(m_content, 1);

    new WindowConfigurator(this);
    // m_tabView is still null here, so the early return in showTab cannot skip this first page,
    // even though m_selectedTab already equals selectedTab.
    showTab(selectedTab, false);
}

SettingsView::~SettingsView() = default;

void SettingsView::checkForUpdates()
{
    // Passing this lets the updater place its result above this settings window.
    AboutTab::requestUpdateCheck(m_appState, this);
}

void SettingsView::animateTabSelection(SettingsTab tab)
{
    showTab(tab, true);
}

void SettingsView::selectSettingsTab(SettingsTab tab)
{
    showTab(tab, false);
}

bool SettingsView::sidebarCollapsed() const
{
    return m_sidebar->collapsed();
}

void SettingsView::toggleSidebar()
{
    m_sidebar->toggleSidebar();
}

void SettingsView::showTab(SettingsTab tab, bool animated)
{
    // Selecting the tab that is open keeps its page as it is: a search typed, an open panel,
    // a running shortcut capture or download stay.
    if (m_tabView && tab == m_selectedTab)
        return;
    // The sidebar highlight moves before the old page is torn down.
    m_selectedTab = tab;
    m_sidebar->setSelectedTab(tab);
    if (m_tabView) {
        // The page leaves the stack before it is deleted, and it is deleted at once, so its state
        // is gone before the new page is built.
        m_contentLayout->removeWidget(m_tabView);
        delete m_tabView.data();
    }
    m_tabView = makeTabView(tab);
    // A page that sets no object name of its own gets the lowercased tab title followed by "Tab".
    m_tabView->setObjectName(
        m_tabView->objectName().isEmpty() ? tabTitle(tab).toLower() + QStringLiteral("Tab") : m_tabView->objectName());
    m_contentLayout->addWidget(m_tabView);
    m_contentLayout->setCurrentWidget(m_tabView);
    // Without a fade, the new page is already current and fully opaque.
    if (!animated || !isVisible())
        return;
    // The page starts fully transparent before its first paint, so it never flashes in at full
    // opacity.
    auto *fade = new QGraphicsOpacityEffect(m_tabView);
    fade->setOpacity(0);
    m_tabView->setGraphicsEffect(fade);
    // The page owns the animation, so deleting the page during a fade also removes the animation.
    auto *animation = new QPropertyAnimation(fade, "opacity", m_tabView);
    animation->setDuration(120);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QWidget *view = m_tabView;
    // When the fade ends, the effect is dropped so the page paints normally again. Using view as
    // the context ends the connection if the page goes away first.
    connect(animation, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget *SettingsView::makeTabView(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return new GeneralTab(m_appState, m_platform, m_content);
    case SettingsTab::shortcuts:
        return new ShortcutsTab(m_appState, m_content);
    case SettingsTab::permissions:
        return new PermissionsTab(m_appState, m_content);
    case SettingsTab::models:
        return new ModelsTab(m_appState, m_content);
    case SettingsTab::history:
        return new HistorySettingsTab(m_appState, m_platform.saveLocationDialog, m_content);
    case SettingsTab::about:
        return new AboutTab(m_appState, m_content);
    }
    // Only an out-of-range enum value gets here; the return only satisfies compilers.
    Q_UNREACHABLE();
    return nullptr;
}
