/*
 * Checks WordErrorRate in two ways. The static errors counts word edits between what was said and
 * what was heard, and the data rows show that case, punctuation and hyphens make no difference. An
 * instance adds sentences one at a time, keeps the errors and the said words as running totals,
 * and gives their ratio.
 */
#include "TestMain.h"

#include "WordErrorRate.h"

// The measure the speech tests judge transcripts by: a fault here would let wrong words pass.
class TestWordErrorRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsWordEdits_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<int>("errors");
        QTest::newRow("same words, other case and punctuation")
            << QStringLiteral("Could you tell me, please?") << QStringLiteral(" could you Tell me please") << 0;
        QTest::newRow("hyphen splits words")
            << QStringLiteral("a well-known fact") << QStringLiteral("a well known fact") << 0;
        QTest::newRow("substitution") << QStringLiteral("the lazy dog") << QStringLiteral("the lazy nog") << 1;
        // Either path costs two edits: delete "along" and insert "long", or substitute "along" and
        // "the" in turn.
        QTest::newRow("deletion and insertion")
            << QStringLiteral("we walked along the beach") << QStringLiteral("we walked the long beach") << 2;
        // Every said word is a deletion, so four words give four errors.
        QTest::newRow("nothing heard") << QStringLiteral("four words were said") << QString() << 4;
        // With nothing said, each heard word is an insertion.
        QTest::newRow("words heard in silence") << QString() << QStringLiteral("thank you") << 2;
    }

    void countsWordEdits()
    {
        QFETCH(QString, said);
        QFETCH(QString, heard);
        QFETCH(int, errors);
        QCOMPARE(WordErrorRate::errors(said, heard), errors);
    }

    void rateSumsTheSentences()
    {
        WordErrorRate rate;
        QCOMPARE(rate.add(QStringLiteral("one two three"), QStringLiteral("one two three")), 0);
        // "four" becomes "for" (one substitution) and "six" is inserted (one insertion), so this
        // sentence has 2 errors.
        QCOMPARE(rate.add(QStringLiteral("four five"), QStringLiteral("for five six")), 2);
        QCOMPARE(rate.errors(), 2);
        // Only said words are counted, 3 + 2 = 5; the heard words would give 6.
        QCOMPARE(rate.words(), 5);
        // The rate is errors over said words, 2 / 5 = 0.4.
        QCOMPARE(rate.rate(), 0.4);
    }
};

QUILLVANE_TEST_MAIN(TestWordErrorRate)
#include "test_word_error_rate.moc"
