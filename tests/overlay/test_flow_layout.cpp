/*
 * Unit tests for the word overlay's layout. The data-driven tests call FlowLayout::measure and
 * FlowLayout::place with an item spacing of 3 and a row spacing of 5, and compare the resulting
 * heights and top-left positions with hand-worked values. The other tests drive WordFlowView
 * through setContent and check the word items it builds, their highlight padding, the reuse of
 * existing items when the text grows, and wrapping at the widget's width.
 */
#include "TestMain.h"

#include "overlay/FlowLayout.h"
#include "overlay/WordFlowView.h"
#include "overlay/WordItem.h"

#include <cmath>

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

class TestFlowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measuresAndPlacesRows_data()
    {
        QTest::addColumn<Sizes>("items");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("expectedHeight");
        QTest::addColumn<Points>("expectedPositions");

        // With no items, the height is 0 and no positions are returned, whatever the width.
        QTest::newRow("no items") << Sizes {} << 100.0 << 0.0 << Points {};
        QTest::newRow("one row") << Sizes {{30, 10}, {40, 10}} << 100.0 << 10.0 << Points {{0, 0}, {33, 0}};
        // 30 + 3 + 40 = 73 fits in 73; the third item starts a row 10 + 5 below.
        QTest::newRow("wraps when the next item overflows")
            << Sizes {{30, 10}, {40, 10}, {10, 10}} << 73.0 << 25.0 << Points {{0, 0}, {33, 0}, {0, 15}};
        // Row height 16, so the 10-high item sits at y = (16 − 10) / 2 = 3. The second item starts
        // at x = 20 + 3 = 23.
        QTest::newRow("shorter item is centred in its row")
            << Sizes {{20, 10}, {20, 16}} << 100.0 << 16.0 << Points {{0, 3}, {23, 0}};
        // The 150-wide item takes row 0 (height 10), and the next item starts at 10 + 5 = 15,
        // giving a total of 25.
        QTest::newRow("too wide item stands alone unshrunk")
            << Sizes {{150, 10}, {10, 10}} << 100.0 << 25.0 << Points {{0, 0}, {0, 15}};
        // Rows start at 0, at 10 + 5 = 15, and at 15 + 12 + 5 = 32, giving a total height of 32 +
        // 10 = 42.
        QTest::newRow("too wide item after others gets its own row")
            << Sizes {{10, 10}, {150, 12}, {10, 10}} << 100.0 << 42.0 << Points {{0, 0}, {0, 15}, {0, 32}};
        // In width 90, 40 + 3 + 40 = 83 fits but adding another 3 + 40 does not. Row 0 is 20 high,
        // so the first item is at y = 5, and row 1 starts at 25. Total height is 25 + 12 = 37.
        QTest::newRow("row height is the tallest item")
            << Sizes {{40, 10}, {40, 20}, {40, 12}} << 90.0 << 37.0 << Points {{0, 5}, {43, 0}, {0, 25}};
    }

    void measuresAndPlacesRows()
    {
        QFETCH(Sizes, items);
        QFETCH(qreal, width);
        QFETCH(qreal, expectedHeight);
        QFETCH(Points, expectedPositions);
        const QSizeF measured = FlowLayout::measure(width, items, 3, 5);
        // The measured width is the proposed width, not the widest row; in the "one row" case the
        // row is 73 wide but 100 is returned.
        QCOMPARE(measured.width(), width);
        QCOMPARE(measured.height(), expectedHeight);
        QCOMPARE(FlowLayout::place(QRectF(0, 0, width, measured.height()), items, 3, 5), expectedPositions);
        // Placing in bounds elsewhere moves every item with them.
        const Points shifted = FlowLayout::place(QRectF(7, 11, width, measured.height()), items, 3, 5);
        for (qsizetype index = 0; index < shifted.size(); ++index)
            QCOMPARE(shifted.at(index), expectedPositions.at(index) + QPointF(7, 11));
    }

    // Without a width the result is infinitely wide, and its height is the tallest item, 14.
    void withoutProposedWidthEverythingGoesInOneRow()
    {
        const QSizeF measured = FlowLayout::measure(std::nullopt, Sizes {{300, 10}, {400, 14}, {500, 12}}, 3, 5);
        QVERIFY(std::isinf(measured.width()));
        QCOMPARE(measured.height(), 14.0);
    }

    void wordFlowShowsPlainThenHighlightedWords()
    {
        // The stable text splits into "one" and "two", dropping leading, trailing and repeated
        // spaces. The fresh text becomes a single item with its newline kept. White and yellow are
        // the plain and highlighted text colours.
        WordFlowView flow;
        const WordFlowView::Content content {QStringLiteral("  one  two "), QStringLiteral("three\nfour"), Qt::white,
            Qt::yellow, Qt::gray, Qt::darkGray};
        flow.setContent(content);
        const auto items = flow.items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->word(), QStringLiteral("one"));
        QCOMPARE(items.at(1)->word(), QStringLiteral("two"));
        QCOMPARE(items.at(2)->word(), QStringLiteral("three\nfour"));
        QVERIFY(!items.at(0)->look().highlighted);
        QCOMPARE(items.at(0)->look().textColor, QColor(Qt::white));
        QVERIFY(items.at(2)->look().highlighted);
        QCOMPARE(items.at(2)->look().textColor, QColor(Qt::yellow));
        // A highlighted word is padded by 5 left and right and 2 above and below.
        WordItem plain;
        plain.setWord(QStringLiteral("three\nfour"), items.at(0)->look());
        QCOMPARE(items.at(2)->sizeHint(), plain.sizeHint() + QSize(10, 4));

        // A flow that grows at its end keeps its earlier items.
        const WordItem *first = items.at(0);
        // The stable text grows at its end and the fresh text changes. The flow ends with four
        // items, and the first item is the same object as before.
        flow.setContent(
            {QStringLiteral("one two three"), QStringLiteral("five"), Qt::white, Qt::yellow, Qt::gray, Qt::darkGray});
        QCOMPARE(flow.items().size(), 4);
        QCOMPARE(flow.items().at(0), first);
        QCOMPARE(flow.items().at(3)->word(), QStringLiteral("five"));
    }

    // Both rows carry no words, one as empty strings and one as spaces only.
    void emptyWordFlowMeasuresZeroHigh_data()
    {
        QTest::addColumn<QString>("stable");
        QTest::addColumn<QString>("fresh");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral(" ");
    }

    void emptyWordFlowMeasuresZeroHigh()
    {
        QFETCH(QString, stable);
        QFETCH(QString, fresh);
        WordFlowView flow;
        flow.setContent({stable, fresh, Qt::white, Qt::white, Qt::gray, Qt::gray});
        QVERIFY(flow.items().isEmpty());
        QCOMPARE(flow.heightForWidth(300), 0);
    }

    // Thirty copies of "word". Very wide, the flow fits in one row; at 328 it must be at least
    // three rows high.
    void wordFlowWrapsAtItsWidth()
    {
        WordFlowView flow;
        QString many;
        for (int index = 0; index < 30; ++index)
            many += QStringLiteral("word ");
        flow.setContent({many, QString(), Qt::white, Qt::white, Qt::gray, Qt::gray});
        const int oneRow = flow.heightForWidth(100000);
        const int narrow = flow.heightForWidth(328);
        QVERIFY(oneRow > 0);
        QVERIFY2(narrow >= 3 * oneRow, qPrintable(QStringLiteral("%1 vs %2").arg(narrow).arg(oneRow)));
        flow.resize(328, narrow);
        flow.layout()->activate();
        // QRect::right() is x + width − 1, so right() < 328 means each item ends inside the
        // 328-wide flow.
        for (const WordItem *item : flow.items())
            QVERIFY(item->geometry().right() < 328);
    }
};

QUILLVANE_TEST_MAIN(TestFlowLayout)
#include "test_flow_layout.moc"
