#pragma once

#include <QString>
#include <QUrl>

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

// Opens the web site in the browser; nothing when its address does not parse.
void openWebsite();
// Hands `url` to the desktop when it is valid, making room in front of the application's floating
// windows for what opens it; the desktop's answer is not examined.
void open(const QUrl &url);

} // namespace SettingsLinks
