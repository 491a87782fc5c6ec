#include "TrayIcon.h"

#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

TrayIcon::TrayIcon(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_tray(menuBarIcon())
{
    m_tray.setToolTip(QStringLiteral("Quillvane"));
    m_tray.setContextMenu(menu);
    // A left click opens the same menu as a right click: at the icon in an X11 tray, at the
    // pointer under a StatusNotifier host, where the icon has no geometry of its own.
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger || !m_tray.contextMenu())
            return;
        const QRect icon = m_tray.geometry();
        m_tray.contextMenu()->popup(icon.isEmpty() ? QCursor::pos() : icon.center());
    });
}

void TrayIcon::show()
{
    // Shown also while the desktop has no tray: the icon docks as soon as one appears, as at
    // login, when the application can start before the desktop's panel.
    m_tray.show();
    if (!m_shown) {
        m_shown = true;
        QTimer::singleShot(0, this, &TrayIcon::firstShown);
    }
}

void TrayIcon::showMessage(const QString &title, const QString &message)
{
    m_tray.showMessage(title, message, QSystemTrayIcon::Warning);
    Q_EMIT messageShown(title, message);
}

QIcon TrayIcon::menuBarIcon()
{
    const QString asset = QStringLiteral(":/images/MenuBarIcon.svg");
    if (!QFile::exists(asset))
        return QIcon::fromTheme(QStringLiteral("audio-input-microphone"));
    QSvgRenderer renderer(asset);
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(18 * scale, 18 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, pixmap.width(), pixmap.height()));
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}
