#pragma once

#include "SettingsTab.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;
class SidebarNavButton;

// The settings window's sidebar: a header with the logo (which opens the maker's web site) and
// the collapse or expand button, then one row per tab. 210 points wide, 52 when collapsed.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int expandedWidth = 210;
    static constexpr int collapsedWidth = 52;

    SidebarView(SettingsTab selectedTab, bool collapsed, QWidget *parent = nullptr);

    SettingsTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(SettingsTab tab);
    bool collapsed() const { return m_collapsed; }
    // Flips `collapsed` at once; the width follows over 0.18 s.
    void toggleSidebar();

    SidebarNavButton *row(SettingsTab tab) const;
    // The logo button of the header now shown, and the collapse (expanded) or expand button.
    QAbstractButton *logoButton() const;
    QAbstractButton *toggleButton() const;
    QVariantAnimation *widthAnimation() const { return m_widthAnimation; }

Q_SIGNALS:
    // A row was clicked (also the row of the selected tab).
    void tabClicked(SettingsTab tab);
    void collapsedChanged(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeExpandedHeader();
    QWidget *makeCollapsedHeader();
    QWidget *makeDivider(int inset);
    void applyCollapsed();

    SettingsTab m_selectedTab;
    bool m_collapsed;
    QWidget *m_expandedHeader = nullptr;
    QWidget *m_collapsedHeader = nullptr;
    QWidget *m_expandedDivider = nullptr;
    QWidget *m_collapsedDivider = nullptr;
    QAbstractButton *m_expandedLogo = nullptr;
    QAbstractButton *m_collapsedLogo = nullptr;
    QAbstractButton *m_collapseButton = nullptr;
    QAbstractButton *m_expandButton = nullptr;
    QWidget *m_rows = nullptr;
    QList<SidebarNavButton *> m_rowButtons;
    QVariantAnimation *m_widthAnimation = nullptr;
};
