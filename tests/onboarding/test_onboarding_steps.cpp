/*
 * Exercises each onboarding step alone and inside the full wizard view: layout and texts, and how
 * steps follow permissions, language, overlay, insertion method and login item. It also covers the
 * model download's progress, failure and retry, icon drawing, the slide between steps, and
 * contrast on light and dark desktops. Each test starts from resetFirstRun via init and builds an
 * OnboardingFixture. It then either mounts one step through Shown or builds the view and jumps
 * with goToStep. Time moves only through ManualClock::settle or the fixture's clock, except
 * animations, which are waited for with QTRY; shoot and save also write PNGs.
 */
#include "TestMain.h"

#include "DesktopLook.h"
#include "OnboardingFixture.h"

#include "app/shell/ErrorNotifier.h"
#include "onboarding/frame/StepArea.h"
#include "onboarding/steps/AccessibilityStep.h"
#include "onboarding/steps/FeatureTile.h"
#include "onboarding/steps/GrantedBadge.h"
#include "onboarding/steps/InjectionCard.h"
#include "onboarding/steps/InjectionStep.h"
#include "onboarding/steps/LangCard.h"
#include "onboarding/steps/LanguageStep.h"
#include "onboarding/steps/LoginItemToggle.h"
#include "onboarding/steps/LoginStep.h"
#include "onboarding/steps/MicrophoneStep.h"
#include "onboarding/steps/OverlayCard.h"
#include "onboarding/steps/OverlayStep.h"
#include "onboarding/steps/ReadyStep.h"
#include "onboarding/steps/SummaryPill.h"
#include "onboarding/steps/WelcomeStep.h"
#include "onboarding/widgets/IconTile.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardProgressBar.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/logging/Logger.h"
#include "platform/look/Look.h"
#include "platform/motion/TransitionEffect.h"
#include "services/permissions/RepeatingTimer.h"
#include "services/transcription/ModelFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

// A step shown on its own in a window of the wizard's width.
template<typename Step> struct Shown
{
    // Owns the step once the constructor reparents it, so destroying Shown deletes both.
    QWidget window;
    // Raw pointer, owned by window after the constructor has run.
    Step *step;

    // Forwards every argument to the step's constructor: Shown<MicrophoneStep>(state, accent, a,
    // b) builds MicrophoneStep(state, accent, a, b).
    template<typename... Args>
    explicit Shown(Args &&...args)
        : step(new Step(std::forward<Args>(args)...))
    {
        // Motion off before showing, so the step appears in its final state without waiting for
        // transitions.
        WizardMotion::setEnabled(false);
        step->setParent(&window);
        // The step then fills the window exactly; checks on wrapping and cut names depend on this
        // size.
        window.resize(520, 436);
        step->resize(window.size());
        // Showing is what brings the step on screen, when steps re-read permissions and start
        // work; tests hide and show shown.window to repeat that moment.
        window.show();
    }
};

// Rich-text labels contribute their accessible name instead of their text, so callers compare
// plain wording rather than markup such as <b> or <br>.
QStringList labelTexts(QWidget *widget)
{
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        // isVisibleTo rather than isVisible: a label counts when it would show along with widget,
        // even if widget's window is itself hidden.
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            texts << (label->textFormat() == Qt::RichText ? label->accessibleName() : label->text());
    }
    return texts;
}

} // namespace

class TestOnboardingSteps : public QObject
{
    Q_OBJECT

    static void save(QWidget &view, const QString &name)
    {
        // mkpath also succeeds when the folder exists, so each call may run it.
        QDir().mkpath(QStringLiteral(QUILLVANE_SCREENSHOT_DIR));
        const QString file = QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        // A QVERIFY in this helper returns from the helper only; the failure is still recorded
        // against the running test.
        QVERIFY(view.grab().save(file));
        qInfo("screenshot: %s", qPrintable(file));
    }

    // Saves the wizard once its current step has settled, after checking that it has: the picture
    // is the one the event loop leaves, and every shown part of the step lies inside the step.
    static void shoot(OnboardingView &view, const QString &name)
    {
        // Two settles with a grab between them. If the second settle changes the picture, some
        // timer or queued event was still pending, and the screenshot would not match what the
        // user sees.
        ManualClock::settle();
        const QImage first = view.grab().toImage();
        ManualClock::settle();
        QCOMPARE(view.grab().toImage(), first);
        QWidget *step = view.currentStepView();
        for (QWidget *part : step->findChildren<QWidget *>()) {
            // Widgets two levels under a scroll area, such as its scrolled content, may extend
            // past the step and are skipped. parentWidget() is never null here, since every part
            // lies under step.
            if (!part->isVisibleTo(step) || qobject_cast<QScrollArea *>(part->parentWidget()->parentWidget()))
                continue;
            // An empty rect (zero width or height) fails just like one that reaches outside the
            // step.
            const QRect placed(part->mapTo(step, QPoint(0, 0)), part->size());
            QVERIFY2(!placed.isEmpty() && step->rect().contains(placed),
                qPrintable(name + QLatin1Char(' ') + QString::fromLatin1(part->metaObject()->className())));
        }
        save(view, name);
    }

    // The colour a prominent button is filled with, read beside its title.
    static QRgb buttonFill(OnboardingView &view, QPushButton *button)
    {
        const QImage image = view.grab().toImage();
        // The grab is in device pixels, so the logical point 6 px in from the button's left edge
        // at half its height is scaled. On a 2× screen, (6, 15) of a 30-high button becomes (12,
        // 30).
        const QPoint inside = button->mapTo(&view, QPoint(6, button->height() / 2)) * image.devicePixelRatio();
        return image.pixelColor(inside).rgb();
    }

    // `part` sits in the horizontal middle of `step` at no less than its natural width.
    static void verifyCentred(QWidget *step, QWidget *part)
    {
        const QRect placed(part->mapTo(step, QPoint(0, 0)), part->size());
        // One pixel of slack, since an odd difference between the two widths cannot be split
        // evenly.
        QVERIFY(qAbs(placed.center().x() - step->rect().center().x()) <= 1);
        // Rules out centring that was reached by squeezing the part below its size hint.
        QVERIFY(placed.width() >= part->sizeHint().width());
    }

    // Whether `pixmap` has a pixel that is at least half opaque.
    static bool hasInk(const QPixmap &pixmap)
    {
        const QImage image = pixmap.toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha runs 0–255; the scan stops at the first pixel above 128, so an empty or
                // fully transparent pixmap gives false.
                if (image.pixelColor(x, y).alpha() > 128)
                    return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    // Runs before every test function and every data row, clearing stored settings and the model
    // folder.
    void init() { OnboardingFixture::resetFirstRun(); }

    void stepIconScalesWithItsSize_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("symbol");
        QTest::addColumn<qreal>("shadowRadius");
        QTest::addColumn<qreal>("shadowOffset");
        // Every row keeps the same ratios to the size: radius 0.22, symbol 0.42, shadow radius
        // 0.18 and shadow offset 0.08. For 64 that gives 14.08, 26.88, 11.52 and 5.12.
        QTest::newRow("64") << 64.0 << 14.08 << 26.88 << 11.52 << 5.12;
        QTest::newRow("72") << 72.0 << 15.84 << 30.24 << 12.96 << 5.76;
        QTest::newRow("58") << 58.0 << 12.76 << 24.36 << 10.44 << 4.64;
    }

