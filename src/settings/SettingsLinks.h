#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// The maker's web site and contact address. Both are read from the settings ("websiteURL",
// "contactEmailAddress") so a packager can point them elsewhere; without them the built-in
// addresses are used.
namespace SettingsLinks {

inline constexpr auto websiteKey = "websiteURL";
inline constexpr auto contactAddressKey = "contactEmailAddress";
inline constexpr auto defaultWebsite = "https://quillvane.org";
inline constexpr auto defaultContactAddress = "hello@quillvane.org";

QString websiteAddress();
QString contactAddress();

// The web site as a URL; invalid when the address does not parse as an absolute URL.
QUrl websiteURL();
// A new mail to the contact address whose subject is `subject` + " — Quillvane".
QUrl mailURL(const QString &subject);
QUrl bugReportMailURL();
QUrl contactMailURL();

// Opens the web site in the browser, in front of the application's floating windows; nothing when
// its address does not parse. Without a browser, a message above `origin`'s window says so.
void openWebsite(QWidget *origin);
// Opens the mail `url` (one of the mail URLs above) in the mail client; without one, a message
// above `origin`'s window names the address to write to.
void openMail(const QUrl &url, QWidget *origin);

} // namespace SettingsLinks
