/*
 * Tests the parts of a model row on the Models tab. It covers ModelRatings' words, levels, colours
 * and per-size tables, ModelRatingBar and LanguageQualityCell, and ModelRowView's choice of state
 * area with its buttons, callbacks, percentage and header tint. The last test covers the language
 * panel the info button opens and closes with a transition. Most tests are data-driven, pairing
 * inputs with expected results.
 */
#include "TestMain.h"

#include "platform/motion/TransitionEffect.h"
#include "services/model/Language.h"
#include "settings/models/LanguagePanel.h"
#include "settings/models/LanguageQualityCell.h"
#include "settings/models/ModelRatingBar.h"
#include "settings/models/ModelRatings.h"
#include "settings/models/ModelRowView.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QToolButton>

using StateArea = ModelRowView::StateArea;

namespace {

// The shape of an icon, whatever its colour.
QImage alphaOf(const QIcon &icon)
{
    // Converting to an alpha-only image of a fixed 11×11 pixmap makes two icons compare by shape
    // alone.
    return icon.pixmap(QSize(11, 11)).toImage().convertToFormat(QImage::Format_Alpha8);
}

} // namespace

class TestModelRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratingWords_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("lit");
        // Indexed by rating 0 to 6. Ratings 0 and 6 both map to the lowest word, so only 1 to 5
        // get their own words.
        const QStringList speed {"Slowest", "Slowest", "Slow", "Medium", "Fast", "Fastest", "Slowest"};
        const QStringList accuracy {"Basic", "Basic", "Fair", "Good", "Great", "Best", "Basic"};
        for (int rating = 0; rating <= 6; ++rating) {
            // Lit bars clamp at five: rating 6 lights 5 and rating 3 lights 3.
            const int lit = std::min(rating, 5);
            QTest::addRow("Speed %d", rating) << "Speed" << rating << speed[rating] << lit;
            QTest::addRow("Accuracy %d", rating) << "Accuracy" << rating << accuracy[rating] << lit;
        }
        // The label is matched case-sensitively, so "speed" is not "Speed" and rating 4 gets the
        // accuracy word "Great".
        QTest::newRow("speed in lower case takes the accuracy words") << "speed" << 4 << "Great" << 4;
        // A negative rating lights no bars and falls back to the lowest speed word.
        QTest::newRow("negative") << "Speed" << -1 << "Slowest" << 0;
    }
    void ratingWords()
    {
        QFETCH(QString, label);
        QFETCH(int, rating);
        QFETCH(QString, word);
        QFETCH(int, lit);
        QCOMPARE(ModelRatings::ratingLabel(label, rating), word);
        ModelRatingBar bar(label, rating, Qt::red);
        QCOMPARE(bar.word(), word);
        QCOMPARE(bar.litBars(), lit);
    }

    void ratingsOfEverySize_data()
    {
        QTest::addColumn<WhisperModelSize>("size");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("accuracy");
        QTest::newRow("tiny") << WhisperModelSize::tiny << 5 << 1;
        QTest::newRow("base") << WhisperModelSize::base << 4 << 2;
        QTest::newRow("small") << WhisperModelSize::small << 3 << 3;
        QTest::newRow("medium") << WhisperModelSize::medium << 2 << 4;
        QTest::newRow("largeV3") << WhisperModelSize::largeV3 << 1 << 5;
        // Turbo pairs the top accuracy with a speed of 4, so speed and accuracy are not mirror
        // images for every size.
        QTest::newRow("largeTurbo") << WhisperModelSize::largeTurbo << 4 << 5;
        QTest::newRow("distilLargeV3") << WhisperModelSize::distilLargeV3 << 4 << 4;
    }
    void ratingsOfEverySize()
    {
        QFETCH(WhisperModelSize, size);
        QFETCH(int, speed);
        QFETCH(int, accuracy);
        const QList<ModelRatings::Rating> ratings = ModelRatings::modelRatings(size);
        QCOMPARE(ratings.size(), 2);
        QCOMPARE(ratings[0].label, QStringLiteral("Speed"));
        QCOMPARE(ratings[0].rating, speed);
        QCOMPARE(ratings[0].color, QColor::fromRgbF(0.95f, 0.55f, 0.10f));
        QCOMPARE(ratings[1].label, QStringLiteral("Accuracy"));
        QCOMPARE(ratings[1].rating, accuracy);
        QCOMPARE(ratings[1].color, QColor::fromRgbF(0.28f, 0.55f, 0.95f));

        const QList<ModelRatings::LanguageQuality> table = ModelRatings::languageQualityTable(size);
        // Each size's table has one entry per language, in the order of allCases<Language>(), with
        // 14 distinct names. An entry counts as supported exactly when its quality is not "—".
        QCOMPARE(table.size(), 14);
        QSet<QString> names;
        for (int i = 0; i < table.size(); ++i) {
            names.insert(table[i].name);
            QCOMPARE(table[i].flag, flag(allCases<Language>()[i]));
            QCOMPARE(table[i].supported, table[i].quality != QStringLiteral("—"));
        }
        QCOMPARE(names.size(), 14);
    }

    void languageQualityMatrix_data()
    {
        QTest::addColumn<WhisperModelSize>("size");
        QTest::addColumn<QString>("words");
        QTest::newRow("tiny") << WhisperModelSize::tiny
                              << "Good Fair Fair Fair Poor Fair Fair Fair Fair Poor Poor Poor Poor Poor";
        QTest::newRow("small") << WhisperModelSize::small
                               << "Great Good Good Good Good Good Good Good Good Good Good Fair Fair Fair";
        QTest::newRow("largeTurbo") << WhisperModelSize::largeTurbo
                                    << "Best Best Great Great Great Great Great Great Great Great Great Good Good Good";
        // Distil supports only the first language; every other entry is "—".
        QTest::newRow("distilLargeV3") << WhisperModelSize::distilLargeV3 << "Best — — — — — — — — — — — — —";
    }
    void languageQualityMatrix()
    {
        QFETCH(WhisperModelSize, size);
        QFETCH(QString, words);
        QStringList actual;
        for (const ModelRatings::LanguageQuality &entry : ModelRatings::languageQualityTable(size))
            actual << entry.quality;
        QCOMPARE(actual.join(QLatin1Char(' ')), words);
        // The language order is the same for every size, so index 1 is French.
        QCOMPARE(ModelRatings::languageQualityTable(size)[1].name, QStringLiteral("French"));
    }

    void qualityLevelsAndColours()
    {
        const QPalette palette;
        QCOMPARE(ModelRatings::qualityLevel("Best"), 5);
        QCOMPARE(ModelRatings::qualityLevel("Poor"), 1);
        // Levels are matched case-sensitively, so "best" is unknown and gets level 0, like "—".
        QCOMPARE(ModelRatings::qualityLevel("best"), 0);
        QCOMPARE(ModelRatings::qualityLevel("—"), 0);
        QCOMPARE(ModelRatings::qualityColor(5, palette), QColor::fromRgbF(0.15f, 0.78f, 0.35f));
        // The level-0 colour is mostly transparent, with alpha 0.15.
        QVERIFY(qAbs(ModelRatings::qualityColor(0, palette).alphaF() - 0.15) < 0.001);

        LanguageQualityCell french(QStringLiteral("🇫🇷"), QStringLiteral("French"), QStringLiteral("Good"), true);
        QCOMPARE(french.toolTip(), QStringLiteral("French: Good"));
        // rgb() drops alpha, so this compares only the "Good" hue. The alpha is checked on its
        // own: a supported cell tints at 0.07.
        QCOMPARE(french.backgroundColor().rgb(), QColor::fromRgbF(0.90f, 0.70f, 0.10f).rgb());
        QVERIFY(qAbs(french.backgroundColor().alphaF() - 0.07) < 0.001);
        // An unknown word lights nothing; supported, its tint is the level-0 colour.
        LanguageQualityCell odd(QStringLiteral("🇫🇷"), QStringLiteral("French"), QStringLiteral("Okay"), true);
        QCOMPARE(odd.qualityLevel(), 0);
        // The cell's alpha is the colour's alpha times 0.07: 0.15 × 0.07 = 0.0105 for level 0.
        QVERIFY(qAbs(odd.backgroundColor().alphaF() - 0.15 * 0.07) < 0.001);
        LanguageQualityCell hindi(QStringLiteral("🇮🇳"), QStringLiteral("Hindi"), QStringLiteral("—"), false);
        QCOMPARE(hindi.toolTip(), QStringLiteral("Hindi: —"));
        // An unsupported cell gets a flat 0.03 alpha, whatever its word.
        QVERIFY(qAbs(hindi.backgroundColor().alphaF() - 0.03) < 0.001);
    }

    void stateArea_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("working");
        QTest::addColumn<StateArea>("area");
        QTest::addColumn<double>("background");
        // The area follows a priority: working gives progress, else active gives active, else
        // cached gives cached, else download. The header tint is 0.05 whenever the row is active,
        // 0.03 when it is only working, and otherwise 0.
        QTest::newRow("nothing") << false << false << false << StateArea::download << 0.0;
        QTest::newRow("cached") << false << true << false << StateArea::cached << 0.0;
        QTest::newRow("active and cached") << true << true << false << StateArea::active << 0.05;
        QTest::newRow("active without files") << true << false << false << StateArea::active << 0.05;
        QTest::newRow("working alone") << false << true << true << StateArea::progress << 0.03;
        QTest::newRow("active and working") << true << true << true << StateArea::progress << 0.05;
    }
    void stateArea()
    {
        QFETCH(bool, active);
        QFETCH(bool, cached);
        QFETCH(bool, working);
        QFETCH(StateArea, area);
        QFETCH(double, background);
        QStringList calls;
        // Callbacks are given in the order download, activate, delete. The clicks below show that
        // setActiveButton calls the second and deleteButton the third.
        ModelRowView row(WhisperModelSize::small,
            {[&] { calls << "download"; }, [&] { calls << "activate"; }, [&] { calls << "delete"; }},
            QColor(108, 99, 255));
        row.show();
        // Progress 0.42 shows as "42%" in the progress area.
        row.setState(active, cached, working, 0.42);
        QCOMPARE(row.stateArea(), area);
        QCOMPARE(row.findChild<QWidget *>("activeBadge")->isVisible(), active);
        QVERIFY(qAbs(row.headerBackground().alphaF() - background) < 0.002);

        const auto visible = [&](const char *name) {
            auto *button = row.findChild<QAbstractButton *>(QString::fromLatin1(name));
            return button && button->isVisible();
        };
        QCOMPARE(visible("downloadButton"), area == StateArea::download);
        QCOMPARE(visible("setActiveButton"), area == StateArea::cached);
        QCOMPARE(visible("deleteButton"), area == StateArea::cached);
        QCOMPARE(row.findChild<QWidget *>("progressArea")->isVisible(), area == StateArea::progress);
        QCOMPARE(row.findChild<QWidget *>("activeMark")->isVisible(), area == StateArea::active);
        if (area == StateArea::progress)
            QCOMPARE(row.percentageText(), QStringLiteral("42%"));

        // Clicks every visible button. In the active and progress areas none is visible, so no
        // callback runs.
        for (const char *name : {"downloadButton", "setActiveButton", "deleteButton"}) {
            if (visible(name))
                QTest::mouseClick(row.findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        }
        const QStringList expected = area == StateArea::download ? QStringList {"download"}
            : area == StateArea::cached                          ? QStringList {"activate", "delete"}
                                                                 : QStringList {};
        QCOMPARE(calls, expected);
    }

    void percentage_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0%";
        QTest::newRow("0.5") << 0.5 << "50%";
        // 0.999 shows as 99%, so the percentage is truncated, not rounded.
        QTest::newRow("0.999") << 0.999 << "99%";
        QTest::newRow("1") << 1.0 << "100%";
    }
    void percentage()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        // Empty callbacks are enough because nothing is clicked.
        ModelRowView row(WhisperModelSize::tiny, {}, Qt::blue);
        row.setState(false, false, true, progress);
        QCOMPARE(row.percentageText(), text);
    }

    void infoButtonTogglesTheLanguagePanel()
    {
        ModelRowView row(WhisperModelSize::small, {}, Qt::blue);
        row.show();
        auto *info = row.findChild<QToolButton *>("infoButton");
        QCOMPARE(info->toolTip(), QStringLiteral("Show language compatibility"));
        // The panel is made only when first opened, so before that there is none.
        QVERIFY(!row.languagePanel());
        const QImage closedIcon = alphaOf(info->icon());
        QTest::mouseClick(info, Qt::LeftButton);
        QVERIFY(row.showLanguageInfo());
        LanguagePanel *panel = row.languagePanel();
        QVERIFY(panel && panel->isVisible());
        // The symbol changes its shape (filled), not only its colour.
        QVERIFY(alphaOf(info->icon()) != closedIcon);
        // The panel comes down from its top edge as it fades in, over 0.2 s.
        auto *coming = qobject_cast<TransitionEffect *>(panel->graphicsEffect());
        QVERIFY(coming);
        // An offset of -1.0 starts the panel one height above its place. An opacity below 1 right
        // after the click shows the fade is running.
        QCOMPARE(coming->look().fromOffset, -1.0);
        QVERIFY(coming->opacity() < 1);
        // The effect is removed once the transition ends, within a second.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->graphicsEffect(), 1000);
        QCOMPARE(panel->cells().size(), 14);
        // Two grid rows of seven: English to Portuguese, then Dutch to Hindi.
        QCOMPARE(panel->cells()[6]->name(), QStringLiteral("Portuguese"));
        // Cells 0 to 6 share one top and cell 7 sits lower, which makes two rows of seven.
        QCOMPARE(panel->cells()[6]->geometry().top(), panel->cells()[0]->geometry().top());
        QVERIFY(panel->cells()[7]->geometry().top() > panel->cells()[0]->geometry().top());
        QCOMPARE(panel->cells()[1]->toolTip(), QStringLiteral("French: Good"));
        // New flags keep the panel open.
        row.setState(true, true, false, 0);
        QVERIFY(row.languagePanel());
        QTest::mouseClick(info, Qt::LeftButton);
        QVERIFY(!row.showLanguageInfo());
        // languagePanel() is null as soon as the panel closes, although the widget stays visible
        // while it animates out.
        QVERIFY(!row.languagePanel());
        QCOMPARE(alphaOf(info->icon()), closedIcon);
        // It leaves the same way, and then it is gone.
        const QPointer<LanguagePanel> leaving(panel);
        QVERIFY(leaving->isVisible());
        QVERIFY(qobject_cast<TransitionEffect *>(leaving->graphicsEffect()));
        QTRY_VERIFY_WITH_TIMEOUT(!leaving, 1000);
    }
};

QUILLVANE_TEST_MAIN(TestModelRows)
#include "test_model_rows.moc"
