#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QUrl>

// Which addresses the updater may fetch: HTTPS anywhere; plain HTTP only to this computer
// (the loopback interface), where nobody on the network can alter the answer.
class FeedAddress
{
public:
    static bool isLoopbackHost(const QString &host);
    static bool isAllowed(const QUrl &url);

    // `text` as a URL the updater may fetch, or the reason why not.
    static Result<QUrl> validated(const QString &text);
};
