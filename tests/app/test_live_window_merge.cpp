/*
 * Table-driven test of mergeLiveWindow, which returns what is left of the current window text once
 * its overlap with the previous text is cut away. Each row gives both texts and the expected
 * result. The rows fix how the text is split into words (on spaces, not on line breaks) and which
 * differences are ignored when words are compared (case, trailing punctuation, Unicode
 * composition). They also fix which overlap is cut: a tail of the previous text at the start, or
 * else a shared leading run.
 */
#include "TestMain.h"

#include "app/livemerge/LiveWindowMerge.h"

class TestLiveWindowMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("three-word anchor") << "Hello world this is a test" << "this is a test of the system" << "of the system";
        // Words compare without case and without trailing punctuation, so "Hello," matches "hello"
        // and "World." matches "world".
        QTest::newRow("case and punctuation") << "Hello, World." << "hello world again" << "again";
        // The overlap is taken as far right as it reaches in the current text, so all four "go"
        // are cut and only "now" is left.
        QTest::newRow("rightmost anchor wins") << "go go go" << "go go go go now" << "now";
        // No tail of the previous text starts the current one, so the shared leading words "the
        // quick" are dropped instead.
        QTest::newRow("common prefix") << "the quick brown fox" << "the quick red fox jumps" << "red fox jumps";
        QTest::newRow("nothing shared") << "alpha beta" << "gamma delta" << "gamma delta";
        // Output words are joined again with single spaces, so runs of spaces and the outer
        // whitespace disappear.
        QTest::newRow("no previous words") << "  \n " << "  one   two  " << "one two";
        QTest::newRow("ends with anchor") << "a b c d" << "a b c d" << "";
        QTest::newRow("short, prefix covers all") << "a b c d e" << "a b" << "";
        QTest::newRow("short, no prefix") << "a b c d e" << "x y" << "x y";
        QTest::newRow("no new words") << "a b" << "" << "";
        QTest::newRow("punctuation-only words match") << "so - well …" << "- well … and then" << "and then";
        QTest::newRow("inner punctuation stays") << "it's fine" << "its fine now" << "its fine now";
        QTest::newRow("composed vs decomposed") << QString::fromUtf8("caf\u00e9 cr\u00e8me") << QString::fromUtf8("cafe\u0301 cre\u0300me br\u00fbl\u00e9e") << QString::fromUtf8("br\u00fbl\u00e9e");
        QTest::newRow("unicode case") << QString::fromUtf8("STRASSE ÄPFEL") << QString::fromUtf8("strasse äpfel essen") << "essen";
        QTest::newRow("line break stays in word") << "one two\nthree" << "one two\nthree four" << "four";
        // "two\nthree" is one word here and does not equal "two", so only the shared leading "one"
        // is cut.
        QTest::newRow("line break does not match space") << "one two three" << "one two\nthree four" << "two\nthree four";
        // clang-format on
    }
    void merge()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        // The current text is the first argument and the previous text the second.
        QTEST(mergeLiveWindow(current, previous), "expected");
    }
};

QUILLVANE_TEST_MAIN(TestLiveWindowMerge)
#include "test_live_window_merge.moc"
