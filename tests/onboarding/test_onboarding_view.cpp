/*
 * Qt Test suite for OnboardingView, the wizard's frame. Each slot builds an OnboardingFixture,
 * installs only the services it needs (permissions, engine or all of them), makes and shows a
 * view, then moves through the steps by clicking or with goToStep. It checks the visible buttons,
 * the step view, the indicator, the model load requests seen by the fixture's hub, and the keys in
 * SettingsStore. The hub's hold and release, together with ManualClock::settle, decide when an
 * asynchronous load or permission request completes, so each slot releases and settles before its
 * fixture goes away.
 */
#include "TestMain.h"

#include "OnboardingFixture.h"

#include "onboarding/frame/StepIndicator.h"
#include "onboarding/steps/GrantedBadge.h"
#include "onboarding/steps/MicrophoneStep.h"
#include "platform/settings/SettingsStore.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace std::chrono_literals;

// The wizard frame: navigation, the rules of its buttons, the model load it starts, finishing.
class TestOnboardingView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before every test function, so each slot starts with no first-run state
    // left over; the SettingsStore checks below depend on hasCompletedOnboarding being absent at
    // the start.
    void init() { OnboardingFixture::resetFirstRun(); }

    // One row per step, 0 to 7. Back is hidden only on welcome, and Skip shows only on
    // accessibility, overlay, injection and login. Each row also gives the step view's object name
    // and the primary button's title.
    void navigationBarPerStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("stepName");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("primary");
        QTest::newRow("welcome") << 0 << "welcomeStep" << false << false << "Get Started";
        QTest::newRow("microphone") << 1 << "microphoneStep" << true << false << "Continue";
        QTest::newRow("accessibility") << 2 << "accessibilityStep" << true << true << "Continue";
        QTest::newRow("language") << 3 << "languageStep" << true << false << "Continue";
        QTest::newRow("overlay") << 4 << "overlayStep" << true << true << "Continue";
        QTest::newRow("injection") << 5 << "injectionStep" << true << true << "Continue";
        QTest::newRow("login") << 6 << "loginStep" << true << true << "Almost Done";
        QTest::newRow("ready") << 7 << "readyStep" << true << false << "Start Using Quillvane";
    }

    void navigationBarPerStep()
    {
        QFETCH(int, step);
        QFETCH(QString, stepName);
        QFETCH(bool, back);
        QFETCH(bool, skip);
        QFETCH(QString, primary);
        OnboardingFixture fixture;
        fixture.installServices();
        // Microphone access is authorised and checked before the view exists, so Continue on step
        // 1 is enabled and the click loop below can get past it.
        fixture.microphone->authorized = true;
        fixture.permissions().checkMicrophonePermission();
        auto view = fixture.makeView();
        view->show();
        // Reached through the buttons, one Continue at a time.
        for (int i = 0; i < step; ++i)
            QTest::mouseClick(view->continueButton(), Qt::LeftButton);
        QCOMPARE(view->currentStep(), step);
        QCOMPARE(view->currentStepView()->objectName(), stepName);
        QCOMPARE(view->backButton()->isVisible(), back);
        QCOMPARE(view->skipButton()->isVisible(), skip);
        // On the last step the finish button replaces Continue and carries the primary title. On
        // every other step Continue carries it, and continueButtonTitle must match the button's
        // text.
        const bool last = step == OnboardingView::totalSteps - 1;
        QCOMPARE(view->continueButton()->isVisible(), !last);
        QCOMPARE(view->finishButton()->isVisible(), last);
        QCOMPARE(last ? view->finishButton()->text() : view->continueButton()->text(), primary);
        if (!last)
            QCOMPARE(view->continueButtonTitle(), primary);
        // The finish button is enabled on every row, including rows where it is hidden.
        QVERIFY(view->finishButton()->isEnabled());
        // No button answers Return or Escape.
        for (QPushButton *button : view->findChildren<QPushButton *>()) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            QVERIFY(button->shortcut().isEmpty());
        }
    }

    // From login (6), Skip moves forward exactly one step to 7 with a forward slide; Back returns
    // to 6 with a backward slide and rebuilds the login view.
    void skipAndBackMoveOneStep()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        auto view = fixture.makeView();
        view->show();
        view->goToStep(6);
        QTest::mouseClick(view->skipButton(), Qt::LeftButton);
        QCOMPARE(view->currentStep(), 7);
        QVERIFY(view->slideForward());
        QTest::mouseClick(view->backButton(), Qt::LeftButton);
        QCOMPARE(view->currentStep(), 6);
        QVERIFY(!view->slideForward());
        QCOMPARE(view->currentStepView()->objectName(), QStringLiteral("loginStep"));
    }

    // No services are installed here, so step 1 starts with no permission manager at all. Skip
    // stays hidden on this step, and Back stays available.
    void continueOnTheMicrophoneStepWaitsForAccess()
    {
        OnboardingFixture fixture;
        auto view = fixture.makeView();
        view->show();
        view->goToStep(1);
        // No permission manager yet: no way forward.
        QVERIFY(!view->continueButton()->isEnabled());
        QVERIFY(view->skipButton()->isHidden());
        QVERIFY(view->backButton()->isVisible());

        // Installing the permission manager alone does not enable Continue, because the fake
        // microphone is not yet authorised.
        fixture.installPermissions();
        QVERIFY(!view->continueButton()->isEnabled());

        // Granting through the step's button enables Continue without leaving the step.
        fixture.microphone->requestAnswer = true;
        auto *step = qobject_cast<MicrophoneStep *>(view->currentStepView());
        QVERIFY(step);
        QTest::mouseClick(step->grantButton(), Qt::LeftButton);
        // settle lets the asynchronous request complete. Exactly one request reaches the fake, and
        // the step stays on screen with Continue now enabled.
        ManualClock::settle();
        QCOMPARE(fixture.microphone->requests, 1);
        QVERIFY(fixture.permissions().hasMicrophonePermission());
        QVERIFY(view->continueButton()->isEnabled());
        QCOMPARE(view->currentStep(), 1);

        // Only step 1 waits: the other steps are enabled whatever the permission.
        fixture.permissions().setHasMicrophonePermission(false);
        QVERIFY(!view->continueButton()->isEnabled());
        // Step 3 reports Continue enabled even though the permission was just cleared.
        view->goToStep(3);
        QVERIFY(view->continueButton()->isEnabled());
    }

    // Without an input device the step cannot be passed; plugging one in enables Continue at
    // once, and unplugging it takes the way forward away again.
    void theMicrophoneStepFollowsInputDevices()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        auto view = fixture.makeView();
        view->show();
        view->goToStep(1);
        auto *step = qobject_cast<MicrophoneStep *>(view->currentStepView());
        QVERIFY(!view->continueButton()->isEnabled());
        QVERIFY(step->grantButton()->isVisible());

        // changeAuthorization reports a device change to the watcher. Continue, the badge and the
        // grant button update at once without a settle, and the view stays on step 1.
        fixture.microphone->changeAuthorization(true);
        QVERIFY(view->continueButton()->isEnabled());
        QVERIFY(step->badge()->isVisible());
        QVERIFY(!step->grantButton()->isVisible());
        QCOMPARE(view->currentStep(), 1);

        fixture.microphone->changeAuthorization(false);
        QVERIFY(!view->continueButton()->isEnabled());
        QVERIFY(step->grantButton()->isVisible());

        // Grant looks again at once: a device that arrived unannounced is found.
        fixture.microphone->authorized = true;
        fixture.microphone->requestAnswer = true;
        QTest::mouseClick(step->grantButton(), Qt::LeftButton);
        ManualClock::settle();
        QVERIFY(view->continueButton()->isEnabled());
        // The two changeAuthorization calls count as no request; only the click adds one.
        QCOMPARE(fixture.microphone->requests, 1);

        // Devices are watched only while the step is on screen.
        QVERIFY(fixture.microphone->isWatched());
        // Leaving the step stops the device watch, coming back restarts it, and closing the window
        // stops it again.
        view->goToStep(2);
        QVERIFY(!fixture.microphone->isWatched());
        view->goToStep(1);
        QVERIFY(fixture.microphone->isWatched());
        view->close();
        QVERIFY(!fixture.microphone->isWatched());
    }

    // After going back from 3 to 2, the indicator colours capsules by their position relative to
    // the current step. The current capsule uses the accent, earlier capsules use the accent at
    // alpha qRound(0.35 × 255) = 89, and later capsules use the window text colour at qRound(0.1 ×
    // 255) = 26.
    void goingBackMovesTheIndicatorAndSlidesFromTheLeadingEdge()
    {
        OnboardingFixture fixture;
        auto view = fixture.makeView();
        view->show();
        view->goToStep(3);
        QVERIFY(view->slideForward());
        view->goBack();
        QCOMPARE(view->currentStep(), 2);
        QVERIFY(!view->slideForward());
        const QColor accent = OnboardingView::accent();
        QCOMPARE(view->progressCapsuleColor(2), accent);
        QCOMPARE(view->progressCapsuleColor(1).rgb(), accent.rgb());
        QCOMPARE(view->progressCapsuleColor(1).alpha(), qRound(0.35 * 255));
        QCOMPARE(view->progressCapsuleColor(0).alpha(), qRound(0.35 * 255));
        QCOMPARE(view->progressCapsuleColor(3).alpha(), qRound(0.1 * 255));
        QCOMPARE(view->progressCapsuleColor(3).rgb(), view->palette().color(QPalette::WindowText).rgb());
        for (int i = 0; i < OnboardingView::totalSteps; ++i)
            QCOMPARE(view->indicator()->capsuleWidth(i), i == 2 ? 28.0 : 8.0);
        // Eight capsules: seven at width 8, one at 28, and seven gaps of 5 between them. That
        // gives 56 + 28 + 35 = 119 wide and 4 high.
        QCOMPARE(view->indicator()->size(), QSize(7 * 8 + 28 + 7 * 5, 4));
    }

    // Motion is switched on only for the two goForward calls, so each call starts a slide. The
    // state is then read while the slides are still unfinished.
    void stepsChangeAtOnceWhileTheSlideRuns()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        auto view = fixture.makeView();
        WizardMotion::setEnabled(true);
        view->show();
        view->goForward();
        view->goForward();
        WizardMotion::setEnabled(false);
        // The index and the step view follow the click at once; the slide only draws.
        QCOMPARE(view->currentStep(), 2);
        QCOMPARE(view->currentStepView()->objectName(), QStringLiteral("accessibilityStep"));
        // The welcome and microphone step views are already destroyed, not merely hidden behind
        // the slide.
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("welcomeStep")).size(), 0);
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("microphoneStep")).size(), 0);
    }

    // A back and a forward are issued while the first slide is still running. The test then checks
    // that the view ends on step 1, filling the step area.
    void theSlideEndsWithTheStepInPlace()
    {
        OnboardingFixture fixture;
        auto view = fixture.makeView();
        WizardMotion::setEnabled(true);
        view->show();
        view->goForward();
        QWidget *step = view->currentStepView();
        QWidget *area = step->parentWidget();
        // While it slides, the real step waits outside the area and takes no clicks.
        QVERIFY(!area->rect().contains(step->geometry()));
        view->goBack();
        view->goForward();
        WizardMotion::setEnabled(false);
        step = view->currentStepView();
        // Animations run on Qt's own timer; the slide lasts 0.22 s.
        QTRY_COMPARE_WITH_TIMEOUT(step->geometry(), area->rect(), 2000);
        QVERIFY(step->isVisible());
        QCOMPARE(view->currentStep(), 1);
    }

    // An index past the last step still yields a step view, but that view is an unnamed widget
    // with no children.
    void anIndexOutsideTheStepsShowsNothing()
    {
        OnboardingFixture fixture;
        auto view = fixture.makeView();
        view->show();
        view->goToStep(9);
        QVERIFY(view->currentStepView());
        QVERIFY(view->currentStepView()->objectName().isEmpty());
        QVERIFY(view->currentStepView()->children().isEmpty());
    }

    // The held hub keeps the load pending, so isModelLoading can be observed. Making the view
    // sends no request; showing it sends one, for the small model.
    void firstShowStartsTheQuietLoadOfTheSmallModel()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        auto view = fixture.makeView();
        QCOMPARE(fixture.hub->requests().size(), 0);
        view->show();
        QVERIFY(fixture.state.isModelLoading());
        QCOMPARE(fixture.hub->requests().size(), 1);
        QCOMPARE(fixture.engine().currentModelSize(), WhisperModelSize::small);
        // Shown again (restored): no second load.
        view->hide();
        fixture.hub->release();
        ManualClock::settle();
        view->show();
        QCOMPARE(fixture.hub->requests().size(), 1);
    }

    // Two cases with no new request. In the first, the engine arrives only after the first show.
    // In the second, a base-model load started through the state is already pending when the view
    // is shown.
    void noLoadWithoutEngineOrWhileOneRuns()
    {
        {
            OnboardingFixture fixture;
            auto view = fixture.makeView();
            view->show();
            fixture.installEngine();
            QCOMPARE(fixture.hub->requests().size(), 0);
            QVERIFY(!fixture.state.isModelLoading());
        }
        {
            OnboardingFixture fixture;
            fixture.installServices();
            fixture.hub->hold();
            // The coroutine awaits loadModel for the base model. Its single hub request is counted
            // before the view exists.
            TaskHandle::start([&fixture](CancellationToken) -> QCoro::Task<> {
                co_await fixture.state.loadModel(WhisperModelSize::base, false);
            });
            QCOMPARE(fixture.hub->requests().size(), 1);
            auto view = fixture.makeView();
            view->show();
            QCOMPARE(fixture.hub->requests().size(), 1);
            // Releasing and settling lets the pending task end inside the block, before this
            // fixture is destroyed.
            fixture.hub->release();
            ManualClock::settle();
        }
    }

    // The view is destroyed while its load is held. Releasing the hub afterwards must still bring
    // the engine to ready and record "small" in downloadedModels.
    void theLoadOutlivesTheWindow()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        auto view = fixture.makeView();
        view->show();
        view.reset();
        fixture.hub->release();
        ManualClock::settle();
        fixture.clock.advance(10s);
        // The model file is checked on a worker thread: wait for the load to end.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.engine().isReady(), 20000);
        QVERIFY(!fixture.state.isModelLoading());
        QCOMPARE(SettingsStore::stringList(QStringLiteral("downloadedModels")), QStringList {QStringLiteral("small")});
    }

    // Finish works while the load is still held: it writes hasCompletedOnboarding, hides the
    // window and leaves the load running.
    void finishStoresTheFlagAndCloses()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        auto view = fixture.makeView();
        view->show();
        view->goToStep(7);
        // Still loading: the finish button works, in the accent.
        QCOMPARE(view->finishButton()->property("tint").value<QColor>(), OnboardingView::accent());
        QVERIFY(!SettingsStore::contains(QStringLiteral("hasCompletedOnboarding")));
        QTest::mouseClick(view->finishButton(), Qt::LeftButton);
        QVERIFY(SettingsStore::boolValue(QStringLiteral("hasCompletedOnboarding")));
        QVERIFY(!view->isVisible());
        // Nothing else: the load goes on.
        QVERIFY(fixture.state.isModelLoading());
        // Finishing writes no selectedLanguage key.
        QVERIFY(!SettingsStore::contains(QStringLiteral("selectedLanguage")));
        fixture.hub->release();
        ManualClock::settle();
    }

    // The engine is installed after the view is shown. The finish tint then follows isReady in
    // both directions: green (52, 199, 89) when ready, the accent otherwise.
    void finishTurnsGreenWhenTheEngineIsReady()
    {
        OnboardingFixture fixture;
        auto view = fixture.makeView();
        view->show();
        view->goToStep(7);
        fixture.installEngine();
        QCOMPARE(view->finishButton()->property("tint").value<QColor>(), OnboardingView::accent());
        fixture.engine().setIsReady(true);
        QCOMPARE(view->finishButton()->property("tint").value<QColor>(), QColor(52, 199, 89));
        fixture.engine().setIsReady(false);
        QCOMPARE(view->finishButton()->property("tint").value<QColor>(), OnboardingView::accent());
    }

    // Closing on step 4 leaves no completion flag. A view made afterwards opens on step 0, slides
    // forward, and has the size 520×540.
    void closingWithoutFinishingWritesNothing()
    {
        OnboardingFixture fixture;
        auto view = fixture.makeView();
        view->show();
        view->goToStep(4);
        view->close();
        QVERIFY(!SettingsStore::contains(QStringLiteral("hasCompletedOnboarding")));
        // A new window starts over.
        auto next = fixture.makeView();
        QCOMPARE(next->currentStep(), 0);
        QVERIFY(next->slideForward());
        QCOMPARE(next->size(), QSize(520, 540));
    }
};

QUILLVANE_TEST_MAIN(TestOnboardingView)
#include "test_onboarding_view.moc"
