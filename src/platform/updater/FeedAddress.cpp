/*
 * Decides which URLs the updater may fetch: any HTTPS address, or plain HTTP only to a loopback
 * host. validated turns text from the settings into such a URL, or into a message saying why not.
 */
#include "FeedAddress.h"

#include <QHostAddress>

bool FeedAddress::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool FeedAddress::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

Result<QUrl> FeedAddress::validated(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return Result<QUrl>::failure(QStringLiteral("The update feed address \"%1\" is not valid.").arg(text));
    if (!isAllowed(url)) {
        return Result<QUrl>::failure(
            QStringLiteral("The update feed address \"%1\" does not use HTTPS; updates are only checked over a secure "
                           "connection.")
                .arg(url.toDisplayString()));
    }
    return url;
}
