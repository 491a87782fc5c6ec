#pragma once

#include "SettingsTab.h"

#include <QAbstractButton>

// One sidebar row: the tab's coloured tile and, while the sidebar is expanded, its title. The
// whole row is the click target; a collapsed row shows its title as a tooltip.
class SidebarNavButton : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarNavButton(SettingsTab tab, bool isSelected, bool collapsed, QWidget *parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    bool isSelected() const { return m_isSelected; }
    bool collapsed() const { return m_collapsed; }
    void setSelected(bool selected);
    void setCollapsed(bool collapsed);

    // Where the tab's tile is drawn.
    QRectF tileRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    SettingsTab m_tab;
    bool m_isSelected;
    bool m_collapsed;
};
