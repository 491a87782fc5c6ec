#pragma once

#include "DesktopNotifications.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>

// Keeps the notifications it is asked to show; `serverAvailable` false stands for a desktop
// without a notification server (or one that refuses every notice): each notice is then
// reported unshown. The answer comes from the event loop, as the real server's would.
class FakeDesktopNotifications : public DesktopNotifications
{
public:
    void notify(const QString &title, const QString &message, Answered answered) override
    {
        if (serverAvailable)
            shown.append({title, message});
        if (answered)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answered, taken = serverAvailable] { answered(taken); },
                Qt::QueuedConnection);
    }

    bool serverAvailable = true;
    QList<QPair<QString, QString>> shown;
};
