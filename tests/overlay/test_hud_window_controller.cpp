/*
 * Exercises HUDWindowController with fake taskbar, audio-input and window-system objects, and with
 * a ManualClock installed through ScopedClock so that fade timing advances only when a test calls
 * advance. The tests cover which screen the overlay picks and how showHUD and hideHUD create,
 * place, fade and reuse a single HUDPanel. They also check that content is rebuilt on each show
 * and follows AppState changes, that the listening buttons reach the controller's signals, and
 * that copy puts plain text on the clipboard. The last test covers a controller that outlives its
 * AppState.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "overlay/HUDCapsuleButton.h"
#include "overlay/HUDDoneContent.h"
#include "overlay/HUDListeningContent.h"
#include "overlay/HUDPanel.h"
#include "overlay/HUDSymbolButton.h"
#include "overlay/HUDView.h"
#include "overlay/HUDWindowController.h"
#include "overlay/OverlayScreen.h"
#include "overlay/PanelFade.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/windowsystem/FakeWindowSystem.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>

using namespace std::chrono_literals;

// Lets std::optional<QRect> serve as a QTest data column, so the screen test can fetch it with
// QFETCH, including the empty row for no active window.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// Members initialise in declaration order: the fakes exist before AppState takes references to
// them, and AppState exists before the controller takes its pointer. Reordering the members would
// hand out objects that are not yet built.
struct Fixture
{
    FakeTaskbarPresence taskbar;
    FakeAudioInputList audioInputs;
    AppState appState {taskbar, audioInputs};
    HUDWindowController controller {&appState};

    // Null until the first showHUD has created content, so tests call it only after a show.
    HUDView *view() const { return controller.content() ? controller.content()->view() : nullptr; }
    // Expected top-left corner of the 360 × 100 panel, centred horizontally and lifted 40 above
    // the bottom of the primary screen's available area. For a 1920 × 1040 area at the origin,
    // this gives x = 960 − 180 = 780 and y = 1040 − 40 − 100 = 900.
    QPoint bottomCentre() const
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        return {available.x() + available.width() / 2 - 180, available.y() + available.height() - 40 - 100};
    }
};

} // namespace

class TestHUDWindowController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the active window's rectangle and the index of the screen expected to hold
    // it, with −1 meaning no screen.
    void overlayScreenHoldsMostOfTheActiveWindow_data()
    {
        QTest::addColumn<std::optional<QRect>>("window");
        QTest::addColumn<int>("screen");
        QTest::newRow("wholly on the second") << std::optional<QRect>(QRect(2000, 100, 800, 600)) << 1;
        // Spans x 1500 to 2100, so 420 points lie on the first screen against 180 on the second,
        // and the first wins.
        QTest::newRow("mostly on the first") << std::optional<QRect>(QRect(1500, 100, 600, 400)) << 0;
        // Spans x 1800 to 2400, giving 120 points on the first screen against 480 on the second.
        QTest::newRow("mostly on the second") << std::optional<QRect>(QRect(1800, 100, 600, 400)) << 1;
        // Lies at y 1050 to 1080, below the 1024-high second screen and right of the first, so no
        // screen holds any of it.
        QTest::newRow("below the smaller second") << std::optional<QRect>(QRect(2000, 1050, 300, 30)) << -1;
        QTest::newRow("off every screen") << std::optional<QRect>(QRect(-900, 0, 400, 300)) << -1;
        // A zero-size rectangle has no area to compare, so no screen is chosen, even though its
        // corner lies on the second screen.
        QTest::newRow("empty") << std::optional<QRect>(QRect(2000, 100, 0, 0)) << -1;
        QTest::newRow("no active window") << std::optional<QRect>() << -1;
    }

    void overlayScreenHoldsMostOfTheActiveWindow()
    {
        QFETCH(std::optional<QRect>, window);
        QFETCH(int, screen);
        // A 1920 × 1080 monitor with a 1280 × 1024 one to its right.
        const QList<QRect> screens {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(OverlayScreen::screenHoldingWindow(screens, window), screen);
    }

    // With no active geometry in the fake window system, the screen under the pointer is chosen,
    // or the primary screen when the pointer is over no screen. Once an active window exists, its
    // screen wins.
    void overlayGoesToThePointersScreenWithoutAnActiveWindow()
    {
        auto windowSystem = std::make_shared<FakeWindowSystem>();
        QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos());
        QCOMPARE(
            OverlayScreen::current(windowSystem.get()), underPointer ? underPointer : QGuiApplication::primaryScreen());
        // Inset by 10 on every side, so the window lies wholly on the primary screen whatever the
        // pointer does.
        windowSystem->activeGeometry = QGuiApplication::primaryScreen()->geometry().adjusted(10, 10, -10, -10);
        QCOMPARE(OverlayScreen::current(windowSystem.get()), QGuiApplication::primaryScreen());
    }

    void showFadesInAtTheBottomCentre()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fixture fixture;
        QVERIFY(!fixture.controller.panel());
        // A hide before any show must neither crash nor create a panel.
        fixture.controller.hideHUD(); // nothing to hide yet
        QVERIFY(!fixture.controller.panel());

        fixture.controller.showHUD();
        HUDPanel *panel = fixture.controller.panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->size(), QSize(360, 100));
        QCOMPARE(panel->pos(), fixture.bottomCentre());
        // The panel appears fully transparent and the fade brings it up; the window flags and
        // attributes checked below keep it on top and free of focus.
        QCOMPARE(panel->windowOpacity(), 0.0);
        const Qt::WindowFlags flags = panel->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(panel->testAttribute(Qt::WA_AlwaysShowToolTips));

        // The fade-in lasts 300 ms in total: half of it here, the rest after the second advance.
        clock.advance(150ms);
        // Ease-out: past the halfway opacity at half the time.
        const qreal halfway = panel->fade().currentOpacity();
        QVERIFY2(halfway > 0.5 && halfway < 1, qPrintable(QString::number(halfway)));
        clock.advance(150ms);
        QCOMPARE(panel->fade().currentOpacity(), 1.0);
        QCOMPARE(panel->windowOpacity(), 1.0);
        // Once the fade completes, no fade is running.
        QCOMPARE(panel->fade().phase(), PanelFade::Phase::idle);
    }

    void hideFadesOutBeforeTakingThePanelAway()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fixture fixture;
        fixture.controller.showHUD();
        // Let the 300 ms fade-in finish, so that the hide starts from full opacity.
        clock.advance(300ms);
        HUDPanel *panel = fixture.controller.panel();

        // The fade-out lasts 200 ms: after 100 + 99 ms the panel is still visible, and the final 1
        // ms hides it.
        fixture.controller.hideHUD();
        clock.advance(100ms);
        const qreal halfway = panel->fade().currentOpacity();
        // Ease-in: still above the halfway opacity at half the time.
        QVERIFY2(halfway > 0.5 && halfway < 1, qPrintable(QString::number(halfway)));
        clock.advance(99ms);
        QVERIFY(panel->isVisible());
        clock.advance(1ms);
        QVERIFY(!panel->isVisible());
        QCOMPARE(panel->windowOpacity(), 0.0);
        // The same panel serves the next show.
        fixture.controller.showHUD();
        QCOMPARE(fixture.controller.panel(), panel);
        QVERIFY(panel->isVisible());
    }

    // A show issued 150 ms into a 200 ms fade-out must restart from transparent and keep the panel
    // up instead of letting the hide land.
    void showDuringFadeOutCancelsThePendingHide()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fixture fixture;
        fixture.controller.showHUD();
        clock.advance(300ms);
        fixture.controller.hideHUD();
        clock.advance(150ms);
        fixture.controller.showHUD();
        QCOMPARE(fixture.controller.panel()->windowOpacity(), 0.0);
        clock.advance(1s);
        QVERIFY(fixture.controller.panel()->isVisible());
        QCOMPARE(fixture.controller.panel()->windowOpacity(), 1.0);
        // No timer is left pending, so the cancelled hide did not leave a stray timer that could
        // hide the panel later.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A second show 200 ms into the fade-in resets opacity to 0 and starts a new 300 ms fade. The
    // panel is below full 200 ms after the restart and reaches full 300 ms after it.
    void showDuringFadeInRestartsFromTransparent()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fixture fixture;
        fixture.controller.showHUD();
        clock.advance(200ms);
        fixture.controller.showHUD();
        QCOMPARE(fixture.controller.panel()->fade().currentOpacity(), 0.0);
        clock.advance(200ms);
        QVERIFY(fixture.controller.panel()->fade().currentOpacity() < 1);
        clock.advance(100ms);
        QCOMPARE(fixture.controller.panel()->fade().currentOpacity(), 1.0);
    }

    void everyShowStartsWithFreshContent()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fixture fixture;
        fixture.appState.setIsRecording(true);
        fixture.controller.showHUD();
        HUDView *first = fixture.view();
        QCOMPARE(first->shownContent(), HUDView::Content::listening);
        fixture.appState.setLiveTranscriptionNewText(QStringLiteral("hello there"));
        // The highlight word is the first space-separated word of the live text.
        QCOMPARE(first->currentHighlightWord(), QStringLiteral("hello"));

        // Showing again replaces the view, so no highlight carries over from the previous
        // recording's content.
        fixture.controller.showHUD();
        HUDView *second = fixture.view();
        QVERIFY(second != first);
        QCOMPARE(second->currentHighlightWord(), std::nullopt);
        // The old content goes away with the next turn of the event loop.
        QPointer<HUDView> old(first);
        // Flushes pending deferred deletions; the QPointer turning null proves the old view was
        // deleted rather than kept alive alongside the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);

        // A finished result gets fresh content as well.
        fixture.appState.setLastTranscribedText(QStringLiteral("hello there"));
        fixture.appState.setIsDoneShowingResult(true);
        // refreshContent also builds a new view once AppState reports a finished result, instead
        // of updating the old one in place.
        fixture.controller.refreshContent();
        QVERIFY(fixture.view() != second);
        QCOMPARE(fixture.view()->shownContent(), HUDView::Content::done);
    }

    // No clock is installed: only content switching is checked here, not fades.
    void contentFollowsTheApplicationState()
    {
        Fixture fixture;
        fixture.controller.showHUD();
        HUDView *view = fixture.view();
        // Neither recording nor transcribing, so no content kind is shown.
        QCOMPARE(view->shownContent(), HUDView::Content::none);
        fixture.appState.setHudOverlayStyle(HUDOverlayStyle::light);
        fixture.appState.setIsRecording(true);
        QCOMPARE(view->shownContent(), HUDView::Content::listening);
        QCOMPARE(view->inputs().overlayStyle, HUDOverlayStyle::light);
        fixture.appState.appendAmplitude(0.5f);
        QCOMPARE(view->inputs().amplitudeHistory.last(), 0.5f);
        const RunningApplication target {42, 7, QStringLiteral("mousepad"), QStringLiteral("Mousepad")};
        fixture.appState.setRecordingTargetApp(target);
        QCOMPARE(view->inputs().targetApp, std::optional<RunningApplication>(target));
        fixture.appState.setIsTranscribing(true);
        QCOMPARE(view->shownContent(), HUDView::Content::finalizing);
        // In the finalizing state, the accent colour is expected to be RGB 108, 99, 255.
        QCOMPARE(view->inputs().accent, QColor(108, 99, 255));
    }

    // Without a provider, the cancel tooltip names Esc.
    void cancelLabelComesFromTheProviderAtEachRebuild()
    {
        Fixture fixture;
        fixture.appState.setIsRecording(true);
        fixture.controller.showHUD();
        QCOMPARE(fixture.view()->listeningContent()->cancelButton()->toolTip(), QStringLiteral("Cancel (Esc)"));

        QString label = QStringLiteral("Ctrl+Alt+X");
        // The lambda captures label by reference, so each call returns whatever the string holds
        // at that moment.
        fixture.controller.setCancelShortcutLabelProvider([&label] { return label; });
        fixture.controller.showHUD();
        QCOMPARE(fixture.view()->listeningContent()->cancelButton()->toolTip(), QStringLiteral("Cancel (Ctrl+Alt+X)"));
        // Not observed: a changed shortcut shows at the next rebuild.
        label = QStringLiteral("Shift+Q");
        // Reading the tooltip does not consult the provider; the old label stays until the content
        // is rebuilt.
        QCOMPARE(fixture.view()->listeningContent()->cancelButton()->toolTip(), QStringLiteral("Cancel (Ctrl+Alt+X)"));
        // Any AppState change, here a new amplitude, triggers the rebuild that asks the provider
        // again and picks up Shift+Q.
        fixture.appState.appendAmplitude(0.1f);
        QCOMPARE(fixture.view()->listeningContent()->cancelButton()->toolTip(), QStringLiteral("Cancel (Shift+Q)"));
    }

    void buttonsReachTheController()
    {
        Fixture fixture;
        fixture.appState.setIsRecording(true);
        fixture.controller.showHUD();
        // The spies are attached after showHUD, so they count only the clicks below.
        QSignalSpy stop(&fixture.controller, &HUDWindowController::stopRequested);
        QSignalSpy cancel(&fixture.controller, &HUDWindowController::cancelRequested);
        QSignalSpy reset(&fixture.controller, &HUDWindowController::resetRequested);
        HUDListeningContent *content = fixture.view()->listeningContent();
        // The click points are chosen to lie inside each button, and each click must produce
        // exactly one signal.
        QTest::mouseClick(content->stopButton(), Qt::LeftButton, {}, QPoint(15, 15));
        QTest::mouseClick(content->cancelButton(), Qt::LeftButton, {}, QPoint(15, 15));
        QTest::mouseClick(content->resetButton(), Qt::LeftButton, {}, QPoint(11, 11));
        QCOMPARE(stop.size(), 1);
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(reset.size(), 1);
    }

    void copyPutsTheFinalTextOnTheClipboard_data()
    {
        QTest::addColumn<QString>("text");
        // Markup must be copied literally as text, never as HTML; the empty row checks that an
        // empty result still replaces the previous clipboard text.
        QTest::newRow("text") << QStringLiteral("<b>Hello</b> world");
        QTest::newRow("empty") << QString();
    }

    void copyPutsTheFinalTextOnTheClipboard()
    {
        QFETCH(QString, text);
        Fixture fixture;
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        fixture.appState.setLastTranscribedText(text);
        fixture.appState.setIsDoneShowingResult(true);
        fixture.controller.showHUD();
        HUDCapsuleButton *copy = fixture.view()->doneContent()->copyButton();
        QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Only plain text is offered, so pasting elsewhere cannot render the markup.
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        // Nothing else changes.
        QVERIFY(fixture.appState.isDoneShowingResult());
        QCOMPARE(fixture.appState.lastTranscribedText(), text);
    }

    void draggedPanelReturnsToTheBottomCentreOnTheNextShow()
    {
        Fixture fixture;
        fixture.controller.showHUD();
        HUDPanel *panel = fixture.controller.panel();
        const QPoint start = panel->pos();
        // Press at (5, 50) and move to (65, 30): the drag offset is (60, −20), and the panel must
        // move by exactly that.
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 50));
        // Built by hand so that the move carries the left button in its held buttons, as a real
        // drag delivers it.
        QMouseEvent move(QEvent::MouseMove, QPointF(65, 30), panel->mapToGlobal(QPointF(65, 30)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(65, 30));
        QCOMPARE(panel->pos(), start + QPoint(60, -20));
        // The next show puts the panel back at the bottom centre, whatever the drag did.
        fixture.controller.showHUD();
        QCOMPARE(panel->pos(), fixture.bottomCentre());
    }

    // The controller keeps a raw AppState pointer that can outlive its object. After the reset,
    // refreshing, showing and copying must not touch the deleted state, and the test passes by not
    // crashing.
    void goneApplicationStateKeepsTheOldContent()
    {
        FakeTaskbarPresence taskbar;
        FakeAudioInputList audioInputs;
        auto appState = std::make_unique<AppState>(taskbar, audioInputs);
        HUDWindowController controller(appState.get());
        controller.showHUD();
        HUDContentWrapper *content = controller.content();
        appState.reset();
        controller.refreshContent();
        controller.showHUD();
        // With no AppState left, the content from before the reset is kept instead of being
        // rebuilt.
        QCOMPARE(controller.content(), content);
        controller.copyFinalText();
    }
};

QUILLVANE_TEST_MAIN(TestHUDWindowController)
#include "test_hud_window_controller.moc"
