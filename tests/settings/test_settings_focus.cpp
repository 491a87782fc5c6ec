/*
 * Walks the settings window with Tab, as a keyboard user would, and checks that every focus stop
 * shows a focus mark. Every page is tried under a light and a dark desktop scheme, plus the
 * general page with the sidebar collapsed. The SettingsFixture is given one audio device and two
 * history records, so the pages have content to reach. TabWalk reports the stops, any scroll areas
 * the walk lands on, stops left unmarked and stops marked without a key press; all but the stops
 * must be empty. A second test checks that the logo, which the program focuses when the window
 * opens, shows no mark.
 */
#include "TestMain.h"

#include "DesktopLook.h"
#include "SettingsFixture.h"
#include "TabWalk.h"

#include "platform/clock/ManualClock.h"
#include "settings/SidebarView.h"

#include <QAbstractButton>

namespace {

// Shows the window, waits until it is exposed and then active, and settles ManualClock and TabWalk
// before anything is measured.
void showActive(QWidget *window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    ManualClock::settle();
    TabWalk::settle();
}

} // namespace

// The settings window as a keyboard user meets it: every stop Tab reaches on every page shows
// that it has the focus, on a light and on a dark desktop, and only a key shows that mark.
class TestSettingsFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStopShowsTheKeyboardFocus_data()
    {
        QTest::addColumn<DesktopLook::Scheme>("scheme");
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<bool>("collapsed");
        // Two schemes, each with one row per settings tab and an extra collapsed general row; each
        // row name joins the lowercased tab title and the scheme.
        for (const auto &[scheme, look] :
            {std::pair {DesktopLook::Scheme::light, "light"}, std::pair {DesktopLook::Scheme::dark, "dark"}}) {
            for (SettingsTab tab : allSettingsTabs()) {
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(tabTitle(tab).toLower(), QLatin1String(look))))
                    << scheme << tab << false;
            }
            QTest::newRow(qPrintable(QStringLiteral("general-collapsed-%1").arg(QLatin1String(look))))
                << scheme << SettingsTab::general << true;
        }
    }

    void everyStopShowsTheKeyboardFocus()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        QFETCH(SettingsTab, tab);
        QFETCH(bool, collapsed);
        // The scheme applies only within this test's scope.
        DesktopLook::ScopedScheme look(scheme);
        SettingsFixture f;
        // One input device and two records, one of them in French, give the pages controls and
        // rows for Tab to reach.
        f.inputs.devices = {{QStringLiteral("builtin"), QStringLiteral("Built-in Audio Analog Stereo")}};
        f.addRecord(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        f.addRecord(QStringLiteral("The quarterly numbers look good."), Language::french);
        auto view = f.view(tab, collapsed);
        showActive(view.get());

        const TabWalk::Result walk = TabWalk::walk(view.get());
        // Requiring more than eight stops catches a walk that ends early; each failure message
        // lists what the walk found.
        QVERIFY2(walk.stops.size() > 8, qPrintable(walk.stops.join(QStringLiteral(", "))));
        // Tab must never land on a scroll area.
        QVERIFY2(walk.scrollAreas.isEmpty(), qPrintable(walk.scrollAreas.join(QStringLiteral(", "))));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(QStringLiteral(", "))));
        QVERIFY2(walk.markedWithoutKey.isEmpty(), qPrintable(walk.markedWithoutKey.join(QStringLiteral(", "))));
    }

    // The window opens with its first stop focused by the program: no ring round the logo until
    // a key moves the focus.
    void theLogoShowsNoMarkWhenTheWindowOpens_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("expanded") << false;
        QTest::newRow("collapsed") << true;
    }

    void theLogoShowsNoMarkWhenTheWindowOpens()
    {
        QFETCH(bool, collapsed);
        SettingsFixture f;
        auto view = f.view(SettingsTab::general, collapsed);
        showActive(view.get());
        QWidget *logo = view->sidebar()->logoButton();
        // An image of the area around the logo as the window opened, used as the reference for the
        // check below.
        const QImage atOpen = TabWalk::around(view.get(), logo);
        // Moving focus to the view for a non-key reason takes it off the logo; if the logo had
        // been marked at open, the image around it would now differ.
        view->setFocus(Qt::OtherFocusReason);
        TabWalk::settle();
        QVERIFY(!logo->hasFocus());
        QVERIFY2(TabWalk::around(view.get(), logo) == atOpen, "the logo is marked without a key press");
    }
};

QUILLVANE_TEST_MAIN(TestSettingsFocus)
#include "test_settings_focus.moc"
