// Dictated text inserted into a GTK 3 and a GTK 4 text view on the accessibility bus. A text view
// that only shows its text still lists the EditableText interface, and GTK 3's is asked to paste
// (and fetches the clipboard) on Ctrl+V: whether it takes text is read from its states before
// anything is sent, so that a read-only view receives no keystroke and the user is told at once,
// whichever way the text was to be sent, and an editable one receives the text.
#include "TestMain.h"

#include "InsertionSession.h"
#include "TextWindowProcess.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QString dictated = QStringLiteral("Grüße aus Köln 👋🏽 — dictated");
const QString shown = QStringLiteral("Shown text. ");

} // namespace

Q_DECLARE_METATYPE(TextWindowProcess::Toolkit)

class TestGtkTextViewSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAnEditableViewTakesTheText_data()
    {
        QTest::addColumn<TextWindowProcess::Toolkit>("toolkit");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<TextInjectionMethod>("method");
        const QList<QPair<const char *, TextWindowProcess::Toolkit>> toolkits {
            {"GTK 3", TextWindowProcess::Toolkit::gtk3}, {"GTK 4", TextWindowProcess::Toolkit::gtk4}};
        const QList<QPair<const char *, TextInjectionMethod>> methods {
            {"keystroke", TextInjectionMethod::automatic}, {"accessibility", TextInjectionMethod::accessibility}};
        for (const auto &[toolkitName, toolkit] : toolkits) {
            for (const bool readOnly : {true, false}) {
                for (const auto &[methodName, method] : methods) {
                    QTest::addRow("%s, %s, %s", toolkitName, readOnly ? "read-only" : "editable", methodName)
                        << toolkit << readOnly << method;
                }
            }
        }
    }

    void onlyAnEditableViewTakesTheText()
    {
        QFETCH(TextWindowProcess::Toolkit, toolkit);
        QFETCH(bool, readOnly);
        QFETCH(TextInjectionMethod, method);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE(SessionFeature::accessibilityBus);

        TextWindowProcess target(toolkit);
        QStringList arguments {QStringLiteral("--text"), shown};
        if (readOnly)
            arguments << QStringLiteral("--read-only");
        QVERIFY(target.start(arguments));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        // The view appears on the accessibility bus a while after its window.
        AtspiTextInsertion accessibility;
        QTRY_VERIFY_WITH_TIMEOUT(
            accessibility.focusedElementText(target.processId()) != FocusedElementText::unknown, 10000);

        PendingInsertion pending;
        QStringList notices;
        pending.injector->setNoticeHandler([&notices](const QString &message) { notices << message; });
        QVERIFY(pending.injector->previousApp());
        const QString name = pending.injector->previousApp()->name;
        QVERIFY2(name.compare(QStringLiteral("gtk-text-window"), Qt::CaseInsensitive) == 0, qPrintable(name));
        QVERIFY(pending.other.bringToFront());
        pending.injector->insertText(dictated, method);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);

        const QString injected = QStringLiteral("[TextInjector] ✅ Injected via Accessibility");
        const QString pasted = QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app");
        const QString notSent
            = QStringLiteral("[TextInjector] ⚠️ The frontmost app takes no text here — no keystroke sent");
        if (readOnly) {
            QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 10000);
            // Whatever was sent to the view before the notice has reached it by now.
            QVERIFY(target.handledEventsSentSoFar());
            QVERIFY2(target.reports().isEmpty(), qPrintable(target.reports().join(QStringLiteral(", "))));
            QCOMPARE(notices.first(),
                QStringLiteral("%1 did not take the text. It is on the clipboard: paste it where it can go.")
                    .arg(name));
            QVERIFY2(pending.log.lines.contains(notSent), qPrintable(pending.log.lines.join(u'\n')));
            QVERIFY2(!pending.log.lines.contains(injected) && !pending.log.lines.contains(pasted),
                qPrintable(pending.log.lines.join(u'\n')));
            QCOMPARE(target.receivedText(), shown);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), shown + dictated, 10000);
            const bool byKeystroke = method != TextInjectionMethod::accessibility;
            const QString expectedLine = byKeystroke ? pasted : injected;
            QTRY_VERIFY2_WITH_TIMEOUT(
                pending.log.lines.contains(expectedLine), qPrintable(pending.log.lines.join(u'\n')), 10000);
            QVERIFY(target.handledEventsSentSoFar());
            if (byKeystroke)
                QVERIFY2(target.reports().contains(QStringLiteral("paste-clipboard")),
                    qPrintable(target.reports().join(QStringLiteral(", "))));
            else
                QVERIFY2(target.reports().isEmpty(), qPrintable(target.reports().join(QStringLiteral(", "))));
            QCOMPARE(notices, QStringList {});
        }
        QCOMPARE(accessibility.focusedElementText(target.processId()),
            readOnly ? FocusedElementText::takesNoText : FocusedElementText::takesText);
        QCOMPARE(QGuiApplication::clipboard()->text(), dictated);
        QVERIFY(!anyKeyDown());
    }
};

QUILLVANE_TEST_MAIN(TestGtkTextViewSession)
#include "test_gtk_text_view_session.moc"
