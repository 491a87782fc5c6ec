#include "DesktopLook.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/shell/TrayIcon.h"
#include "app/traymenu/TrayMenu.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"

#include <QAction>
#include <QPainter>

namespace {

// The share of the visible pixels of `icon` that stand out (3:1) from a tray of `tray` colour.
double legibleShare(const QIcon &icon, int side, const QColor &tray)
{
    const QImage drawn = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage onTray(drawn.size(), QImage::Format_ARGB32);
    onTray.fill(tray);
    QPainter(&onTray).drawImage(0, 0, drawn);
    int visible = 0;
    int legible = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y).alpha() < 128)
                continue;
            ++visible;
            if (Look::contrast(onTray.pixelColor(x, y), tray) >= 3.0)
                ++legible;
        }
    }
    return visible == 0 ? 0.0 : double(legible) / visible;
}

} // namespace

// How the tray icon and its menu look on the trays and palettes of real desktops.
class TestTrayLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { SettingsStore::clear(); }

    // The microphone stays readable on a light tray (trayer's grey, white) as on a dark one.
    void trayIconReadsOnLightAndDarkTrays_data()
    {
        QTest::addColumn<QColor>("tray");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("trayer grey") << QColor(0xd6, 0xd6, 0xd6);
        QTest::newRow("mid grey") << QColor(0xa0, 0xa0, 0xa0);
        QTest::newRow("dark") << QColor(0x20, 0x20, 0x20);
        QTest::newRow("black") << QColor(Qt::black);
    }

    void trayIconReadsOnLightAndDarkTrays()
    {
        QFETCH(QColor, tray);
        const QIcon icon = TrayIcon::menuBarIcon();
        for (int side : {18, 36}) {
            const double share = legibleShare(icon, side, tray);
            QVERIFY2(share >= 0.3, qPrintable(QStringLiteral("%1 px: %2 of the icon stands out").arg(side).arg(share)));
        }
    }

    // Record, the language submenu, Settings and History keep icons that show on the menu, on a
    // light desktop and on a dark one with the Adwaita icon theme.
    void menuIconsShowOnLightAndDark_data() { DesktopLook::addSchemeRows(); }

    void menuIconsShowOnLightAndDark()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        QList<QAction *> items {tray.recordAction(), tray.languageMenu()->menuAction()};
        for (QAction *action : tray.menu()->actions()) {
            if (action->text() == QLatin1String("Settings") || action->text() == QLatin1String("History"))
                items << action;
        }
        QCOMPARE(items.size(), 4);
        const QColor menu = tray.menu()->palette().color(QPalette::Window);
        for (QAction *action : std::as_const(items)) {
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
            const QImage image = action->icon().pixmap(16, 16).toImage();
            double best = 1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() >= 200)
                        best = std::max(best, Look::contrast(pixel, menu));
                }
            }
            QVERIFY2(best >= 3.0, qPrintable(action->text() + QStringLiteral(": %1").arg(best)));
        }
    }
};

QUILLVANE_TEST_MAIN(TestTrayLook)
#include "test_tray_look.moc"
