/*
 * Tests the live-transcript text helpers on ASCII, emoji and Devanagari input. liveDisplayTexts
 * trims both texts and fits them into 80 user-perceived characters, counting one for the joining
 * space. New text is kept whole within that limit, and the stable text is cut from its front at a
 * word boundary. graphemeCount and spaceSeparatedWords are also checked on their own.
 */
#include "TestMain.h"

#include "overlay/LiveDisplayTexts.h"

class TestLiveDisplayTexts : public QObject
{
    Q_OBJECT

private:
    // `count` user-perceived characters made of `unit` (which must be one character).
    static QString repeated(const QString &unit, int count)
    {
        QString text;
        for (int index = 0; index < count; ++index)
            text += unit;
        return text;
    }

private Q_SLOTS:
    void cutsToEightyCharactersAtAWordBoundary_data()
    {
        QTest::addColumn<QString>("stable");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("expectedStable");
        QTest::addColumn<QString>("expectedNew");

        const QString a40 = repeated(QStringLiteral("a"), 40);
        const QString b39 = repeated(QStringLiteral("b"), 39);
        QTest::newRow("both empty") << QString() << QString() << QString() << QString();
        // 40 + 1 space + 39 = 80 exactly, so nothing is cut.
        QTest::newRow("exactly 80 joined") << a40 << b39 << a40 << b39;
        // Leading and trailing spaces, tabs and line breaks, including CRLF, are trimmed before
        // counting.
        QTest::newRow("trimmed blanks and line breaks do not count")
            << QStringLiteral("\n  ") + a40 + QStringLiteral(" \t\n")
            << QStringLiteral("  ") + b39 + QStringLiteral("\r\n") << a40 << b39;
        // 81 characters joined: 80 − 1 − 39 = 40 characters of the stable text, cut after its first space.
        QTest::newRow("81 joined cuts the stable text") << QStringLiteral("xy ") + repeated(QStringLiteral("a"), 38)
                                                        << b39 << repeated(QStringLiteral("a"), 38) << b39;
        // Longer than 80 characters, so even with no stable text the new text must be cut.
        const QString words100 = QStringLiteral("one two three four five six seven eight nine ten eleven twelve "
                                                "thirteen fourteen fifteen sixteen seventeen");
        Q_ASSERT(words100.size() > 80);
        // The expected value takes the last 80 characters and drops everything through their first
        // space, so the shown text never starts mid-word.
        const QString tail80 = words100.right(80);
        QTest::newRow("long new text alone")
            << QString() << words100 << QString() << tail80.mid(tail80.indexOf(QLatin1Char(' ')) + 1);
        const QString new79 = repeated(QStringLiteral("n"), 79);
        // 79 + 1 space uses the whole budget, so the stable text is dropped entirely rather than
        // shortened to nothing.
        QTest::newRow("new text of 79 leaves no room for the stable text")
            << repeated(QStringLiteral("s "), 100) << new79 << QString() << new79;
        const QString s200 = repeated(QStringLiteral("s"), 200);
        // The expected 79 shows that one character stays set aside for the joining space even when
        // the new text is empty. The 79-character tail contains no space, so it is kept as it is
        // instead of being dropped.
        QTest::newRow("stable text without spaces is used whole")
            << s200 << QString() << repeated(QStringLiteral("s"), 79) << QString();
        // New text of exactly 80 fills the budget: it is kept uncut even though it holds no space,
        // and the stable text is dropped.
        QTest::newRow("new text of 80 without spaces") << QStringLiteral("stable") << repeated(QStringLiteral("n"), 80)
                                                       << QString() << repeated(QStringLiteral("n"), 80);

        // Emoji of several code points each count as one character.
        const QString family = QStringLiteral("👨‍👩‍👧");
        const QString flag = QStringLiteral("🇫🇷");
        QTest::newRow("80 family emoji are not cut")
            << QString() << repeated(family, 80) << QString() << repeated(family, 80);
        // 81 flags are cut to the last 80, and no flag is split between the two code points that
        // make it.
        QTest::newRow("81 flags keep the last 80 whole")
            << QString() << repeated(flag, 81) << QString() << repeated(flag, 80);
        // The stable budget is 80 − 1 − 40 = 39 emoji, counted as whole emoji rather than code
        // points.
        QTest::newRow("emoji stable with 40 ascii new") << repeated(family, 40) << repeated(QStringLiteral("n"), 40)
                                                        << repeated(family, 39) << repeated(QStringLiteral("n"), 40);
        // Devanagari syllables of a consonant and a vowel sign are one character each.
        const QString ki = QStringLiteral("कि");
        QTest::newRow("80 Devanagari syllables are not cut")
            << repeated(ki, 40) << repeated(ki, 39) << repeated(ki, 40) << repeated(ki, 39);
        // 41 + 1 + 39 = 81, so one syllable goes from the front and 40 whole syllables remain.
        QTest::newRow("81 Devanagari syllables cut whole syllables")
            << repeated(ki, 41) << repeated(ki, 39) << repeated(ki, 40) << repeated(ki, 39);
        // The budget is 80 − 1 − 30 = 49, and the 49-character tail starts inside the first word,
        // so everything through its space goes, leaving the 47 syllables.
        QTest::newRow("Devanagari words cut after the first space")
            << QStringLiteral("नमस्ते ") + repeated(ki, 47) << repeated(QStringLiteral("n"), 30) << repeated(ki, 47)
            << repeated(QStringLiteral("n"), 30);
    }

    void cutsToEightyCharactersAtAWordBoundary()
    {
        QFETCH(QString, stable);
        QFETCH(QString, fresh);
        QFETCH(QString, expectedStable);
        QFETCH(QString, expectedNew);
        const auto [stablePart, newPart] = liveDisplayTexts(stable, fresh);
        QCOMPARE(stablePart, expectedStable);
        QCOMPARE(newPart, expectedNew);
        // The space is counted only when both parts are non-empty; every row must fit in 80.
        const int joined = graphemeCount(stablePart) + graphemeCount(newPart)
            + (!stablePart.isEmpty() && !newPart.isEmpty() ? 1 : 0);
        QVERIFY2(joined <= 80, qPrintable(QString::number(joined)));
    }

    void countsUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << QStringLiteral("abc") << 3;
        QTest::newRow("combining accent") << QStringLiteral("e\u0301") << 1;
        QTest::newRow("family emoji") << QStringLiteral("👨‍👩‍👧") << 1;
        QTest::newRow("Devanagari syllables") << QStringLiteral("किकि") << 2;
        // CR LF forms a single user-perceived character.
        QTest::newRow("CRLF") << QStringLiteral("\r\n") << 1;
    }

    void countsUserPerceivedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(graphemeCount(text), count);
    }

    void splitsWordsAtSpacesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList();
        // Runs of spaces and spaces at either end produce no empty words.
        QTest::newRow("runs and ends") << QStringLiteral("  hello  world ")
                                       << QStringList {QStringLiteral("hello"), QStringLiteral("world")};
        // Only the space character separates words; a line break or tab stays inside the word.
        QTest::newRow("line break and tab stay inside")
            << QStringLiteral("a\nb c\td") << QStringList {QStringLiteral("a\nb"), QStringLiteral("c\td")};
    }

    void splitsWordsAtSpacesOnly()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(spaceSeparatedWords(text), words);
    }
};

QUILLVANE_TEST_MAIN(TestLiveDisplayTexts)
#include "test_live_display_texts.moc"
