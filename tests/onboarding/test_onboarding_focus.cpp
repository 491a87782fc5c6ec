#include "TestMain.h"

#include "DesktopLook.h"
#include "OnboardingFixture.h"
#include "TabWalk.h"

// The wizard as a keyboard user meets it: every stop Tab reaches on every step (the language
// cards, the choice cards, the navigation buttons) shows that it has the focus, on a light and on
// a dark desktop.
class TestOnboardingFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { OnboardingFixture::resetFirstRun(); }

    void everyStopShowsTheKeyboardFocus_data()
    {
        QTest::addColumn<DesktopLook::Scheme>("scheme");
        QTest::addColumn<int>("step");
        for (const auto &[scheme, look] :
            {std::pair {DesktopLook::Scheme::light, "light"}, std::pair {DesktopLook::Scheme::dark, "dark"}}) {
            for (int step = 0; step < OnboardingView::totalSteps; ++step)
                QTest::newRow(qPrintable(QStringLiteral("step%1-%2").arg(step).arg(QLatin1String(look))))
                    << scheme << step;
        }
    }

    void everyStopShowsTheKeyboardFocus()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        QFETCH(int, step);
        const DesktopLook::ScopedScheme desktop(scheme);
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        QTRY_VERIFY(view->isActiveWindow());
        view->goToStep(step);
        ManualClock::settle();
        TabWalk::settle();

        const TabWalk::Result walk = TabWalk::walk(view.get());
        QVERIFY2(!walk.stops.isEmpty(), "no stop");
        QVERIFY2(walk.scrollAreas.isEmpty(), qPrintable(walk.scrollAreas.join(QStringLiteral(", "))));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(QStringLiteral(", "))));
        QVERIFY2(walk.markedWithoutKey.isEmpty(), qPrintable(walk.markedWithoutKey.join(QStringLiteral(", "))));
    }
};

QUILLVANE_TEST_MAIN(TestOnboardingFocus)
#include "test_onboarding_focus.moc"
