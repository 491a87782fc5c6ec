/*
 * Lists the settings tabs in a fixed order and maps each tab to its title, icon string and accent
 * colour. Each lookup is a switch with one case per tab, so a new tab needs a case in all three.
 */
#include "SettingsTab.h"

#include "widgets/SettingsIcons.h"

const QList<SettingsTab> &allSettingsTabs()
{
    // Built once, on the first call, and returned by reference, so every caller shares one list in
    // this order.
    static const QList<SettingsTab> tabs {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::permissions,
        SettingsTab::models, SettingsTab::history, SettingsTab::about};
    return tabs;
}

QString tabTitle(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::shortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsTab::permissions:
        return QStringLiteral("Permissions");
    case SettingsTab::models:
        return QStringLiteral("Models");
    case SettingsTab::history:
        return QStringLiteral("History");
    case SettingsTab::about:
        return QStringLiteral("About");
    }
    // Reached only for a value outside the enum; callers then get an empty title.
    return {};
}

QString tabIcon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return SettingsIcons::general;
    case SettingsTab::shortcuts:
        return SettingsIcons::keyboard;
    case SettingsTab::permissions:
        return SettingsIcons::lockShield;
    case SettingsTab::models:
        return SettingsIcons::cpu;
    case SettingsTab::history:
        return SettingsIcons::clock;
    case SettingsTab::about:
        return SettingsIcons::info;
    }
    // An out-of-range tab gets an empty icon string.
    return {};
}

// Each tab gets one opaque RGB colour; the fallback is a default-constructed, invalid QColor.
QColor tabColor(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QColor(0, 131, 254);
    case SettingsTab::shortcuts:
        return QColor(251, 140, 10);
    case SettingsTab::permissions:
        return QColor(219, 10, 251);
    case SettingsTab::models:
        return QColor(10, 219, 251);
    case SettingsTab::history:
        return QColor(255, 45, 85);
    case SettingsTab::about:
        return QColor(66, 66, 66);
    }
    return {};
}
