#pragma once

#include "DesktopNotifications.h"

#include <QList>
#include <QPair>

// Keeps the notifications it is asked to show; `serverAvailable` false stands for a desktop
// without a notification server.
class FakeDesktopNotifications : public DesktopNotifications
{
public:
    bool notify(const QString &title, const QString &message) override
    {
        if (!serverAvailable)
            return false;
        shown.append({title, message});
        return true;
    }

    bool serverAvailable = true;
    QList<QPair<QString, QString>> shown;
};