    void stepIconScalesWithItsSize()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, symbol);
        QFETCH(qreal, shadowRadius);
        QFETCH(qreal, shadowOffset);
        StepIcon icon(QStringLiteral("globe"), OnboardingView::accent(), size);
        // The widget is square, at the integer part of the size.
        QCOMPARE(icon.size(), QSize(int(size), int(size)));
        // qFuzzyCompare is relative, so these hold within the rounding of the products, not bit
        // for bit.
        QVERIFY(qFuzzyCompare(icon.look().cornerRadius, radius));
        QVERIFY(qFuzzyCompare(icon.look().symbolPointSize, symbol));
        QVERIFY(qFuzzyCompare(icon.look().shadow->radius, shadowRadius));
        QVERIFY(qFuzzyCompare(icon.look().shadow->offsetY, shadowOffset));
        QVERIFY(qFuzzyCompare(icon.look().shadow->opacity, 0.38));

        // The tile: the colour at the top-leading corner, fainter at the bottom-trailing one,
        // a white symbol in the middle.
        icon.setGraphicsEffect(nullptr);
        // With the shadow effect removed, the grab holds only the tile and not the blur around it.
        const QImage image = icon.grab().toImage();
        // Samples at (0.3, 0.12) and (0.88, 0.88) of the size; for 64 that is pixel (19, 7) and
        // pixel (56, 56).
        const QColor topLeft = image.pixelColor(int(size * 0.3), int(size * 0.12));
        const QColor bottomRight = image.pixelColor(int(size * 0.88), int(size * 0.88));
        // Darker or more transparent both count as fainter, so the gradient may fade by colour or
        // by alpha.
        QVERIFY(topLeft.lightness() > bottomRight.lightness() || topLeft.alpha() > bottomRight.alpha());
        // The corner pixel lies outside the rounded corner and must be fully transparent.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        bool white = false;
        // Searches the middle band from 35% to 65% of each side; for 64 that is pixels 22 up to
        // 40. One pixel with lightness above 245 is enough.
        for (int y = int(size * 0.35); y < int(size * 0.65) && !white; ++y) {
            for (int x = int(size * 0.35); x < int(size * 0.65) && !white; ++x)
                white = image.pixelColor(x, y).lightness() > 245;
        }
        QVERIFY(white);
    }

    void welcomeStepShowsItsTexts()
    {
        // A distinctive red lets the header check below tell the passed accent from the default.
        Shown<WelcomeStep> shown(WizardStyle::rgb(0.9, 0.1, 0.1));
        const QList<FeatureTile *> tiles = shown.step->findChildren<FeatureTile *>();
        QCOMPARE(tiles.size(), 3);
        for (FeatureTile *tile : tiles)
            QCOMPARE(tile->width(), 100);
        // Three 100-wide tiles spanning 324 pixels leave 24 pixels of gaps between them. The +1 is
        // needed because QRect::right is inclusive.
        QCOMPARE(tiles.last()->geometry().right() - tiles.first()->geometry().left() + 1, 324);
        const QStringList texts = labelTexts(shown.step);
        QVERIFY(texts.contains(QStringLiteral("Welcome to Quillvane")));
        QVERIFY(texts.contains(QStringLiteral("100% Private")));
        QVERIFY(texts.contains(QStringLiteral("Blazing Fast")));
        QVERIFY(texts.contains(QStringLiteral("14 Languages")));
        QVERIFY(texts.contains(QStringLiteral("We'll set everything up in just a few steps.")));
        // The subtitle breaks after its first sentence.
        QVERIFY(texts.contains(
            QStringLiteral("Transcribe your voice locally with AI.\nFast, private, and works in any app.")));
        // The header takes the accent it is given.
        QCOMPARE(shown.step->findChild<StepIcon *>()->color(), WizardStyle::rgb(0.9, 0.1, 0.1));
    }

    void boldRunsAreConverted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Rows: ** pairs become <b>, the text is HTML-escaped before the markup is added, newlines
        // become <br>, and a lone ** with no closing partner stays literal.
        QTest::newRow("one run") << "1. Find **Quillvane** in the list"
                                 << "1. Find <b>Quillvane</b> in the list";
        QTest::newRow("full-width plus") << "click **\uFF0B** and"
                                         << "click <b>\uFF0B</b> and";
        QTest::newRow("escaped") << "a <i>b</i> & **c**"
                                 << "a &lt;i&gt;b&lt;/i&gt; &amp; <b>c</b>";
        QTest::newRow("line break") << "one.\ntwo."
                                    << "one.<br>two.";
        QTest::newRow("unpaired marker") << "5 ** 2"
                                         << "5 ** 2";
    }

    void boldRunsAreConverted()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(WizardStyle::boldMarkup(text), html);
    }

    void microphoneStepFollowsThePermission()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        // Trusted before the step exists, so the later accessibility check shows that the step
        // re-read both permissions when it came on screen.
        fixture.trust->trusted = true;
        // After the accent come the icon colour while access is missing, then the colour once it
        // is granted, as the icon checks below show.
        Shown<MicrophoneStep> shown(fixture.state, OnboardingView::accent(), WizardStyle::rgb(0.28, 0.42, 0.68),
            WizardStyle::rgb(0.22, 0.55, 0.35));
        MicrophoneStep *step = shown.step;
        QVERIFY(!step->isMicrophoneGranted());
        QVERIFY(step->grantButton()->isVisible());
        QVERIFY(!step->badge()->isVisible());
        QCOMPARE(step->icon()->symbol(), QStringLiteral("mic.slash.fill"));
        QCOMPARE(step->icon()->color(), WizardStyle::rgb(0.28, 0.42, 0.68));
        QVERIFY(labelTexts(step).contains(QStringLiteral("Access is granted as soon as a microphone is connected.")));
        // Coming on screen re-read the accessibility flag too.
        QVERIFY(fixture.permissions().hasAccessibilityPermission());

        // Declined: the step stays as it was.
        QTest::mouseClick(step->grantButton(), Qt::LeftButton);
        // The fake's default answer declines. Settling delivers it, and the button stays for
        // another try.
        ManualClock::settle();
        QCOMPARE(fixture.microphone->requests, 1);
        QVERIFY(step->grantButton()->isVisible());

        // Allowed while the request is open: the badge replaces the button when it answers.
        fixture.microphone->requestAnswer = true;
        // With a one-second delay, the answer is still pending right after the click. The button
        // stays until the manual clock passes that second.
        fixture.microphone->requestDelay = 1s;
        QTest::mouseClick(step->grantButton(), Qt::LeftButton);
        QVERIFY(step->grantButton()->isVisible());
        fixture.clock.advance(1s);
        QVERIFY(step->isMicrophoneGranted());
        QVERIFY(!step->grantButton()->isVisible());
        QVERIFY(step->badge()->isVisible());
        QCOMPARE(step->badge()->text(), QStringLiteral("Microphone access granted"));
        QCOMPARE(step->icon()->symbol(), QStringLiteral("mic.fill"));
        QCOMPARE(step->icon()->color(), WizardStyle::rgb(0.22, 0.55, 0.35));
    }

    void microphoneStepAlreadyAuthorized()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        // Already authorized when shown: the badge appears directly, and no request is ever made.
        fixture.microphone->authorized = true;
        Shown<MicrophoneStep> shown(fixture.state, OnboardingView::accent(), Qt::blue, Qt::green);
        QVERIFY(shown.step->badge()->isVisible());
        QVERIFY(!shown.step->grantButton()->isVisible());
        QCOMPARE(fixture.microphone->requests, 0);
    }

    void permissionStepsWithoutAManager()
    {
        // No installPermissions: the state holds no manager, so clicks on either step must do
        // nothing rather than fail.
        OnboardingFixture fixture;
        Shown<MicrophoneStep> microphone(fixture.state, OnboardingView::accent(), Qt::blue, Qt::green);
        QVERIFY(microphone.step->grantButton()->isVisible());
        QTest::mouseClick(microphone.step->grantButton(), Qt::LeftButton);
        ManualClock::settle();
        Shown<AccessibilityStep> accessibility(fixture.state, OnboardingView::accent(), Qt::blue, Qt::green);
        QVERIFY(accessibility.step->settingsButton()->isVisible());
        QTest::mouseClick(accessibility.step->settingsButton(), Qt::LeftButton);
        // Without a manager, the settings button reaches no desktop-settings call.
        QVERIFY(fixture.desktopSettings->calls.isEmpty());
        // A manager handed over later is followed.
        fixture.microphone->authorized = true;
        // Installing a manager after the steps exist updates them, so steps watch the state for a
        // new manager rather than reading it once.
        fixture.installPermissions();
        QVERIFY(microphone.step->badge()->isVisible());
    }

    void accessibilityStepPollsUntilGranted()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        int granted = 0;
        // Counts grant callbacks, so the test can see that exactly one arrives even though the
        // poll keeps ticking.
        fixture.permissions().setOnAccessibilityGranted([&granted] { ++granted; });
        Shown<AccessibilityStep> shown(fixture.state, OnboardingView::accent(), WizardStyle::rgb(0.60, 0.38, 0.22),
            WizardStyle::rgb(0.22, 0.55, 0.35));
        AccessibilityStep *step = shown.step;
        QVERIFY(step->settingsButton()->isVisible());
        QVERIFY(step->findChild<QWidget *>(QStringLiteral("howToBox"))->isVisible());
        QVERIFY(!step->badge()->isVisible());
        // QPointer goes null if the timer is deleted, so later checks accept an old timer that is
        // either deleted or stopped.
        QPointer<RepeatingTimer> poll = fixture.permissions().accessibilityPollTimer();
        QVERIFY(poll);

        // The button opens the settings and restarts the poll: still only one runs.
        QTest::mouseClick(step->settingsButton(), Qt::LeftButton);
        QCOMPARE(fixture.desktopSettings->calls, QStringList {QStringLiteral("accessibility")});
        QVERIFY(fixture.permissions().accessibilityPollTimer());
        QVERIFY(fixture.permissions().accessibilityPollTimer() != poll);
        // The old timer is gone or no longer valid; either way, only the new one runs.
        QVERIFY(!poll || !poll->isValid());

        // Two seconds without trust: the poll runs and still shows no badge. Two more seconds
        // after trust flips bring the badge, the granted colour and the single callback, and the
        // manager drops its timer.
        fixture.clock.advance(2s);
        QVERIFY(!step->badge()->isVisible());
        fixture.trust->trusted = true;
        fixture.clock.advance(2s);
        QVERIFY(step->badge()->isVisible());
        QVERIFY(!step->settingsButton()->isVisible());
        QCOMPARE(step->badge()->text(), QStringLiteral("Accessibility access granted"));
        QCOMPARE(step->icon()->color(), WizardStyle::rgb(0.22, 0.55, 0.35));
        QCOMPARE(granted, 1);
        QVERIFY(!fixture.permissions().accessibilityPollTimer());
    }

    // Where the desktop has no settings tool, the button says so and what to do instead.
    void accessibilityButtonWithoutASettingsToolSaysSo()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        // Both tools fail to open, so the step tries the accessibility page, then the general
        // settings, then explains.
        fixture.desktopSettings->accessibilityOpens = false;
        fixture.desktopSettings->settingsOpens = false;
        Shown<AccessibilityStep> shown(fixture.state, OnboardingView::accent(), Qt::blue, Qt::green);
        QTest::mouseClick(shown.step->settingsButton(), Qt::LeftButton);
        QCOMPARE(fixture.desktopSettings->calls, (QStringList {"accessibility", "settings"}));
        // Found by object name in the step's window; QTRY allows for the box being shown from the
        // event loop rather than at once.
        auto *message = shown.step->window()->findChild<QMessageBox *>(QStringLiteral("nothingOpenedMessage"));
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QVERIFY(message->informativeText().contains(QStringLiteral("X11 (Xorg)")));
        // Closing keeps the box from staying open into later tests.
        message->close();
    }

    void accessibilityStepAlreadyTrustedStartsNoPoll()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        fixture.trust->trusted = true;
        fixture.microphone->authorized = true;
        // Trusted from the start: the badge shows and no poll timer is made.
        Shown<AccessibilityStep> shown(fixture.state, OnboardingView::accent(), Qt::blue, Qt::green);
        QVERIFY(shown.step->badge()->isVisible());
        QVERIFY(!fixture.permissions().accessibilityPollTimer());
        // Coming on screen re-read the microphone too.
        QVERIFY(fixture.permissions().hasMicrophonePermission());
    }

    void returningToTheAccessibilityStepRestartsOnePoll()
    {
        OnboardingFixture fixture;
        fixture.installPermissions();
        fixture.microphone->authorized = true;
        auto view = fixture.makeView();
        view->show();
        // Step 2 is the accessibility step, which starts the first poll as it comes on screen.
        view->goToStep(2);
        QPointer<RepeatingTimer> first = fixture.permissions().accessibilityPollTimer();
        QVERIFY(first);
        view->goBack();
        // Leaving the step does not stop the poll.
        QVERIFY(first && first->isValid());
        // Coming back replaces the running poll with a fresh one.
        view->goForward();
        QVERIFY(fixture.permissions().accessibilityPollTimer());
        QVERIFY(fixture.permissions().accessibilityPollTimer() != first);
        QVERIFY(!first || !first->isValid());
        // Counts the manager's RepeatingTimer children, minus the old one if it still exists, to
        // prove exactly one poll remains.
        QCOMPARE(fixture.permissions().findChildren<RepeatingTimer *>().size() - (first ? 1 : 0), 1);
        QVERIFY(labelTexts(view->currentStepView()).contains(QStringLiteral("2. Log in and start Quillvane again")));
    }

    void languageStepSelectsAndStores()
    {
        OnboardingFixture fixture;
        Shown<LanguageStep> shown(fixture.state, OnboardingView::accent());
        LanguageStep *step = shown.step;
        QCOMPARE(step->cards().size(), 14);
        for (int i = 0; i < 14; ++i)
            QCOMPARE(step->cards().at(i)->language(), allCases<Language>().at(i));
        // The grid must not scroll, so every card has to fit in view, which the loop further down
        // checks.
        QCOMPARE(step->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // As many columns as fit, each at least 105 wide and as wide as every name needs bold.
        const QList<LangCard *> &cards = step->cards();
        const int columns = step->columnCount();
        QVERIFY(columns >= 3 && columns <= 4);
        int widest = LanguageStep::minimumColumnWidth;
        for (LangCard *card : cards) {
            widest = std::max(widest, card->wholeNameWidth());
            QVERIFY(card->width() >= std::max(LanguageStep::minimumColumnWidth, card->wholeNameWidth()));
        }
        const int room = step->scrollArea()->widget()->layout()->contentsRect().width();
        // Proves the column count is the largest that fits: one more column at the widest card,
        // plus its spacing, would exceed the room. With 3 columns the check is 4 × widest + 3 ×
        // spacing > room.
        QVERIFY((columns + 1) * widest + columns * LanguageStep::columnSpacing > room);
        // Row by row: english starts the first row, the next row starts below it.
        QCOMPARE(cards.at(columns - 1)->y(), cards.first()->y());
        QVERIFY(cards.at(columns)->y() > cards.first()->y());
        QCOMPARE(cards.at(columns)->x(), cards.first()->x());
        // Fewer columns for the names add their rows to the height limit: every card shows whole,
        // none is cut at the grid's lower edge.
        for (LangCard *card : cards) {
            // Each card's rect in viewport coordinates must lie inside the viewport, so none is
            // clipped at the bottom.
            const QRect placed(card->mapTo(step->scrollArea()->viewport(), QPoint(0, 0)), card->size());
            QVERIFY2(step->scrollArea()->viewport()->rect().contains(placed), qPrintable(card->text()));
        }
        // A first run selects english.
        for (LangCard *card : step->cards())
            QCOMPARE(card->isSelected(), card->language() == Language::english);

        QSignalSpy changed(&fixture.state, &AppState::selectedLanguageChanged);
        QTest::mouseClick(step->card(Language::german), Qt::LeftButton);
        QCOMPARE(fixture.state.selectedLanguage(), Language::german);
        // Selecting writes the language's lower-case name to the settings store at once.
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedLanguage")), QStringLiteral("german"));
        QVERIFY(step->card(Language::german)->isSelected());
        QVERIFY(!step->card(Language::english)->isSelected());
        QCOMPARE(changed.size(), 1);

        // The selected card again: nothing changes, the key is written again.
        SettingsStore::remove(QStringLiteral("selectedLanguage"));
        QTest::mouseClick(step->card(Language::german), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedLanguage")), QStringLiteral("german"));

        // A language chosen elsewhere shows here.
        fixture.state.setSelectedLanguage(Language::japanese);
        QVERIFY(step->card(Language::japanese)->isSelected());
        QVERIFY(!step->card(Language::german)->isSelected());
    }

    void longLanguageNamesAreCutOnOneLine()
    {
        LangCard card(Language::portuguese, false, OnboardingView::accent());
        // At 105 wide and not selected, the whole Portuguese name fits.
        card.resize(105, card.sizeHint().height());
        QCOMPARE(card.shownName(), displayName(Language::portuguese));
        // Selected, the check mark keeps its place at the trailing edge and the name gives way.
        card.setSelected(true);
        // Narrowed to 70 with the check mark shown, the name is shortened and ends in an ellipsis
        // (U+2026).
        card.resize(70, card.sizeHint().height());
        QVERIFY(card.shownName().endsWith(QChar(0x2026)));
        QVERIFY(card.shownName().size() < displayName(Language::portuguese).size());
    }

    // In the wizard's window, each card when chosen has room for its whole name in bold beside
    // its flag and the check mark.
    void chosenLanguageCardsShowTheirWholeName()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        // hold keeps the model hub from answering, so no load completes while the wizard is open.
        fixture.hub->hold();
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Step 3 is the language step in the full view.
        view->goToStep(3);
        auto *step = qobject_cast<LanguageStep *>(view->currentStepView());
        QVERIFY(step);
        // The bold caption font that a chosen card uses measures the width each name needs.
        const QFontMetricsF bold(WizardStyle::font(Look::TextSize::caption, QFont::DemiBold));
        QStringList cut;
        for (const Language language : allCases<Language>()) {
            // Choosing each language in turn selects its card, and the check mark then takes room
            // from the name.
            fixture.state.setSelectedLanguage(language);
            ManualClock::settle();
            LangCard *card = step->card(language);
            QVERIFY(card->isSelected());
            const QString name = displayName(language);
            const QRectF room = card->nameRect();
            const QRectF check = card->checkmarkRect();
            // Any of five faults lists the name: too little width, a shortened name, the name or
            // check rect leaving the card, or the two overlapping. Every language is checked
            // before the verdict, so one run reports every cut name.
            if (bold.horizontalAdvance(name) > room.width() || card->shownName() != name
                || !QRectF(card->rect()).contains(room) || !QRectF(card->rect()).contains(check)
                || room.intersects(check))
                cut << QStringLiteral("%1 needs %2 px, has %3 (shown \"%4\")")
                           .arg(name)
                           .arg(bold.horizontalAdvance(name), 0, 'f', 1)
                           .arg(room.width(), 0, 'f', 1)
                           .arg(card->shownName());
        }
        // Portuguese, a long name, is chosen again so the screenshot shows it beside its check
        // mark.
        fixture.state.setSelectedLanguage(Language::portuguese);
        shoot(*view, QStringLiteral("3-language-portuguese"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void overlayStepSelectsAndStores()
    {
        OnboardingFixture fixture;
        Shown<OverlayStep> shown(fixture.state, OnboardingView::accent());
        OverlayStep *step = shown.step;
        QCOMPARE(step->cards().size(), 4);
        QVERIFY(step->card(HUDOverlayStyle::system)->isSelected());
        // The four cards share the row equally.
        QCOMPARE(step->card(HUDOverlayStyle::light)->width(), step->card(HUDOverlayStyle::system)->width());

        QTest::mouseClick(step->card(HUDOverlayStyle::light), Qt::LeftButton);
        QCOMPARE(fixture.state.hudOverlayStyle(), HUDOverlayStyle::light);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("hudOverlayStyle")), QStringLiteral("light"));
        QVERIFY(step->card(HUDOverlayStyle::light)->isSelected());
        QVERIFY(!step->card(HUDOverlayStyle::system)->isSelected());

        // Key removed and spy started after the first change: re-clicking the chosen card rewrites
        // the key but emits nothing.
        SettingsStore::remove(QStringLiteral("hudOverlayStyle"));
        QSignalSpy changed(&fixture.state, &AppState::hudOverlayStyleChanged);
        QTest::mouseClick(step->card(HUDOverlayStyle::light), Qt::LeftButton);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("hudOverlayStyle")), QStringLiteral("light"));
    }

    void overlayMiniatures()
    {
        const QColor accent = OnboardingView::accent();
        // Only the light miniature fills its capsule with the accent; the other three use white.
        QCOMPARE(OverlayCard::lookFor(HUDOverlayStyle::light).capsule, accent);
        for (HUDOverlayStyle style : {HUDOverlayStyle::system, HUDOverlayStyle::dark, HUDOverlayStyle::minimal})
            QCOMPARE(OverlayCard::lookFor(style).capsule, QColor(Qt::white));
        QCOMPARE(OverlayCard::lookFor(HUDOverlayStyle::system).border, WizardStyle::withAlpha(accent, 0.3));
        // The minimal miniature's border is fully transparent.
        QCOMPARE(OverlayCard::lookFor(HUDOverlayStyle::minimal).border.alpha(), 0);
        QCOMPARE(OverlayCard::overlayPreviewBackground(HUDOverlayStyle::light), QColor(Qt::white));
        QCOMPARE(OverlayCard::overlayPreviewBackground(HUDOverlayStyle::dark), WizardStyle::rgb(0.1, 0.1, 0.1));

        // Drawn: the light miniature's long capsule is the accent, the dark one's is whitish.
        OverlayCard light(HUDOverlayStyle::light, false, accent);
        OverlayCard dark(HUDOverlayStyle::dark, false, accent);
        // Both cards are 110 wide at their own hint height, so the same sample point lands on the
        // same spot in each.
        for (OverlayCard *card : {&light, &dark})
            card->resize(110, card->sizeHint().height());
        const QImage lightImage = light.grab().toImage();
        const QImage darkImage = dark.grab().toImage();
        // The long capsule's middle: 8 (dot) + 13 into the 26-wide capsule, left of centre.
        const QPoint capsule(55 - 25 + 5 + 3 + 13, 9 + 17);
        const QColor lightPixel = lightImage.pixelColor(capsule);
        // The light capsule must read as clearly bluer than red, by more than 40 of 255.
        QVERIFY(lightPixel.blue() > lightPixel.red() + 40);
        const QColor darkPixel = darkImage.pixelColor(capsule);
        QVERIFY(darkPixel.lightness() > 150);
        // A point near the card's left edge, at the same height, must be dark (lightness under
        // 60).
        QVERIFY(darkImage.pixelColor(12, 9 + 17).lightness() < 60);
    }

    void injectionStepSelectsWithoutStoring()
    {
        OnboardingFixture fixture;
        Shown<InjectionStep> shown(fixture.state, OnboardingView::accent());
        InjectionStep *step = shown.step;
        QCOMPARE(step->cards().size(), 3);
        // Automatic is the default choice.
        QVERIFY(step->card(TextInjectionMethod::automatic)->isSelected());

        QSignalSpy changed(&fixture.state, &AppState::textInjectionMethodChanged);
        QTest::mouseClick(step->card(TextInjectionMethod::clipboard), Qt::LeftButton);
        QCOMPARE(fixture.state.textInjectionMethod(), TextInjectionMethod::clipboard);
        QVERIFY(step->card(TextInjectionMethod::clipboard)->isSelected());
        QVERIFY(!step->card(TextInjectionMethod::automatic)->isSelected());
        QCOMPARE(changed.size(), 1);
        // A second click on the chosen card emits nothing.
        QTest::mouseClick(step->card(TextInjectionMethod::clipboard), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        // Unlike language and overlay style, the insertion method is never written to the settings
        // store.
        QVERIFY(!SettingsStore::contains(QStringLiteral("textInjectionMethod")));

        // A new state (a new launch) starts with auto again.
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        // A fresh AppState on fresh fakes starts at automatic again, since nothing was stored.
        QCOMPARE(AppState(taskbar, inputs).textInjectionMethod(), TextInjectionMethod::automatic);
    }

    void injectionDescriptionsWrapWhenNarrow()
    {
        InjectionCard card(TextInjectionMethod::automatic, true, OnboardingView::accent());
        // A word-wrapped description needs more lines at 260 than at 448, so the narrow height
        // must be strictly larger.
        const int wide = card.heightForWidth(448);
        const int narrow = card.heightForWidth(260);
        QVERIFY2(narrow > wide, qPrintable(QStringLiteral("%1 vs %2").arg(narrow).arg(wide)));
        QCOMPARE(
            card.descriptionLabel()->text(), QStringLiteral("Uses Accessibility if granted, falls back to clipboard"));
        QVERIFY(card.descriptionLabel()->wordWrap());
    }

    void loginStepTogglesTheLoginItem()
    {
        OnboardingFixture fixture;
        // LoginStep takes the login item itself, not the state.
        Shown<LoginStep> shown(fixture.loginItem, OnboardingView::accent(), WizardStyle::rgb(0.28, 0.42, 0.68));
        LoginItemToggle *toggle = shown.step->toggle();
        QVERIFY(!toggle->isChecked());
        // The toggle carries no text of its own; the step's labels describe it.
        QVERIFY(toggle->text().isEmpty());
        QVERIFY(labelTexts(shown.step).contains(QStringLiteral("You can change this at any time in Settings.")));

        // The first click asks to enable; the fake records the request and succeeds.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(fixture.loginItem->enabled);
        QVERIFY(toggle->isChecked());
        QVERIFY(!shown.step->errorLabel()->isVisible());

        // A failed change: the toggle shows the registration as it stands, and why.
        fixture.loginItem->failure = QStringLiteral("Could not remove the entry");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(fixture.loginItem->enabled);
        QVERIFY(toggle->isChecked());
        QVERIFY(shown.step->errorLabel()->isVisible());
        QVERIFY(shown.step->errorLabel()->text().contains(QStringLiteral("Could not remove the entry")));
        QCOMPARE(fixture.loginItem->requests, (QList<bool> {true, false}));

        // Changed elsewhere (the settings window): shown when the step comes back.
        fixture.loginItem->failure.reset();
        fixture.loginItem->enabled = false;
        shown.window.hide();
        shown.window.show();
        QVERIFY(!toggle->isChecked());

        // The step writes no setting of its own and leaves the state alone.
        QVERIFY(!SettingsStore::contains(QStringLiteral("launchAtLogin")));
        QCOMPARE(fixture.state.hudOverlayStyle(), HUDOverlayStyle::system);
    }

    void readyStepStates_data()
    {
        QTest::addColumn<bool>("withEngine");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("bar");
        QTest::addColumn<QString>("status");
        // Columns: engine installed, engine ready, state loading, engine progress, expected bar
        // value and expected status. Without an engine the bar shows the 0.02 floor.
        QTest::newRow("no engine") << false << false << false << 0.0 << 0.02 << "Starting download\u2026";
        // No percentage until the download's first bytes have moved the engine past its start.
        QTest::newRow("loading at 0") << true << false << true << 0.0 << 0.02 << "Starting download\u2026";
        QTest::newRow("download started, no byte yet")
            << true << false << true << 0.02 << 0.02 << "Starting download\u2026";
        QTest::newRow("first bytes") << true << false << true << 0.03 << 0.03 << "3%  \u00B7  Downloading\u2026";
        // The percentage is cut, not rounded: 0.456 shows 45%, and 0.03 shows 3%.
        QTest::newRow("loading at 0.456")
            << true << false << true << 0.456 << 0.456 << "45%  \u00B7  Downloading\u2026";
        QTest::newRow("ready") << true << true << false << 1.0 << 1.0 << QString();
        // Ready wins over loading: the bar shows full at 1.0, whatever the progress.
        QTest::newRow("ready while loading") << true << true << true << 0.2 << 1.0 << QString();
    }

    void readyStepStates()
    {
        QFETCH(bool, withEngine);
        QFETCH(bool, ready);
        QFETCH(bool, loading);
        QFETCH(double, progress);
        QFETCH(double, bar);
        QFETCH(QString, status);
        OnboardingFixture fixture;
        if (withEngine) {
            // Readiness and progress are set before the step is built, so the step finds them when
            // it comes on screen.
            fixture.installEngine();
            fixture.engine().setIsReady(ready);
            fixture.engine().setLoadProgress(progress);
        }
        fixture.state.setIsModelLoading(loading);
        const QColor green = WizardStyle::rgb(0.22, 0.55, 0.35);
        Shown<ReadyStep> shown(fixture.state, OnboardingView::accent(), green);
        ReadyStep *step = shown.step;
        // Shown while loading or ready: no load of its own.
        QCOMPARE(fixture.hub->requests().size(), 0);
        QCOMPARE(step->progressBar()->value(), bar);
        QCOMPARE(step->title()->text(),
            ready ? QStringLiteral("You're All Set!") : QStringLiteral("Preparing AI Model\u2026"));
        QCOMPARE(step->icon()->symbol(),
            ready ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("arrow.down.circle.fill"));
        QCOMPARE(step->icon()->color(), ready ? green : OnboardingView::accent());
        QCOMPARE(step->progressBar()->tint(), ready ? green : OnboardingView::accent());
        QCOMPARE(step->readyLabel()->isVisible(), ready);
        QCOMPARE(step->statusLabel()->isVisible(), !ready);
        QCOMPARE(step->hintLabel()->isVisible(), !ready);
        QCOMPARE(step->summaryPills()->isVisible(), ready);
        // The status text is checked only when not ready, since the label is hidden once ready.
        if (!ready)
            QCOMPARE(step->statusLabel()->text(), status);
        // Compared by accessible name, the plain form of the subtitle's marked-up text.
        QCOMPARE(step->subtitle()->accessibleName(),
            ready ? QStringLiteral("Quillvane is ready. Press your hotkey or click Record in the tray to start.")
                  : QStringLiteral(
                      "Downloading the Standard model (~500 MB) in the background. This only happens once."));
    }

    void readyStepStartsTheLoadAndFollowsIt()
    {
        OnboardingFixture fixture;
        fixture.installEngine();
        // The hub holds its answer and reports half progress. Showing the step starts the first
        // load, for the small model.
        fixture.hub->hold();
        fixture.hub->setProgressSteps({0.5});
        fixture.state.setSelectedLanguage(Language::french);
        fixture.state.setHudOverlayStyle(HUDOverlayStyle::dark);
        fixture.state.setTextInjectionMethod(TextInjectionMethod::clipboard);
        Shown<ReadyStep> shown(fixture.state, OnboardingView::accent(), WizardStyle::rgb(0.22, 0.55, 0.35));
        ReadyStep *step = shown.step;
        QCOMPARE(fixture.hub->requests().size(), 1);
        QCOMPARE(fixture.engine().currentModelSize(), WhisperModelSize::small);
        ManualClock::settle();
        // The download's half is 0.02 + 0.5 × 0.78 of the load.
        QCOMPARE(step->statusLabel()->text(), QStringLiteral("41%  \u00B7  Downloading\u2026"));
        // qFuzzyCompare, because 0.02 + 0.39 is not exact in floating point.
        QVERIFY(qFuzzyCompare(step->progressBar()->value(), 0.41));

        // Shown again while the load runs: no second load.
        shown.window.hide();
        shown.window.show();
        QCOMPARE(fixture.hub->requests().size(), 1);

        // Releasing the hub, settling and five seconds of clock finish the load and turn the step
        // ready.
        fixture.hub->release();
        ManualClock::settle();
        fixture.clock.advance(5s);
        QVERIFY(step->isModelReady());
        QCOMPARE(step->title()->text(), QStringLiteral("You're All Set!"));
        QVERIFY(step->summaryPills()->isVisible());
        QStringList pills;
        QStringList icons;
        // Pills come in child order: language display name, overlay style, insertion method, each
        // with its icon.
        for (SummaryPill *pill : step->summaryPills()->findChildren<SummaryPill *>()) {
            pills << pill->label();
            icons << pill->shownIcon();
        }
        QCOMPARE(
            pills, (QStringList {QStringLiteral("Français"), QStringLiteral("Dark"), QStringLiteral("Clipboard")}));
        QCOMPARE(
            icons, (QStringList {flag(Language::french), QStringLiteral("moon.fill"), QStringLiteral("text.cursor")}));
        // The pills follow later changes.
        fixture.state.setTextInjectionMethod(TextInjectionMethod::accessibility);
        ManualClock::settle();
        QVERIFY(labelTexts(step->summaryPills()).contains(QStringLiteral("Accessibility")));
    }

    void summaryPillsGrowInAndShrinkOut()
    {
        OnboardingFixture fixture;
        fixture.installEngine();
        fixture.state.setIsModelLoading(true);
        Shown<ReadyStep> shown(fixture.state, OnboardingView::accent(), WizardStyle::rgb(0.22, 0.55, 0.35));
        QWidget *pills = shown.step->summaryPills();
        QVERIFY(!pills->isVisible());
        // Motion is switched on only now, so the step's first layout was final. The scope guard
        // switches it off again even if a check fails early.
        WizardMotion::setEnabled(true);
        const auto motionOff = qScopeGuard([] { WizardMotion::setEnabled(false); });

        // Becoming ready shows the pills at once, under a transition effect that starts below full
        // scale and opacity.
        fixture.engine().setIsReady(true);
        QVERIFY(pills->isVisible());
        auto *effect = qobject_cast<TransitionEffect *>(pills->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->look().fromScale, 0.9);
        QVERIFY(effect->scale() < 1 && effect->opacity() < 1);
        // Animations run on Qt's own timer.
        QTRY_VERIFY_WITH_TIMEOUT(!pills->graphicsEffect(), 2000);
        QVERIFY(pills->isVisible());

        // Becoming unready keeps the pills visible while the shrink runs, and hides them after it
        // ends.
        fixture.engine().setIsReady(false);
        effect = qobject_cast<TransitionEffect *>(pills->graphicsEffect());
        QVERIFY(effect);
        QVERIFY(pills->isVisible());
        QCOMPARE(effect->look().fromScale, 0.9);
        QTRY_VERIFY_WITH_TIMEOUT(!pills->isVisible(), 2000);
    }

    // A load that fails (offline here) is shown as a failure with its reason, never
    // as a download about to start; each retry starts one load, and so does showing the step again.
    void readyStepShowsAFailedLoadAndRetriesOnce()
    {
        OnboardingFixture fixture;
        fixture.installEngine();
        // A network failure: the wizard's load is quiet, so the reason shows only in the step.
        fixture.hub->setFailure(
            QStringLiteral("Could not connect to the server: the host was not found; the computer may be offline."));
        Shown<ReadyStep> shown(fixture.state, OnboardingView::accent(), Qt::green);
        ReadyStep *step = shown.step;
        ManualClock::settle();
        QCOMPARE(fixture.hub->requests().size(), 1);
        // The whole failed look, checked again after each retry: title and icon, hidden progress
        // parts, and a reason prefixed with Network error that lies inside the step. An enabled
        // Try Again button completes it.
        const auto showsTheFailure = [&] {
            QCOMPARE(step->title()->text(), QStringLiteral("Download Failed"));
            QVERIFY(step->hasLoadFailed());
            QCOMPARE(step->icon()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
            QVERIFY(!step->progressBar()->isVisible());
            QVERIFY(!step->statusLabel()->isVisible());
            QVERIFY(!step->hintLabel()->isVisible());
            QVERIFY(!step->summaryPills()->isVisible());
            QLabel *reason = step->failureReason();
            QVERIFY(reason->isVisible());
            QVERIFY2(reason->text().startsWith(QStringLiteral("Network error: Could not connect to the server")),
                qPrintable(reason->text()));
            QVERIFY(step->rect().contains(QRect(reason->mapTo(step, QPoint(0, 0)), reason->size())));
            QVERIFY(step->retryButton()->isVisible() && step->retryButton()->isEnabled());
            QCOMPARE(step->retryButton()->text(), QStringLiteral("Try Again"));
        };
        showsTheFailure();
        save(shown.window, QStringLiteral("7-ready-failed"));
        // The quiet load reports nothing elsewhere.
        QVERIFY(!fixture.state.showError());
        QVERIFY(!fixture.engine().loadError());

        // Two clicks while the hub takes its time: one load, shown as progress.
        fixture.hub->hold();
        QTest::mouseClick(step->retryButton(), Qt::LeftButton);
        QTest::mouseClick(step->retryButton(), Qt::LeftButton);
        ManualClock::settle();
        QCOMPARE(fixture.hub->requests().size(), 2);
        QVERIFY(!step->hasLoadFailed());
        QVERIFY(!step->retryButton()->isVisible());
        QVERIFY(!step->failureReason()->isVisible());
        QCOMPARE(step->title()->text(), QStringLiteral("Preparing AI Model\u2026"));
        QCOMPARE(step->statusLabel()->text(), QStringLiteral("Starting download\u2026"));
        // After release the failure comes back, but is shown only once a further second has
        // passed.
        fixture.hub->release();
        ManualClock::settle();
        QCOMPARE(fixture.hub->requests().size(), 2);
        fixture.clock.advance(1s);
        showsTheFailure();

        // Shown again: one new attempt, which now succeeds.
        fixture.hub->setFailure(std::nullopt);
        shown.window.hide();
        shown.window.show();
        QTRY_VERIFY_WITH_TIMEOUT(step->isModelReady(), 10000);
        QCOMPARE(fixture.hub->requests().size(), 3);
        QVERIFY(!step->hasLoadFailed());
        QVERIFY(!step->retryButton()->isVisible());
        QCOMPARE(step->title()->text(), QStringLiteral("You're All Set!"));
    }

    // Try Again with a load that fails at once: the new attempt is seen starting for a second,
    // then the failure comes back; without that the click would change nothing on screen.
    void tryAgainIsSeenWhenTheLoadFailsAtOnce()
    {
        OnboardingFixture fixture;
        fixture.installEngine();
        fixture.hub->setFailure(QStringLiteral("Could not connect to the server: the computer may be offline."));
        Shown<ReadyStep> shown(fixture.state, OnboardingView::accent(), Qt::green);
        ReadyStep *step = shown.step;
        ManualClock::settle();
        QVERIFY(step->hasLoadFailed());
        QTest::mouseClick(step->retryButton(), Qt::LeftButton);
        ManualClock::settle();
        QCOMPARE(fixture.hub->requests().size(), 2);
        // The state already records the failure and no load, yet the step keeps showing the
        // attempt.
        QVERIFY(!fixture.state.isModelLoading());
        QVERIFY(fixture.state.modelLoadFailure());

        const auto showsTheAttempt = [&] {
            QVERIFY(!step->hasLoadFailed());
            QCOMPARE(step->title()->text(), QStringLiteral("Preparing AI Model\u2026"));
            QCOMPARE(step->icon()->symbol(), QStringLiteral("arrow.down.circle.fill"));
            QVERIFY(step->progressBar()->isVisible());
            QCOMPARE(step->statusLabel()->text(), QStringLiteral("Starting download\u2026"));
            QVERIFY(!step->failureReason()->isVisible());
            QVERIFY(!step->retryButton()->isVisible());
        };
        showsTheAttempt();
        // The attempt stays on screen for exactly one second: at 999 ms it still shows, and at
        // 1000 ms the failure returns.
        fixture.clock.advance(999ms);
        showsTheAttempt();
        fixture.clock.advance(1ms);
        QVERIFY(step->hasLoadFailed());
        QCOMPARE(step->title()->text(), QStringLiteral("Download Failed"));
        QVERIFY(step->failureReason()->isVisible());
        QVERIFY(step->retryButton()->isVisible());
        // No further request was made while the attempt was on screen.
        QCOMPARE(fixture.hub->requests().size(), 2);
    }

    void failureReasonIsShownWhole_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("reason");
        // Rows: the hub's raw description, the system error passed with it (0 for none) and the
        // reason the step must show. In that reason, the file name is replaced by the model's
        // shown name.
        QTest::newRow("incomplete or damaged")
            << QStringLiteral("The download of ggml-small.bin is incomplete or damaged: its SHA-256 is not the one "
                              "the server announced.")
            << 0
            << QStringLiteral("The download of Standard was incomplete or damaged and has been discarded. "
                              "Downloading it again starts afresh.");
        QTest::newRow("network error")
            << QStringLiteral("The server could not deliver ggml-small.bin (HTTP 500); a network error, try again "
                              "later.")
            << 0
            << QStringLiteral("Network error: The server could not deliver the Standard model (HTTP 500); a network "
                              "error, try again later. Check your internet and ensure your firewall allows outgoing "
                              "connections.");
        // A folder's path, which breaks after its slashes.
        QTest::newRow("no permission")
            << QStringLiteral("Cannot save the download of ggml-small.bin: Permission denied") << EACCES
            << QStringLiteral("No permission to use the model files for Standard. Check the permissions of %1 and the "
                              "folders that contain it.")
                   .arg(ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::small));
    }

    // In the wizard's window, a failed download's reason reads whole, wrapped inside the window,
    // and names the model as the title above it does; no tooltip holds the rest.
    void failureReasonIsShownWhole()
    {
        QFETCH(QString, description);
        QFETCH(int, systemError);
        QFETCH(QString, reason);
        OnboardingFixture fixture;
        fixture.installServices();
        // The system error travels with the description. EACCES turns the reason into a permission
        // message that names the model's folder.
        fixture.hub->setFailure(description, systemError);
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Step 7 is the ready step; showing it starts the failing load.
        view->goToStep(7);
        ManualClock::settle();
        auto *step = qobject_cast<ReadyStep *>(view->currentStepView());
        QVERIFY(step && step->hasLoadFailed());
        // The data tag becomes part of the file name, with spaces replaced by hyphens.
        shoot(
            *view, QStringLiteral("7-ready-failed-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        QLabel *shown = step->failureReason();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), reason);
        // No tooltip: the whole reason must already be visible.
        QVERIFY(shown->toolTip().isEmpty());
        // Lays the reason out word-wrapped and centred, at the label's content width with
        // unlimited height. The result must fit the label's room in both dimensions, so no line is
        // cut.
        const QRect room = shown->contentsRect();
        const QRect needed = shown->fontMetrics().boundingRect(
            QRect(0, 0, room.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap | Qt::AlignHCenter, reason);
        QVERIFY2(needed.height() <= room.height() && needed.width() <= room.width(),
            qPrintable(QStringLiteral("needs %1×%2, has %3×%4")
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height())));
        const QRect placed(shown->mapTo(view.get(), QPoint(0, 0)), shown->size());
        QVERIFY(view->rect().contains(placed));

        // The model by the name the title gives it.
        QCOMPARE(step->subtitle()->accessibleName(),
            QStringLiteral("The Standard model could not be downloaded. Try again, or continue and download a model "
                           "later in Settings."));
        // No label names the model file, which appears in the hub's description.
        for (const QString &text : labelTexts(step))
            QVERIFY2(!text.contains(QStringLiteral("ggml")), qPrintable(text));
    }

    // A failed load that the wizard shows where the user is raises no desktop notice besides;
    // once another window is in front, the notice brings the next failure to the user.
    void aFailureTheWizardShowsRaisesNoNotice()
    {
        OnboardingFixture fixture;
        fixture.installEngine();
        // Not a network failure: even the wizard's quiet load reports it.
        fixture.hub->setFailure(QStringLiteral("HTTP 404 for ggml-small.bin"));
        QStringList notices;
        QStringList log;
        // Collects every log line while the capture object lives.
        const Logger::Capture capture([&log](const QString &line) { log << line; });
        // The notifier's sink records each notice's message and ignores its title.
        ErrorNotifier notifier(
            fixture.state, [&notices](const QString &, const QString &message) { notices << message; });
        fixture.hub->hold();
        Shown<ReadyStep> shown(fixture.state, OnboardingView::accent(), Qt::green);
        // The wizard window must be active for the failure to count as shown where the user is.
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        fixture.hub->release();
        ManualClock::settle();
        QVERIFY(shown.step->hasLoadFailed());
        QVERIFY(notices.isEmpty());
        // The failure is logged with the state prefix and a warning sign, even though no notice
        // went out.
        QVERIFY(log.contains(QStringLiteral("[AppState] \u26A0\uFE0F ") + *fixture.state.lastError()));

        // Another window takes the focus. A new load now fails unseen by the wizard, so exactly
        // one notice, carrying lastError, appears.
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        ReadyStep::startSmallModelLoad(fixture.state);
        ManualClock::settle();
        QCOMPARE(notices, QStringList {*fixture.state.lastError()});
    }

    void summaryPillPrefersTheEmoji()
    {
        // Given an emoji, a symbol name and a label, the emoji is shown, in one label beside the
        // text's.
        SummaryPill both(QStringLiteral("🇩🇪"), QStringLiteral("globe"), QStringLiteral("Deutsch"));
        QCOMPARE(both.shownIcon(), QStringLiteral("🇩🇪"));
        QCOMPARE(both.findChildren<QLabel *>().size(), 2);
        // With neither icon, only the text label exists and shownIcon is empty.
        SummaryPill neither(std::nullopt, std::nullopt, QStringLiteral("Auto"));
        QVERIFY(neither.shownIcon().isEmpty());
        QCOMPARE(neither.findChildren<QLabel *>().size(), 1);
    }

    void welcomeEmblemIsCrisp_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("ratio");
        // The welcome icon's symbol (72 × 0.42), the symbol sheet's, and both on a HiDPI screen.
        QTest::newRow("welcome") << 30.24 << 1.0;
        QTest::newRow("sheet") << 24.0 << 1.0;
        QTest::newRow("welcome-2x") << 30.24 << 2.0;
        QTest::newRow("small") << 16.0 << 1.0;
    }

    // A disc with five bars cut out whose edges fall on whole pixels: across the middle row the
    // inside of the disc is either fully drawn or fully cut, never a grey step.
    void welcomeEmblemIsCrisp()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, ratio);
        const QImage image
            = WizardIcons::tinted(QStringLiteral("waveform.circle.fill"), size, Qt::white, ratio).toImage();
        QVERIFY(!image.isNull());
        // The image is treated as square, so side serves for both axes.
        const int side = image.width();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(side - 1, side - 1).alpha(), 0);
        int cuts = 0;
        bool inCut = false;
        // Scans the middle row, leaving out a fifth at each side where the disc's curved edge
        // gives partial alpha. For a side of 30 that is x from 6 to 23.
        for (int x = side / 5; x < side - side / 5; ++x) {
            const int alpha = image.pixelColor(x, side / 2).alpha();
            // A margin of 8 at either end of 0–255 allows faint rounding, but no grey step.
            QVERIFY2(alpha <= 8 || alpha >= 247, qPrintable(QStringLiteral("x %1: %2").arg(x).arg(alpha)));
            // A cut is counted on entering a transparent run, so neighbouring transparent pixels
            // count once.
            if (alpha <= 8 && !inCut)
                ++cuts;
            inCut = alpha <= 8;
        }
        // Five bars cut from the disc give five transparent runs.
        QCOMPARE(cuts, 5);
    }

    void everySymbolIsFound()
    {
        QWidget sheet;
        auto *grid = new QGridLayout(&sheet);
        int index = 0;
        // Every listed symbol must render with some ink; the sheet lays them out for the saved
        // picture.
        for (const QString &symbol : WizardIcons::symbols()) {
            const QPixmap pixmap = WizardIcons::tinted(symbol, 24, Qt::white, 1.0);
            QVERIFY2(!pixmap.isNull() && hasInk(pixmap), qPrintable(symbol));
            IconTile::Look look;
            look.size = 48;
            look.symbolPointSize = 20;
            // Six tiles per row, each symbol taking two grid rows, tile above and name below.
            // Index 7 goes to row 2, column 1, and its name to row 3.
            grid->addWidget(new IconTile(symbol, OnboardingView::accent(), look), index / 6 * 2, index % 6);
            auto *name = new QLabel(symbol);
            name->setFont(QFont(name->font().family(), 7));
            grid->addWidget(name, index / 6 * 2 + 1, index % 6);
            ++index;
        }
        // An unknown symbol gives a null pixmap.
        QVERIFY(WizardIcons::tinted(QStringLiteral("no.such.symbol"), 24, Qt::white, 1.0).isNull());
        sheet.show();
        save(sheet, QStringLiteral("symbols"));
    }

    void theSlideStartsFromTheSettledStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("grantOnTheWay");
        // The step re-reads the permission as it comes on screen and swaps its controls for the badge.
        QTest::newRow("1-microphone-granted") << 0 << 1 << true;
        QTest::newRow("1-microphone") << 0 << 1 << false;
        // The language grid sizes itself once the step has its width.
        QTest::newRow("3-language") << 2 << 3 << false;
        QTest::newRow("3-language-back") << 4 << 3 << false;
    }

    void theSlideStartsFromTheSettledStep()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, grantOnTheWay);
        OnboardingFixture fixture;
        fixture.installServices();
        // Holding the hub keeps any load from completing during the slides.
        fixture.hub->hold();
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->goToStep(from);
        ManualClock::settle();
        // The permission flips between settling and sliding, so the incoming step must re-read it
        // before its snapshot is taken.
        fixture.microphone->authorized = grantOnTheWay;

        WizardMotion::setEnabled(true);
        const auto motionOff = qScopeGuard([] { WizardMotion::setEnabled(false); });
        auto *area = view->findChild<StepArea *>();
        view->goToStep(to);
        QVERIFY(area->isSliding());
        // The picture the slide starts from, taken as the slide begins.
        const QImage slideStart = area->incomingSnapshot().toImage();
        // Waits on Qt's animation timers for the slide to end.
        QTRY_VERIFY_WITH_TIMEOUT(!area->isSliding(), 2000);
        ManualClock::settle();
        // The snapshot must equal the settled step pixel for pixel, so nothing jumps once the
        // slide lands.
        QCOMPARE(slideStart, view->currentStepView()->grab().toImage());
    }

    // Every step on a light and on a dark desktop: the toggle's box stands out from its card,
    // every tile shows a glyph rather than a filled shape, and the insertion-method cards show
    // the choice in the accent and describe each method in the secondary colour.
    void stepsOnLightAndDark_data() { DesktopLook::addSchemeRows(); }

    void stepsOnLightAndDark()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QStringList problems;
        // Steps 0 to 7, each settled, grabbed and saved under the scheme's data tag.
        for (int step = 0; step < 8; ++step) {
            view->goToStep(step);
            ManualClock::settle();
            const QImage image = view->grab().toImage();
            save(*view, QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(step));
            QWidget *stepView = view->currentStepView();
            for (QCheckBox *box : stepView->findChildren<QCheckBox *>()) {
                // Any check box whose box reaches less than 2:1 against its surroundings is
                // listed.
                const double ratio = DesktopLook::checkBoxContrast(image, view.get(), box);
                if (ratio < 2.0)
                    problems << QStringLiteral("step %1: box at %2:1").arg(step).arg(ratio);
            }
            for (IconTile *tile : stepView->findChildren<IconTile *>()) {
                // Hidden tiles, such as the other state of a step, are skipped.
                if (!tile->isVisibleTo(view.get()))
                    continue;
                if (DesktopLook::isFilledSymbol(image, DesktopLook::placeIn(image, view.get(), tile)))
                    problems << QStringLiteral("step %1: %2 is a filled block").arg(step).arg(tile->symbol());
            }
            auto *injection = qobject_cast<InjectionStep *>(stepView);
            if (!injection)
                continue;
            for (InjectionCard *card : injection->cards()) {
                const QRect nameArea = DesktopLook::placeIn(image, view.get(), card->nameLabel());
                // The surface under the name is reused for the description, which sits on the same
                // card.
                const QColor surface = DesktopLook::surfaceOf(image, nameArea);
                const QColor name = DesktopLook::strongestInk(image, nameArea, surface);
                // A selected name must take the accent's hue within 12 degrees and be clearly
                // saturated (120 or more). An unselected name must stay nearly grey, with
                // saturation under 40.
                if (card->isSelected()) {
                    if (qAbs(name.hsvHue() - OnboardingView::accent().hsvHue()) > 12 || name.hsvSaturation() < 120)
                        problems << card->text() + QStringLiteral(" name in ") + name.name();
                } else if (name.hsvSaturation() >= 40) {
                    problems << card->text() + QStringLiteral(" name in ") + name.name();
                }
                const QColor description = DesktopLook::strongestInk(
                    image, DesktopLook::placeIn(image, view.get(), card->descriptionLabel()), surface);
                // The share of the way from the surface to the window text colour. The description
                // must lie strictly between 0.3 and 0.8: muted, but not vanishing.
                const double share
                    = DesktopLook::inkShare(description, surface, view->palette().color(QPalette::WindowText));
                if (share <= 0.3 || share >= 0.8)
                    problems << card->text() + QStringLiteral(" description at %1 of the text colour").arg(share);
            }
        }
        // Problems from every step and card are reported together.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Every text of every step reads on what it is drawn on (4.5:1, bold text 3:1) in each look:
    // the footnotes, the chosen insertion method, a failed download's reason, and the white title
    // of the green "Start Using Quillvane" once the model is ready.
    void everyTextReadsInEachLook_data() { DesktopLook::addLookRows(); }

    void everyTextReadsInEachLook()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        OnboardingFixture fixture;
        fixture.installServices();
        // With a failure set, step 7 ends on the failed view, whose reason is one of the texts
        // checked.
        fixture.hub->setFailure(
            QStringLiteral("Could not connect to the server: the host was not found; the computer may be offline."));
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QStringList problems;
        // Settles, grabs and lists the unreadable labels on the current step, returning the grab
        // for further checks.
        const auto check = [&](const QString &where) {
            ManualClock::settle();
            const QImage image = view->grab().toImage();
            for (const QString &problem :
                DesktopLook::unreadableTexts(image, view.get(), view->currentStepView()->findChildren<QLabel *>()))
                problems << where + QStringLiteral(": ") + problem;
            return image;
        };
        for (int step = 0; step < 8; ++step) {
            view->goToStep(step);
            check(QStringLiteral("step %1").arg(step));
        }
        auto *ready = qobject_cast<ReadyStep *>(view->currentStepView());
        QVERIFY(ready && ready->hasLoadFailed() && ready->failureReason()->isVisible());

        // A ready engine turns the finish button green with a white title, which is then measured
        // against the bold-text contrast.
        fixture.engine().setIsReady(true);
        const QImage image = check(QStringLiteral("ready"));
        QPushButton *finish = view->finishButton();
        QCOMPARE(finish->text(), QStringLiteral("Start Using Quillvane"));
        const double ratio = DesktopLook::inkContrast(
            image, DesktopLook::textArea(image, view.get(), finish, finish->text(), finish->font()));
        if (ratio < Look::Contrast::boldText)
            problems << QStringLiteral("Start Using Quillvane at %1:1").arg(ratio, 0, 'f', 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // The green of "access granted" reads as bold text (3:1) on its faint green badge, on the
    // light palette as on the dark one.
    void grantedBadgeReadsOnLightAndDark_data() { DesktopLook::addSchemeRows(); }

    void grantedBadgeReadsOnLightAndDark()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        OnboardingFixture fixture;
        fixture.installPermissions();
        fixture.microphone->authorized = true;
        Shown<MicrophoneStep> shown(fixture.state, OnboardingView::accent(), WizardStyle::rgb(0.28, 0.42, 0.68),
            WizardStyle::rgb(0.22, 0.55, 0.35));
        GrantedBadge *badge = shown.step->badge();
        QVERIFY(badge->isVisible());
        const QImage image = shown.window.grab().toImage();
        // Picks the badge's label that carries its text, leaving out any icon label.
        QLabel *text = nullptr;
        for (QLabel *label : badge->findChildren<QLabel *>()) {
            if (label->text() == badge->text())
                text = label;
        }
        QVERIFY(text);
        const double ratio = DesktopLook::inkContrast(image, DesktopLook::placeIn(image, &shown.window, text));
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1:1").arg(ratio)));
    }

    void screenshots()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        // Half progress and a held hub, so step 7 is shot mid-download.
        fixture.hub->setProgressSteps({0.5});
        auto view = fixture.makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        ManualClock::settle();
        const QStringList names {QStringLiteral("0-welcome"), QStringLiteral("1-microphone"),
            QStringLiteral("2-accessibility"), QStringLiteral("3-language"), QStringLiteral("4-overlay"),
            QStringLiteral("5-injection"), QStringLiteral("6-login"), QStringLiteral("7-ready-loading")};
        // One screenshot per step, each checked by shoot to be settled and inside the step.
        for (int step = 0; step < names.size(); ++step) {
            view->goToStep(step);
            shoot(*view, names.at(step));
        }
        // While loading, the finish button is filled with the plain accent.
        QCOMPARE(buttonFill(*view, view->finishButton()), OnboardingView::accent().rgb());

        view->goToStep(1);
        auto *microphone = qobject_cast<MicrophoneStep *>(view->currentStepView());
        QVERIFY(microphone->grantButton()->isVisible());
        QVERIFY(!microphone->badge()->isVisible());
        verifyCentred(microphone, microphone->grantButton());

        // Both permissions are granted, and visiting step 0 and coming back makes step 1 come on
        // screen again and re-read them.
        fixture.microphone->authorized = true;
        fixture.trust->trusted = true;
        view->goToStep(0);
        ManualClock::settle();
        view->goToStep(1);
        shoot(*view, QStringLiteral("1-microphone-granted"));
        microphone = qobject_cast<MicrophoneStep *>(view->currentStepView());
        QVERIFY(microphone->badge()->isVisible());
        QVERIFY(!microphone->grantButton()->isVisible());
        verifyCentred(microphone, microphone->badge());
        // Granted microphone access enables Continue.
        QVERIFY(view->continueButton()->isEnabled());

        view->goToStep(2);
        shoot(*view, QStringLiteral("2-accessibility-granted"));
        auto *accessibility = qobject_cast<AccessibilityStep *>(view->currentStepView());
        QVERIFY(accessibility->badge()->isVisible());
        verifyCentred(accessibility, accessibility->badge());

        // Chosen before step 3, so its screenshot and the later summary pills show these values.
        fixture.state.setSelectedLanguage(Language::french);
        fixture.state.setHudOverlayStyle(HUDOverlayStyle::dark);
        fixture.state.setTextInjectionMethod(TextInjectionMethod::clipboard);
        view->goToStep(3);
        shoot(*view, QStringLiteral("3-language-french"));
        auto *language = qobject_cast<LanguageStep *>(view->currentStepView());
        QVERIFY(language->card(Language::french)->isSelected());
        QVERIFY(!language->card(Language::english)->isSelected());

        // The ready step starts its held load; releasing it and five seconds of clock finish it.
        view->goToStep(7);
        fixture.hub->release();
        ManualClock::settle();
        fixture.clock.advance(5s);
        shoot(*view, QStringLiteral("7-ready-done"));
        // The green, as dark as its white title needs.
        const QColor green(buttonFill(*view, view->finishButton()));
        // The finish green keeps the success green's hue within 2 degrees while being dark enough
        // for a white bold title.
        QVERIFY(qAbs(green.hslHue() - Look::successGreen().hslHue()) <= 2);
        QVERIFY(Look::contrast(green, Qt::white) >= Look::Contrast::boldText);
    }
};

QUILLVANE_TEST_MAIN(TestOnboardingSteps)
#include "test_onboarding_steps.moc"
