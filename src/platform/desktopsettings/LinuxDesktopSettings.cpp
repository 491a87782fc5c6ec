#include "LinuxDesktopSettings.h"

#include <QProcess>

namespace {

struct DesktopTools
{
    QStringList names; // XDG_CURRENT_DESKTOP entries, lower case
    QStringList accessibility;
    QStringList settings;
};

const QList<DesktopTools> &knownDesktops()
{
    static const QList<DesktopTools> desktops {
        {{QStringLiteral("gnome"), QStringLiteral("unity"), QStringLiteral("budgie"), QStringLiteral("pantheon")},
            {QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
            {QStringLiteral("gnome-control-center")}},
        {{QStringLiteral("kde")}, {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")},
            {QStringLiteral("systemsettings")}},
        {{QStringLiteral("xfce")}, {QStringLiteral("xfce4-accessibility-settings")},
            {QStringLiteral("xfce4-settings-manager")}},
        {{QStringLiteral("mate")}, {QStringLiteral("mate-at-properties")}, {QStringLiteral("mate-control-center")}},
        {{QStringLiteral("x-cinnamon"), QStringLiteral("cinnamon")},
            {QStringLiteral("cinnamon-settings"), QStringLiteral("accessibility")},
            {QStringLiteral("cinnamon-settings")}},
    };
    return desktops;
}

QList<QStringList> commandsFor(const QStringList &desktops, QStringList DesktopTools::*command)
{
    QList<QStringList> matching;
    for (const QString &desktop : desktops) {
        for (const DesktopTools &tools : knownDesktops()) {
            if (tools.names.contains(desktop.toLower()) && !matching.contains(tools.*command))
                matching.append(tools.*command);
        }
    }
    if (!matching.isEmpty())
        return matching;
    // An unknown desktop: whichever tool is installed.
    for (const DesktopTools &tools : knownDesktops())
        matching.append(tools.*command);
    return matching;
}

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

QList<QStringList> LinuxDesktopSettings::accessibilityCommands(const QStringList &desktops)
{
    return commandsFor(desktops, &DesktopTools::accessibility);
}

QList<QStringList> LinuxDesktopSettings::settingsCommands(const QStringList &desktops)
{
    return commandsFor(desktops, &DesktopTools::settings);
}

bool LinuxDesktopSettings::openAccessibilitySettings()
{
    return startFirst(accessibilityCommands(currentDesktops()));
}

bool LinuxDesktopSettings::openSettings()
{
    return startFirst(settingsCommands(currentDesktops()));
}

bool LinuxDesktopSettings::startFirst(const QList<QStringList> &commands)
{
    for (const QStringList &command : commands) {
        // Fails at once when the program is not installed.
        if (QProcess::startDetached(command.first(), command.mid(1)))
            return true;
    }
    return false;
}
