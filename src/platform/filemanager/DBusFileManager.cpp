/*
 * Reveals a file by asking the session bus's file manager service to show it, and opens its folder
 * with the desktop opener instead when there is no bus or the call returns an error; nothingOpened
 * is passed on to that fallback.
 */
#include "DBusFileManager.h"

#include "platform/floating/DesktopOpener.h"
#include "platform/floating/FloatingWindows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace {

void openFolderOf(const QString &path, const std::function<void()> &nothingOpened)
{
    DesktopOpener::open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()), nothingOpened);
}

} // namespace

void DBusFileManager::revealItem(const QString &path, std::function<void()> nothingOpened)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path, nothingOpened);
        return;
    }
    FloatingWindows::makeRoomForAnotherApplication();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // The item goes as a one-element list of fully encoded file URLs, followed by an empty string
    // argument.
    call << QStringList {QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // Asynchronous: a file manager that is slow to start never blocks the caller.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [path, nothingOpened](QDBusPendingCallWatcher *self) {
            if (self->isError())
                openFolderOf(path, nothingOpened);
            // The watcher is deleted once the reply is handled, after success and error alike.
            self->deleteLater();
        });
}
