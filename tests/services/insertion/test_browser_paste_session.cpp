// Dictated text pasted into Chromium, which fetches the clipboard on Ctrl+V whatever has the
// focus: where its page can be read on the accessibility bus, a page whose focused element takes
// no text gets no keystroke, and the user is told where the text is.
#include "TestMain.h"

#include "ChromiumWindow.h"
#include "InsertionSession.h"
#include "TextWindowProcess.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QString dictated = QStringLiteral("Grüße, dictated into the page");

} // namespace

// Registers FocusedElementText with Qt's meta-type system so a data column can hold it and QFETCH
// can read it back.
Q_DECLARE_METATYPE(FocusedElementText)

class TestBrowserPasteSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPasteCountsOnlyWhereThePageTakesText_data()
    {
        QTest::addColumn<bool>("textAreaFocused");
        QTest::addColumn<FocusedElementText>("focused");
        // Each row pairs where the focus is put with what the accessibility bus must then report
        // for the page.
        QTest::newRow("the text area has the focus") << true << FocusedElementText::takesText;
        QTest::newRow("the page itself has the focus") << false << FocusedElementText::takesNoText;
    }

    void aPasteCountsOnlyWhereThePageTakesText()
    {
        QFETCH(bool, textAreaFocused);
        QFETCH(FocusedElementText, focused);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE(SessionFeature::accessibilityBus);
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("chromium"));
        ChromiumWindow chromium({textAreaFocused, true});
        QString error;
        QVERIFY2(chromium.start(&error), qPrintable(error));
        // Chromium builds the page's accessible tree a while after showing it.
        AtspiTextInsertion accessibility;
        QTRY_COMPARE_WITH_TIMEOUT(accessibility.focusedElementText(chromium.processId()), focused, 30000);

        PendingInsertion pending;
        QStringList notices;
        pending.injector->setNoticeHandler([&notices](const QString &message) { notices << message; });
        // previousApp must already be set before the other window is raised, and its name goes
        // into the notice that the second row expects.
        QVERIFY(pending.injector->previousApp());
        const QString name = pending.injector->previousApp()->name;
        QVERIFY(pending.other.bringToFront());
        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        const QString taken = QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app");
        const QString notSent
            = QStringLiteral("[TextInjector] ⚠️ The frontmost app takes no text here — no keystroke sent");
        // Either log line ends the wait of up to 20 s, so both rows share it. The branch below
        // then demands the line its own row expects and prints the log on failure.
        QTRY_VERIFY2_WITH_TIMEOUT(pending.log.lines.contains(taken) || pending.log.lines.contains(notSent),
            qPrintable(pending.log.lines.join(u'\n')), 20000);
        if (textAreaFocused) {
            QTRY_COMPARE_WITH_TIMEOUT(chromium.received(), dictated, 20000);
            QVERIFY2(pending.log.lines.contains(taken), qPrintable(pending.log.lines.join(u'\n')));
            QCOMPARE(notices, QStringList {});
        } else {
            QVERIFY2(pending.log.lines.contains(notSent), qPrintable(pending.log.lines.join(u'\n')));
            QCOMPARE(notices,
                QStringList {
                    QStringLiteral("%1 did not take the text. It is on the clipboard: paste it where it can go.")
                        .arg(name)});
            // No keystroke was sent, so the page must have received nothing.
            QCOMPARE(chromium.received(), QString());
        }
        // In both rows the dictated text is still on the clipboard afterwards.
        QCOMPARE(QGuiApplication::clipboard()->text(), dictated);
        // The injection must leave no key pressed.
        QVERIFY(!anyKeyDown());
    }
};

QUILLVANE_TEST_MAIN(TestBrowserPasteSession)
#include "test_browser_paste_session.moc"
