#include "DesktopLook.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/shell/TrayIcon.h"
#include "app/traymenu/TrayMenu.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/look/Look.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <optional>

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

// Whether every visible pixel of `image` has about one colour: a glyph in one colour, not a
// full-colour picture.
bool isOneColour(const QImage &image)
{
    std::optional<QColor> first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 96)
                continue;
            if (!first)
                first = pixel;
            else if (std::abs(pixel.red() - first->red()) > 40 || std::abs(pixel.green() - first->green()) > 40
                || std::abs(pixel.blue() - first->blue()) > 40)
                return false;
        }
    }
    return first.has_value();
}

// Whether two pictures of one size cover the same pixels: the same glyph, whatever its colour.
bool sameShape(const QImage &a, const QImage &b)
{
    int inked = 0;
    int different = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const int alphaA = a.pixelColor(x, y).alpha();
            const int alphaB = b.pixelColor(x, y).alpha();
            if (alphaA >= 96 || alphaB >= 96)
                ++inked;
            if (std::abs(alphaA - alphaB) > 64)
                ++different;
        }
    }
    return inked > 0 && different <= inked / 20;
}

QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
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

    // Every symbol of the menu is a one-coloured glyph of its action, whichever icon theme the
    // desktop uses: no full-colour picture (Adwaita's door for Quit), and History a clock, never
    // the magnifier breeze-dark's small "view-history" stands for.
    void menuSymbolsAreOneColourGlyphs_data()
    {
        QTest::addColumn<DesktopLook::Scheme>("scheme");
        QTest::addColumn<QString>("theme");
        QTest::newRow("Breeze") << DesktopLook::Scheme::light << QStringLiteral("breeze");
        QTest::newRow("breeze-dark") << DesktopLook::Scheme::breezeDark << QStringLiteral("breeze-dark");
        QTest::newRow("Adwaita") << DesktopLook::Scheme::dark << QStringLiteral("Adwaita");
    }

    void menuSymbolsAreOneColourGlyphs()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        QFETCH(QString, theme);
        const DesktopLook::ScopedScheme desktop(scheme);
        QIcon::setThemeName(theme);
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        QStringList problems;
        QList<QAction *> items = tray.menu()->actions();
        items << tray.warningAction();
        for (QAction *action : std::as_const(items)) {
            if (action->isSeparator())
                continue;
            const QString name = action->text().isEmpty() ? QStringLiteral("status") : action->text();
            if (action->icon().isNull()) {
                problems << name + QStringLiteral(" has no symbol");
                continue;
            }
            const QImage drawn = action->icon().pixmap(QSize(16, 16), 1.0).toImage();
            if (!isOneColour(drawn))
                problems << name + QStringLiteral(" is a full-colour picture");
        }
        QAction *history = actionNamed(tray.menu(), QStringLiteral("History"));
        QVERIFY(history);
        const QImage magnifier = QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(QSize(16, 16), 1.0).toImage();
        if (sameShape(history->icon().pixmap(QSize(16, 16), 1.0).toImage(), magnifier))
            problems << QStringLiteral("History shows the magnifier");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // The status line says what the app is doing: a disabled item, but drawn in a colour that
    // reads on the menu (4.5:1), in each look.
    void statusLineReadsInEachLook_data() { DesktopLook::addLookRows(); }

    void statusLineReadsInEachLook()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        QMenu *menu = tray.menu();
        QVERIFY(!tray.statusAction()->text().isEmpty());
        menu->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage image = menu->grab().toImage();
        menu->hide();
        // The text, right of the symbol's column.
        QRect text = menu->actionGeometry(tray.statusAction());
        text.setLeft(text.left() + text.height() + 8);
        text.setWidth(QFontMetrics(menu->font()).horizontalAdvance(tray.statusAction()->text()));
        const QRect area = DesktopLook::placeIn(image, menu, menu, text);
        const double ratio = DesktopLook::inkContrast(image, area);
        QVERIFY2(ratio >= Look::Contrast::bodyText, qPrintable(QStringLiteral("%1:1").arg(ratio)));
    }
};

QUILLVANE_TEST_MAIN(TestTrayLook)
#include "test_tray_look.moc"
