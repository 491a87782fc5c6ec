#pragma once

#include <QString>

class QMessageBox;
class QUrl;
class QWidget;

// Tells the user that nothing could be opened for what they asked (no settings tool, browser, mail
// client or file manager of the desktop is installed) and what to do instead. The message stands
// above the window of `origin`, at that window's level, and leaves it usable. One message at a
// time per window: a new one replaces the one still shown.
namespace NothingOpenedMessage {

QMessageBox *show(QWidget *origin, const QString &title, const QString &text, const QString &advice);

// No tool for the sound settings' input section: how to choose the microphone without one.
QMessageBox *showNoSoundSettings(QWidget *origin);
// No tool for the accessibility settings: how to give Quillvane input control without one.
QMessageBox *showNoAccessibilitySettings(QWidget *origin);
// No browser for the web page at `url`: where to find it without one. `title` names what the user
// asked for.
QMessageBox *showNoBrowser(QWidget *origin, const QUrl &url, const QString &title = QStringLiteral("Website"));
// No mail client for a mail to `address`.
QMessageBox *showNoMailClient(QWidget *origin, const QString &address);
// No file manager to show the file at `path`.
QMessageBox *showNoFileManager(QWidget *origin, const QString &path);

} // namespace NothingOpenedMessage
