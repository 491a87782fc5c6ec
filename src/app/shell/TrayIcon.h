#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

// The application's icon in the system tray, with the tray menu. On a desktop without a tray
// the application runs on without it, reachable by its shortcuts and by starting it again; the
// icon docks as soon as a tray appears.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QMenu *menu, QObject *parent = nullptr);

    void show();
    bool isVisible() const { return m_tray.isVisible(); }

    // A desktop notification from the icon: the desktop's notification service where the tray
    // offers one, else a balloon beside the icon.
    void showMessage(const QString &title, const QString &message);

    // The tray image: the application's own icon drawn into 18 × 18, or the theme's microphone.
    static QIcon menuBarIcon();

Q_SIGNALS:
    // The icon has been shown for the first time (or there is no tray to show it in).
    void firstShown();
    // A message went out through showMessage().
    void messageShown(const QString &title, const QString &message);

private:
    QSystemTrayIcon m_tray;
    bool m_shown = false;
};
