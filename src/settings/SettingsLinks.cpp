/*
 * Reads the web site and contact addresses from the settings store, falling back to built-in
 * defaults. It turns them into a web URL or mailto URLs and hands those to the desktop opener,
 * which shows a message above the origin's window when nothing opens.
 */
#include "SettingsLinks.h"

#include "app/windows/NothingOpenedMessage.h"
#include "platform/floating/DesktopOpener.h"
#include "platform/settings/SettingsStore.h"

#include <QPointer>
#include <QWidget>

namespace {

QString configured(const char *key, const char *fallback)
{
    const auto stored = SettingsStore::stringValue(QString::fromLatin1(key));
    // A stored value that is blank after trimming counts as unset; any other stored value is
    // returned trimmed, so surrounding spaces never reach a URL.
    return stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QString::fromLatin1(fallback);
}

} // namespace

QString SettingsLinks::websiteAddress()
{
    return configured(websiteKey, defaultWebsite);
}

QString SettingsLinks::contactAddress()
{
    return configured(contactAddressKey, defaultContactAddress);
}

QUrl SettingsLinks::websiteURL()
{
    const QUrl url(websiteAddress(), QUrl::StrictMode);
    // An address without a scheme parses as relative, so the result is an empty, invalid URL.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() ? url : QUrl();
}

QUrl SettingsLinks::mailURL(const QString &subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(contactAddress());
    // The whole subject, suffix included, is percent-encoded before strict mode sets the query.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(subject + QStringLiteral(" \u2014 Quillvane")));
    url.setQuery(QStringLiteral("subject=") + encoded, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl SettingsLinks::bugReportMailURL()
{
    return mailURL(QStringLiteral("Bug Report"));
}

QUrl SettingsLinks::contactMailURL()
{
    return mailURL(QStringLiteral("Contact Us"));
}

void SettingsLinks::openWebsite(QWidget *origin)
{
    const QUrl url = websiteURL();
    // QPointer lets the fallback see a null origin rather than a dangling pointer if the widget
    // was destroyed before the opener reports failure.
    DesktopOpener::open(
        url, [origin = QPointer<QWidget>(origin), url] { NothingOpenedMessage::showNoBrowser(origin, url); });
}

void SettingsLinks::openMail(const QUrl &url, QWidget *origin)
{
    DesktopOpener::open(url, [origin = QPointer<QWidget>(origin), address = url.path()] {
        NothingOpenedMessage::showNoMailClient(origin, address);
    });
}
