#pragma once

#include "DesktopNotifications.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>

// Keeps the notifications it is asked to show; `serverAvailable` false stands for a desktop
// without a notification server (or one that refuses every notice): each notice is then
// reported unshown from the event loop, as the real server's answer would come.
class FakeDesktopNotifications : public DesktopNotifications
{
public:
    void notify(const QString &title, const QString &message, Unshown unshown) override
    {
        if (serverAvailable) {
            shown.append({title, message});
            return;
        }
        if (unshown)
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(unshown), Qt::QueuedConnection);
    }

    bool serverAvailable = true;
    QList<QPair<QString, QString>> shown;
};
