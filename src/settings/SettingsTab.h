#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The pages of the settings window, in the sidebar's order.
enum class SettingsTab { general, shortcuts, permissions, models, history, about };

const QList<SettingsTab> &allSettingsTabs();

QString tabTitle(SettingsTab tab);
// The theme icon drawn in the tab's sidebar tile.
QString tabIcon(SettingsTab tab);
QColor tabColor(SettingsTab tab);
