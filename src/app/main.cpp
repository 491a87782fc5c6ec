#include "platform/settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(SettingsStore::organizationName));
    QApplication::setApplicationName(QString::fromLatin1(SettingsStore::applicationName));
    QApplication::setApplicationVersion(QStringLiteral(QUILLVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/applogo.svg")));

    QMenu menu;
    QAction *quit = menu.addAction(QStringLiteral("Quit Quillvane"));
    QObject::connect(quit, &QAction::triggered, &application, &QApplication::quit);

    QSystemTrayIcon tray(QIcon(QStringLiteral(":/images/MenuBarIcon.svg")));
    tray.setToolTip(QStringLiteral("Quillvane"));
    tray.setContextMenu(&menu);
    tray.show();

    return QApplication::exec();
}
