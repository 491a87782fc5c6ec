/*
 * Points the accessibility bus address at a socket that does not exist and checks that an
 * accessibility insertion then falls back to the Ctrl+V keystroke. The text must still arrive
 * once, and the log must never claim an accessibility insertion.
 */
#include "TestMain.h"

#include "InsertionSession.h"
#include "TextWindowProcess.h"

class TestTextInjectorWithoutAtspi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No accessibility bus to be found: libatspi connects on first use, which comes later.
        qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/quillvane-no-accessibility-bus");
    }

    void accessibilityFallsBackToTheKeystroke()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        OtherWindow other;
        QVERIFY(other.bringToFront());

        injector->insertText(QStringLiteral("fallback text"), TextInjectionMethod::accessibility);
        QTRY_VERIFY_WITH_TIMEOUT(!injector->previousApp(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), QStringLiteral("fallback text"), 10000);
        const QString pasted = QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app");
        QTRY_VERIFY2_WITH_TIMEOUT(log.lines.contains(pasted), qPrintable(log.lines.join(u'\n')), 10000);
        const qsizetype notFound = log.lines.indexOf(QStringLiteral("[TextInjector] Could not get focused element"));
        QVERIFY2(notFound >= 0, qPrintable(log.lines.join(u'\n')));
        // The paste line must directly follow the failure line: the fallback comes right after the
        // focused element could not be read, with nothing logged between them.
        QCOMPARE(log.lines.indexOf(pasted), notFound + 1);
        // Only the keystroke path may have delivered the text.
        QVERIFY(!log.lines.contains(QStringLiteral("[TextInjector] ✅ Injected via Accessibility")));
        QCOMPARE(target.receivedText(), QStringLiteral("fallback text"));
    }
};

QUILLVANE_TEST_MAIN(TestTextInjectorWithoutAtspi)
#include "test_text_injector_without_atspi.moc"
