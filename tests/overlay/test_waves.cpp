/*
 * Tests the geometry of the waveform and animated-wave bars and how AnimatingWaveView follows the
 * clock and its visibility. WaveformView::barRects lays out the most recent levels that fit at a
 * fixed stride from the left edge, with heights scaled, clamped and vertically centred.
 * AnimatingWaveView::barRects centres as many bars as fit and shapes their heights with a sine
 * wave moved by its last argument. The widget tests check that clockSeconds reads the installed
 * clock and that animation runs only while the wave is visible.
 */
#include "TestMain.h"

#include "overlay/AnimatingWaveView.h"
#include "overlay/WaveformView.h"
#include "platform/clock/ManualClock.h"

#include <QImage>

#include <cmath>

using namespace std::chrono_literals;

class TestWaves : public QObject
{
    Q_OBJECT

private:
    // Level i is i / 1000, so with the 1000 gain used below, bar i's scaled level is i, and every
    // bar after the first hits the 16-point cap.
    static QList<float> ramp(int count)
    {
        QList<float> values;
        for (int index = 0; index < count; ++index)
            values.append(float(index) / 1000.0f);
        return values;
    }

private Q_SLOTS:
    void waveformDrawsTheLastLevelsThatFit_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("expectedBars");
        // With a bar width of 3 and a gap of 2, the stride is 5: 100 / 5 = 20 bars, while 400 / 5
        // = 80 is more than the 60 levels available.
        QTest::newRow("100 wide shows the last 20 of 60") << 60 << 100.0 << 20;
        QTest::newRow("400 wide shows all 60") << 60 << 400.0 << 60;
        // 104.9 / 5 = 20.98, and only whole strides count, so the result is still 20.
        QTest::newRow("part of a stride does not count") << 60 << 104.9 << 20;
        // Unlike the animated wave, the waveform draws no bar at all when not even one stride
        // fits.
        QTest::newRow("narrower than one stride") << 60 << 4.0 << 0;
        QTest::newRow("no levels") << 0 << 100.0 << 0;
    }

    void waveformDrawsTheLastLevelsThatFit()
    {
        QFETCH(int, levels);
        QFETCH(qreal, width);
        QFETCH(int, expectedBars);
        const QList<float> history = ramp(levels);
        const WaveformView::Parameters parameters {Qt::white, 1000, 3, 2, 4};
        const QList<QRectF> bars = WaveformView::barRects(history, parameters, width, 16);
        QCOMPARE(bars.size(), expectedBars);
        for (int index = 0; index < bars.size(); ++index) {
            // Bars start at the left edge, oldest of the shown levels first.
            QCOMPARE(bars.at(index).left(), index * 5.0);
            QCOMPARE(bars.at(index).width(), 3.0);
            // The shown bars are the last expectedBars levels, oldest first.
            const float value = history.at(levels - expectedBars + index);
            // Height is 16 × level × gain, clamped to between 4 and 16. For example, level 0.002
            // gives 32 and is capped at 16, while level 0 gives the minimum of 4.
            const qreal expectedHeight = std::max(4.0, std::min(16.0, 16.0 * value * 1000));
            QCOMPARE(bars.at(index).height(), expectedHeight);
            QCOMPARE(bars.at(index).center().y(), 8.0);
        }
    }

    void waveformGainSaturatesAndKeepsTheMinimum_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<qreal>("expectedHeight");
        // With gain 8 and height 16: 0.0625 gives 8 and 0.125 gives exactly 16. 0.02 gives 2.56,
        // which is raised to 4, and NaN also falls back to 4.
        QTest::newRow("silence draws the minimum") << 0.0f << 4.0;
        QTest::newRow("below the minimum") << 0.02f << 4.0;
        QTest::newRow("half") << 0.0625f << 8.0;
        QTest::newRow("0.125 fills the height") << 0.125f << 16.0;
        QTest::newRow("loud is capped") << 1.0f << 16.0;
        QTest::newRow("not a number draws the minimum") << std::nanf("") << 4.0;
    }

    void waveformGainSaturatesAndKeepsTheMinimum()
    {
        QFETCH(float, level);
        QFETCH(qreal, expectedHeight);
        const QList<QRectF> bars = WaveformView::barRects({level}, {Qt::white, 8, 3, 2, 4}, 100, 16);
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first().height(), expectedHeight);
        // The top sits at (16 − height) / 2, so every bar stays vertically centred.
        QCOMPARE(bars.first().top(), (16 - expectedHeight) / 2);
    }

    void waveformWithoutStrideDrawsNothing()
    {
        // A zero bar width and gap leave no stride to step by, and an infinite width cannot be
        // divided into bars; both yield no bars instead of looping or overflowing.
        QVERIFY(WaveformView::barRects(ramp(10), {Qt::white, 1, 0, 0, 4}, 100, 16).isEmpty());
        QVERIFY(WaveformView::barRects(ramp(10), {Qt::white, 1, 3, 2, 4}, qInf(), 16).isEmpty());
    }

    void animatingWaveIsCentredAndFollowsTheClock()
    {
        const AnimatingWaveView::Parameters parameters {Qt::white, 3, 2};
        // 100 wide: 20 bars spanning 20 × 5 − 2 = 98 points, so 1 point either side.
        const QList<QRectF> bars = AnimatingWaveView::barRects(parameters, 100, 21, 0);
        QCOMPARE(bars.size(), 20);
        QCOMPARE(bars.first().left(), 1.0);
        QCOMPARE(bars.last().right(), 99.0);
        for (int index = 0; index < bars.size(); ++index) {
            // With phase 0, each height is between 12 % and 94 % of the 21-point height, following
            // (sin(0.45 × i) + 1) / 2, and is raised to at least 4.
            const qreal expected = std::max(4.0, 21 * (0.12 + 0.82 * (std::sin(0.45 * index) + 1) / 2));
            QVERIFY(qFuzzyCompare(bars.at(index).height(), expected));
            QVERIFY(qFuzzyCompare(bars.at(index).center().y(), 10.5));
        }
        // The wave travels: a quarter period later the first bar has another height.
        const QList<QRectF> later = AnimatingWaveView::barRects(parameters, 100, 21, 0.39);
        QVERIFY(std::abs(later.first().height() - bars.first().height()) > 3);
        // Narrower than one bar and its gap: a single bar, centred.
        const QList<QRectF> single = AnimatingWaveView::barRects(parameters, 4, 21, 0);
        QCOMPARE(single.size(), 1);
        // The single bar is centred in the 4-point width.
        QCOMPARE(single.first().center().x(), 2.0);
    }

    void animatingWaveReadsTheCurrentClock()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        // clockSeconds reads the clock installed by ScopedClock, so an advance of 1500 ms shows up
        // as exactly 1.5 seconds.
        const double before = AnimatingWaveView::clockSeconds();
        clock.advance(1500ms);
        QCOMPARE(AnimatingWaveView::clockSeconds() - before, 1.5);
    }

    // Animation follows actual visibility: hiding either the wave itself or its parent window
    // stops it, and showing it again restarts it.
    void animatingWaveAnimatesOnlyWhileVisible()
    {
        QWidget window;
        window.resize(200, 40);
        auto *wave = new AnimatingWaveView(&window);
        wave->setGeometry(0, 0, 200, 21);
        // The parent has not been shown yet, so the wave is not visible and does not animate.
        QVERIFY(!wave->isAnimating());
        window.show();
        QVERIFY(wave->isAnimating());
        wave->hide();
        QVERIFY(!wave->isAnimating());
        wave->show();
        QVERIFY(wave->isAnimating());
        window.hide();
        QVERIFY(!wave->isAnimating());
    }
};

QUILLVANE_TEST_MAIN(TestWaves)
#include "test_waves.moc"
