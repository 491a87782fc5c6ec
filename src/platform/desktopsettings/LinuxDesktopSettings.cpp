/*
 * Picks the command lines that open a settings page on Linux desktops and starts the first that
 * launches. A static table maps each desktop's XDG_CURRENT_DESKTOP names to argument lists for
 * three pages; commandsFor selects a page column by member pointer, gathers the entries for the
 * current desktops in their listed order, and falls back to every desktop's entry when none is
 * known. startFirst then tries them in turn.
 */
#include "LinuxDesktopSettings.h"

#include "platform/floating/FloatingWindows.h"

#include <QProcess>

namespace {

struct DesktopTools
{
    QStringList names; // XDG_CURRENT_DESKTOP entries, lower case
    QStringList accessibility;
    QStringList settings;
    QStringList soundInput;
};

// Built once on first use; its order is the order tried for an unknown desktop.
const QList<DesktopTools> &knownDesktops()
{
    static const QList<DesktopTools> desktops {
        {{QStringLiteral("gnome"), QStringLiteral("unity"), QStringLiteral("budgie"), QStringLiteral("pantheon")},
            {QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
            {QStringLiteral("gnome-control-center")},
            {QStringLiteral("gnome-control-center"), QStringLiteral("sound")}},
        {{QStringLiteral("kde")}, {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")},
            {QStringLiteral("systemsettings")}, {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")}},
        {{QStringLiteral("xfce")}, {QStringLiteral("xfce4-accessibility-settings")},
            {QStringLiteral("xfce4-settings-manager")}, {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")}},
        {{QStringLiteral("mate")}, {QStringLiteral("mate-at-properties")}, {QStringLiteral("mate-control-center")},
            {QStringLiteral("mate-volume-control"), QStringLiteral("--page=input")}},
        {{QStringLiteral("x-cinnamon"), QStringLiteral("cinnamon")},
            {QStringLiteral("cinnamon-settings"), QStringLiteral("accessibility")},
            {QStringLiteral("cinnamon-settings")}, {QStringLiteral("cinnamon-settings"), QStringLiteral("sound")}},
    };
    return desktops;
}

// For {"KDE", "GNOME"} KDE's entry comes first, then GNOME's, since the outer loop follows the
// desktops; names compare in lower case, and a command that two matching desktops share is added
// once.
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
    // An unset or empty variable gives an empty list, which commandsFor treats as an unknown
    // desktop.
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

QList<QStringList> LinuxDesktopSettings::soundInputCommands(const QStringList &desktops)
{
    // pavucontrol is appended last unless the list already has it, as Xfce's entry and the
    // unknown-desktop fallback do.
    QList<QStringList> commands = commandsFor(desktops, &DesktopTools::soundInput);
    const QStringList volumeControl {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")};
    if (!commands.contains(volumeControl))
        commands.append(volumeControl);
    return commands;
}

bool LinuxDesktopSettings::openAccessibilitySettings()
{
    return startFirst(accessibilityCommands(currentDesktops()));
}

bool LinuxDesktopSettings::openSettings()
{
    return startFirst(settingsCommands(currentDesktops()));
}

bool LinuxDesktopSettings::openSoundInputSettings()
{
    return startFirst(soundInputCommands(currentDesktops()));
}

bool LinuxDesktopSettings::startFirst(const QList<QStringList> &commands)
{
    for (const QStringList &command : commands) {
        // Fails at once when the program is not installed.
        if (QProcess::startDetached(command.first(), command.mid(1))) {
            // Only after a successful start, so nothing moves when no tool could be launched.
            FloatingWindows::makeRoomForAnotherApplication();
            return true;
        }
    }
    return false;
}
