/*
 * Rendering tests for the HUD card. A local Card class hosts an HUDView in a translucent widget
 * and walks it through its listening, finalizing and done contents. Each test grabs an image from
 * it, often laid over a grey or gradient backdrop by onBackdrop. The tests sample pixels to check
 * corners, borders, text contrast, the recording reds and the icon glyphs for each
 * HUDOverlayStyle. They also save PNG screenshots to QUILLVANE_SCREENSHOT_DIR and count them. A
 * ManualClock installed through ScopedClock times the word reveal, and Card::grab settles it
 * before every grab.
 */
#include "DesktopLook.h"
#include "TestMain.h"

#include "overlay/HUDCapsuleButton.h"
#include "overlay/HUDDoneContent.h"
#include "overlay/HUDListeningContent.h"
#include "overlay/HUDSymbolButton.h"
#include "overlay/HUDTargetBadge.h"
#include "overlay/HUDView.h"
#include "overlay/HUDWordsArea.h"
#include "overlay/OverlayIcons.h"
#include "overlay/WordFlowView.h"
#include "platform/clock/ManualClock.h"
#include "platform/icons/ThemeIcons.h"

#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(HUDOverlayStyle)

namespace {

// The plain backdrop is a mid grey, so both lighter and darker card borders stand out against it.
const QColor backdropGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

// Sixty fixed levels from two sine waves around 0.06, never further than 0.08 from it, so the
// waveform draws the same way on every run.
QList<float> sampleLevels()
{
    QList<float> levels;
    for (int index = 0; index < 60; ++index)
        levels.append(float(0.06 + 0.05 * std::sin(index * 0.7) + 0.03 * std::sin(index * 2.3)));
    return levels;
}

// Lays `image` over a plain or a gradient backdrop, 20 points of margin when `margin` is set.
QImage onBackdrop(const QImage &image, bool gradient, int margin = 0)
{
    // The new image's contents start undefined. Both branches fill the whole of it before the card
    // is drawn on top.
    QImage result(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_ARGB32);
    QPainter painter(&result);
    if (gradient) {
        QLinearGradient fill(0, 0, result.width(), result.height());
        fill.setColorAt(0, QColor(86, 140, 160));
        fill.setColorAt(0.5, QColor(230, 225, 215));
        fill.setColorAt(1, QColor(70, 60, 110));
        painter.fillRect(result.rect(), fill);
    } else {
        painter.fillRect(result.rect(), backdropGrey);
    }
    // Drawing with the painter's default source-over blending lets the card's transparent corners
    // and translucent parts show the backdrop.
    painter.drawImage(margin, margin, image);
    return result;
}

// Puts the desktop's icon theme to `theme` until the returned guard ends.
auto iconThemeSetTo(const QString &theme)
{
    // The previous theme name is captured by value, and the guard restores it when it is
    // destroyed.
    const QString before = QIcon::themeName();
    QIcon::setThemeName(theme);
    return qScopeGuard([before] { QIcon::setThemeName(before); });
}

int luminance(const QColor &color)
{
    // qGray weights the channels as (11 × red + 16 × green + 5 × blue) / 32, giving 0 to 255.
    return qGray(color.rgb());
}

// A card on screen, driven into one of its three contents.
class Card
{
public:
    // The translucent host keeps the pixels outside the card's rounded shape transparent in grabs.
    // The card stores its inputs and resends them in full, so each show call builds on the state
    // set by earlier calls.
    explicit Card(HUDOverlayStyle style)
    {
        m_host.setAttribute(Qt::WA_TranslucentBackground);
        m_host.resize(HUDView::cardWidth, HUDView::cardHeight);
        m_view = new HUDView(&m_host);
        m_inputs.overlayStyle = style;
        m_inputs.amplitudeHistory = sampleLevels();
        m_host.show();
    }

    HUDView &view() { return *m_view; }

