/*
 * Shows a non-modal information box owned by the top-level window of `origin`, and returns that
 * box. Each specific helper below only supplies a title, a plain-text statement and the advice,
 * and hands them to show. Before the new box is made, every box of that window carrying the shared
 * object name is closed, and WA_DeleteOnClose then deletes it. A null origin gives an ownerless
 * box of the normal level.
 */
#include "NothingOpenedMessage.h"

#include <QLabel>
#include <QMessageBox>
#include <QUrl>

namespace {

// The object name marks the boxes made here, so show can find them among a window's other children
// and close them.
constexpr auto objectName = "nothingOpenedMessage";

} // namespace

QMessageBox *NothingOpenedMessage::show(
    QWidget *origin, const QString &title, const QString &text, const QString &advice)
{
    QWidget *owner = origin ? origin->window() : nullptr;
    if (owner) {
        // findChildren searches every level below the owner by object name, so a box is found
        // however it is parented there.
        for (QMessageBox *shown : owner->findChildren<QMessageBox *>(QString::fromLatin1(objectName)))
            shown->close();
    }
    auto *box = new QMessageBox(owner);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal: the owner's window keeps taking input while the message is shown.
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(title);
    // Plain text shows a path or address containing characters such as < or & as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(advice);
    // The informative text has no format setting of its own, so the label showing exactly `advice`
    // is found and set to plain text.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == advice)
            label->setTextFormat(Qt::PlainText);
    }
    box->setStandardButtons(QMessageBox::Ok);
    // Its own window at the owner's level (a floating owner would cover a box of the normal level),
    // set last: the buttons reset the flags.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // raise puts the box above its owner, and activateWindow asks for the keyboard focus so the
    // user sees it at once.
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

QMessageBox *NothingOpenedMessage::showNoSoundSettings(QWidget *origin)
{
    return show(origin, QStringLiteral("Sound Settings"),
        QStringLiteral("No sound settings tool was found on this computer."),
        QStringLiteral("Recording uses your system's default input device. To change it, install a volume control "
                       "such as pavucontrol and choose the device on its Input Devices tab."));
}

QMessageBox *NothingOpenedMessage::showNoAccessibilitySettings(QWidget *origin)
{
    return show(origin, QStringLiteral("Accessibility Settings"),
        QStringLiteral("No settings tool was found on this computer."),
        QStringLiteral("Quillvane types text into other apps through an X11 session. At the login screen, pick an "
                       "X11 (Xorg) session, then log in and start Quillvane again."));
}

QMessageBox *NothingOpenedMessage::showNoBrowser(QWidget *origin, const QUrl &url, const QString &title)
{
    return show(origin, title, QStringLiteral("No web browser was found on this computer."),
        QStringLiteral("Install a web browser, or visit %1 on another device.").arg(url.toDisplayString()));
}

QMessageBox *NothingOpenedMessage::showNoMailClient(QWidget *origin, const QString &address)
{
    return show(origin, QStringLiteral("Mail"), QStringLiteral("No mail app was found on this computer."),
        QStringLiteral("Write to %1 from any mail app or web mail.").arg(address));
}

QMessageBox *NothingOpenedMessage::showNoFileManager(QWidget *origin, const QString &path)
{
    return show(origin, QStringLiteral("File Manager"), QStringLiteral("No file manager was found on this computer."),
        QStringLiteral("Quillvane is at %1").arg(path));
}