    void showListening(ManualClock &clock, bool withWords)
    {
        m_inputs.isRecording = true;
        m_inputs.targetAppIcon = OverlayIcons::themed(QStringLiteral("accessories-text-editor"));
        m_inputs.targetApp = RunningApplication {1, 2, QStringLiteral("editor"), QStringLiteral("Editor")};
        m_view->setInputs(m_inputs);
        // The stable and new text are sent in separate updates, and the clock then moves 200 ms so
        // timed updates due by then can run.
        if (withWords) {
            m_inputs.stableText = QStringLiteral("The quick brown fox jumps over");
            m_view->setInputs(m_inputs);
            m_inputs.newText = QStringLiteral("the lazy dog");
            m_view->setInputs(m_inputs);
            clock.advance(200ms);
        }
    }

    // Starts a recording whose live words wrap into a second row while they are revealed.
    void startLongReveal()
    {
        m_inputs.isRecording = true;
        m_inputs.stableText = QStringLiteral("The quick brown fox jumps over");
        m_view->setInputs(m_inputs);
        m_inputs.newText = QStringLiteral("the lazy dog and then it sleeps all day long");
        m_view->setInputs(m_inputs);
    }

    // Finalizing means recording off and transcribing on; the other stored inputs stay as they
    // were.
    void showFinalizing()
    {
        m_inputs.isRecording = false;
        m_inputs.isTranscribing = true;
        m_view->setInputs(m_inputs);
    }

    void showDone(const QString &text)
    {
        m_inputs.isTranscribing = false;
        m_inputs.isDone = true;
        m_inputs.finalText = text;
        m_view->setInputs(m_inputs);
    }

    // Settling first lets pending timed work reach the view before grabbing. ARGB32 gives
    // pixelColor values with alpha that can be compared across tests.
    QImage grab()
    {
        ManualClock::settle();
        return m_view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

private:
    QWidget m_host;
    HUDView *m_view;
    HUDView::Inputs m_inputs;
};

} // namespace

class TestHUDLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Breeze is the fallback icon theme, so symbols missing from the current theme can still
        // resolve.
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        QVERIFY(QDir().mkpath(QStringLiteral(QUILLVANE_SCREENSHOT_DIR)));
    }

    // Every style except minimal draws a border, and only the light style uses dark status text.
    void cardFollowsTheOverlayStyle_data()
    {
        QTest::addColumn<HUDOverlayStyle>("style");
        QTest::addColumn<bool>("bordered");
        QTest::addColumn<bool>("darkText");
        QTest::newRow("system") << HUDOverlayStyle::system << true << false;
        QTest::newRow("dark") << HUDOverlayStyle::dark << true << false;
        QTest::newRow("light") << HUDOverlayStyle::light << true << true;
        QTest::newRow("minimal") << HUDOverlayStyle::minimal << false << false;
    }

    void cardFollowsTheOverlayStyle()
    {
        QFETCH(HUDOverlayStyle, style);
        QFETCH(bool, bordered);
        QFETCH(bool, darkText);
        ManualClock clock;
        ScopedClock scoped(clock);
        Card card(style);
        card.showListening(clock, false);
        const QImage raw = card.grab();
        QCOMPARE(raw.size(), QSize(360, 100));

        // Rounded corners: nothing outside the card's shape.
        QCOMPARE(raw.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(raw.pixelColor(359, 99).alpha(), 0);
        QVERIFY(raw.pixelColor(180, 50).alpha() > 150);

        const QImage image = onBackdrop(raw, false);
        // The inside colour is sampled 4 px in from the left edge at mid-height, and the edge
        // colour at x = 0. The top colour is taken from the middle of the top row.
        const QColor inside = image.pixelColor(4, 50);
        const QColor edge = image.pixelColor(0, 50);
        const QColor top = image.pixelColor(180, 0);
        // The sum of the absolute channel differences between edge and inside. A border needs at
        // least 6, and no border allows at most 1.
        const int edgeDifference = std::abs(edge.red() - inside.red()) + std::abs(edge.green() - inside.green())
            + std::abs(edge.blue() - inside.blue());
        if (bordered) {
            QVERIFY2(edgeDifference >= 6, qPrintable(QStringLiteral("edge difference %1").arg(edgeDifference)));
            // The top edge matches the left edge, so the border has the same colour on both sides.
            QCOMPARE(top, edge);
        } else {
            QVERIFY2(edgeDifference <= 1, qPrintable(QStringLiteral("edge difference %1").arg(edgeDifference)));
        }
        switch (style) {
        case HUDOverlayStyle::system:
            // The brand accent shows as a bluish edge.
            QVERIFY(edge.blue() - edge.red() > inside.blue() - inside.red() + 8);
            break;
        case HUDOverlayStyle::dark:
            QVERIFY(luminance(inside) < 40);
            QVERIFY(luminance(edge) > luminance(inside));
            break;
        case HUDOverlayStyle::light:
            QVERIFY(luminance(inside) > 240);
            QVERIFY(luminance(edge) < luminance(inside));
            break;
        case HUDOverlayStyle::minimal:
            QVERIFY(luminance(inside) < 60);
            break;
        }

        // "Listening..." in the style's status colour: dark text on the light card, light text
        // on the others.
        const QLabel *placeholder = card.view().listeningContent()->wordsArea()->placeholder();
        QVERIFY(placeholder->isVisible());
        const QRect textRect(placeholder->mapTo(&card.view(), QPoint(0, 0)), placeholder->sizeHint());
        // The whole placeholder rectangle is scanned for its darkest and brightest luminance.
        int darkest = 255;
        int brightest = 0;
        for (int y = textRect.top(); y <= textRect.bottom(); ++y) {
            for (int x = textRect.left(); x <= textRect.right(); ++x) {
                darkest = std::min(darkest, luminance(image.pixelColor(x, y)));
                brightest = std::max(brightest, luminance(image.pixelColor(x, y)));
            }
        }
        if (darkText) {
            // Dark text must reach more than 80 below the fill's luminance while nothing goes more
            // than 2 above it; light text is the mirror case with a margin of 60.
            QVERIFY2(darkest < luminance(inside) - 80, qPrintable(QString::number(darkest)));
            QVERIFY(brightest <= luminance(inside) + 2);
        } else {
            QVERIFY2(brightest > luminance(inside) + 60, qPrintable(QString::number(brightest)));
            QVERIFY(darkest >= luminance(inside) - 2);
        }
    }

    // A dark card with default inputs. Every 7th pixel along the middle row from x = 8 to 351 must
    // equal the centre colour, and the edge must be brighter than the fill.
    void emptyCardKeepsBackgroundAndBorder()
    {
        Card card(HUDOverlayStyle::dark);
        const QImage image = onBackdrop(card.grab(), false);
        const QColor inside = image.pixelColor(180, 50);
        // Nothing drawn over the background anywhere inside.
        for (int x = 8; x < 352; x += 7)
            QCOMPARE(image.pixelColor(x, 50), inside);
        QVERIFY(luminance(image.pixelColor(0, 50)) > luminance(inside));
    }

    void revealedWordsStayInsideTheFlow_data()
    {
        // One row per HUDOverlayStyle, named by its raw value.
        QTest::addColumn<HUDOverlayStyle>("style");
        for (HUDOverlayStyle style : allCases<HUDOverlayStyle>())
            QTest::newRow(qPrintable(rawValue(style))) << style;
    }

    // Each reveal step adds a word item to a flow that is already on screen; the flow and its
    // area must make room for it at once, also when it wraps into a new row.
    void revealedWordsStayInsideTheFlow()
    {
        QFETCH(HUDOverlayStyle, style);
        ManualClock clock;
        ScopedClock scoped(clock);
        Card card(style);
        card.showListening(clock, false);
        card.startLongReveal();
        const HUDWordsArea *area = card.view().listeningContent()->wordsArea();
        const WordFlowView *flow = area->flow();
        bool wrapped = false;
        // Each loop turn checks one reveal step, then moves the clock by one reveal interval; it
        // stops when the view no longer reports revealing.
        for (int step = 0; card.view().isRevealing(); ++step) {
            const QList<const WordItem *> items = flow->items();
            QVERIFY(!items.isEmpty());
            const WordItem *highlighted = items.last();
            QVERIFY(highlighted->look().highlighted);
            for (const WordItem *item : items) {
                QVERIFY2(flow->rect().contains(item->geometry()),
                    qPrintable(QStringLiteral("step %1: \"%2\" at %3,%4 %5x%6 outside the flow %7x%8")
                                   .arg(step)
                                   .arg(item->word())
                                   .arg(item->x())
                                   .arg(item->y())
                                   .arg(item->width())
                                   .arg(item->height())
                                   .arg(flow->width())
                                   .arg(flow->height())));
                QVERIFY(!item->size().isEmpty());
            }
            // The flow's position is used as an offset into the area's coordinates, so the
            // highlighted word's box can be tested against the area's rectangle.
            const QRect inArea = highlighted->geometry().translated(flow->pos());
            QVERIFY2(area->rect().contains(inArea),
                qPrintable(QStringLiteral("step %1: the highlighted word ends at %2, the area at %3")
                               .arg(step)
                               .arg(inArea.bottom())
                               .arg(area->rect().bottom())));
            QVERIFY(highlighted->isVisible());
            // The last item is below the first only once the reveal has wrapped. The wrapped flag
            // limits the screenshot to the first such step.
            if (highlighted->y() > items.first()->y() && !wrapped) {
                wrapped = true;
                const QString name = QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/") + rawValue(style);
                QVERIFY(onBackdrop(card.grab(), true, 20).save(name + QStringLiteral("-listening-reveal.png")));
            }
            clock.advance(HUDView::revealInterval);
        }
        QVERIFY2(wrapped, "the revealed words never wrapped into a second row");
    }

    // The stop disc and the recording dot use the platform's red, as every other red of the app.
    void recordingRedsAreThePlatformRed()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Card card(HUDOverlayStyle::dark);
        card.showListening(clock, false);
        const QImage image = card.grab();
        auto *dot = card.view().findChild<HUDRecordingDot *>();
        QVERIFY(dot);
        // The dot's centre pixel must lie within 2 of (255, 59, 48) in every channel.
        const QColor dotColor = image.pixelColor(dot->mapTo(&card.view(), dot->rect().center()));
        QVERIFY2(qAbs(dotColor.red() - 255) <= 2 && qAbs(dotColor.green() - 59) <= 2 && qAbs(dotColor.blue() - 48) <= 2,
            qPrintable(dotColor.name()));

        HUDSymbolButton *stop = nullptr;
        // The Stop button is found by its tooltip among all symbol buttons; if several match, the
        // last one is used.
        for (auto *button : card.view().findChildren<HUDSymbolButton *>()) {
            if (button->toolTip() == QLatin1String("Stop recording"))
                stop = button;
        }
        QVERIFY(stop && stop->isVisible());
        // The disc at opacity 0.9 over the dark card: the red's green and blue show through.
        const QColor disc = image.pixelColor(stop->mapTo(&card.view(), QPoint(4, stop->height() / 2)));
        QVERIFY2(disc.red() > 220 && disc.green() >= 45 && disc.green() <= 75 && disc.blue() >= 35 && disc.blue() <= 65,
            qPrintable(disc.name()));
    }

    // A symbol that the desktop's theme has only under a shorter name comes from Breeze by its
    // own name: Adwaita has no "edit-delete-remove", and Qt's loader would stand in Adwaita's
    // "edit-delete" for it.
    void symbolsAreTakenByTheirExactName()
    {
        // The theme guard lives only for this call. The returned image is computed before the
        // guard restores the previous theme.
        const auto pictureOf = [](const QString &theme, const QString &name) {
            const auto guard = iconThemeSetTo(theme);
            return ThemeIcons::tinted(name, 13, Qt::black, 1.0).toImage();
        };
        const QImage cross = pictureOf(QStringLiteral("Adwaita"), OverlayIcons::cancel);
        QVERIFY(!cross.isNull());
        // The cancel symbol is identical under Adwaita and Breeze and differs from Adwaita's
        // "edit-delete".
        QCOMPARE(cross, pictureOf(QStringLiteral("breeze"), OverlayIcons::cancel));
        QVERIFY(cross != pictureOf(QStringLiteral("Adwaita"), QStringLiteral("edit-delete")));
        // A name the theme has is its own.
        QCOMPARE(pictureOf(QStringLiteral("Adwaita"), OverlayIcons::copy),
            pictureOf(QStringLiteral("Adwaita"), OverlayIcons::copy + QStringLiteral("-symbolic")));
    }

    // Under the Adwaita icon theme every line symbol of the overlay draws as lines: the cancel
    // button its cross, reset its arrow, Copy its sheets; none is a filled blob.
    void symbolsUnderAdwaitaAreGlyphs_data()
    {
        QTest::addColumn<HUDOverlayStyle>("style");
        QTest::newRow("dark") << HUDOverlayStyle::dark;
        QTest::newRow("light") << HUDOverlayStyle::light;
    }

    void symbolsUnderAdwaitaAreGlyphs()
    {
        QFETCH(HUDOverlayStyle, style);
        // Adwaita stays set for the whole test and is restored when the guard leaves scope.
        const auto adwaita = iconThemeSetTo(QStringLiteral("Adwaita"));
        ManualClock clock;
        ScopedClock scoped(clock);
        Card card(style);
        QStringList problems;
        // isBlob runs first and fills coverage, and the last branch reads that value. Each failure
        // is appended to the list rather than stopping the test, so one run reports every faulty
        // symbol.
        const auto check = [&problems, &card](const QImage &image, const QString &name, QWidget *button, QRect area) {
            const QRect place = DesktopLook::placeIn(image, &card.view(), button, area);
            const QColor surface = DesktopLook::surfaceOf(image, place);
            double coverage = 0;
            if (DesktopLook::isBlob(image, place, surface, &coverage))
                problems << QStringLiteral("%1 is a blob (%2 of its box)").arg(name).arg(coverage);
            else if (!DesktopLook::isOneColour(image, place, surface))
                problems << name + QStringLiteral(" is a full-colour picture");
            else if (coverage == 0)
                problems << name + QStringLiteral(" shows nothing");
        };
        card.showListening(clock, false);
        QImage image = card.grab();
        HUDListeningContent *listening = card.view().listeningContent();
        // The symbol inside each button, clear of the disc's outline.
        const auto centre = [](QWidget *button, int side) {
            // A square of the given side centred in the button; 18 px keeps the sample clear of
            // the disc's outline.
            return QRect((button->width() - side) / 2, (button->height() - side) / 2, side, side);
        };
        check(image, QStringLiteral("cancel"), listening->cancelButton(), centre(listening->cancelButton(), 18));
        check(image, QStringLiteral("reset"), listening->resetButton(), centre(listening->resetButton(), 18));
        card.showDone(QStringLiteral("Done."));
        image = card.grab();
        HUDCapsuleButton *copy = card.view().doneContent()->copyButton();
        // The Copy symbol's own rectangle, grown by 1 px on each side, so the edges of its strokes
        // are included.
        check(image, QStringLiteral("copy"), copy, copy->symbolRect().toAlignedRect().adjusted(-1, -1, 1, 1));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Four pictures per style: listening with no words, listening with words, finalizing and done.
    // Each is saved on a gradient backdrop with a 20 px margin.
    void savesScreenshotsOfEachContentInEachStyle()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        const QString folder = QStringLiteral(QUILLVANE_SCREENSHOT_DIR);
        for (HUDOverlayStyle style : allCases<HUDOverlayStyle>()) {
            Card card(style);
            const QString name = folder + QLatin1Char('/') + rawValue(style);
            card.showListening(clock, false);
            QVERIFY(onBackdrop(card.grab(), true, 20).save(name + QStringLiteral("-listening-empty.png")));
            // The second showListening call on the same card adds the words to the empty listening
            // state already shown.
            card.showListening(clock, true);
            QVERIFY(onBackdrop(card.grab(), true, 20).save(name + QStringLiteral("-listening.png")));
            card.showFinalizing();
            QVERIFY(onBackdrop(card.grab(), true, 20).save(name + QStringLiteral("-finalizing.png")));
            card.showDone(QStringLiteral("The quick brown fox jumps over the lazy dog. It then naps in the sun for "
                                         "the rest of the afternoon, quite pleased with itself."));
            QVERIFY(onBackdrop(card.grab(), true, 20).save(name + QStringLiteral("-done.png")));
        }
        QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")});
        // The mid-reveal pictures are revealedWordsStayInsideTheFlow's.
        pictures.removeIf([](const QString &name) { return name.endsWith(QStringLiteral("-listening-reveal.png")); });
        // The 16 expected pictures are four pictures for each of four styles.
        QCOMPARE(pictures.size(), 16);
    }
};

QUILLVANE_TEST_MAIN(TestHUDLook)
#include "test_hud_look.moc"
