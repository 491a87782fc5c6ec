#include "TestMain.h"

#include "platform/signals/TerminationSignals.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <csignal>

#include <sys/types.h>

// The signals that end a session reach the event loop as `received`, a signal ignored at start
// stays ignored, and the process's earlier handling comes back when the event loop has ended.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalArrivesInTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void signalArrivesInTheEventLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignals termination;
        QVERIFY(termination.isActive());
        QSignalSpy received(&termination, &TerminationSignals::received);
        // Without the handler the default action would end this test process here.
        QCOMPARE(::raise(signalNumber), 0);
        // Nothing is emitted inside the handler itself.
        QCOMPARE(received.count(), 0);
        QVERIFY(received.wait(10000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toInt(), signalNumber);

        // Two signals in a row are both reported.
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(::raise(signalNumber), 0);
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(1).first().toInt(), SIGTERM);
        QCOMPARE(received.at(2).first().toInt(), signalNumber);
    }

    // A signal the process was started with ignored (nohup, `trap '' HUP`) stays ignored while
    // the object lives; every signal has its earlier handling back once it goes.
    void dispositionAtStartIsKept_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("ignoredAtStart");
        for (const int signalNumber : TerminationSignals::handledSignals) {
            const QByteArray name = signalNumber == SIGTERM ? "SIGTERM" : signalNumber == SIGHUP ? "SIGHUP" : "SIGINT";
            QTest::newRow(name + ", default") << signalNumber << false;
            QTest::newRow(name + ", ignored") << signalNumber << true;
        }
    }

    void dispositionAtStartIsKept()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, ignoredAtStart);
        struct sigaction start
        { };
        start.sa_handler = ignoredAtStart ? SIG_IGN : SIG_DFL;
        sigemptyset(&start.sa_mask);
        struct sigaction original
        { };
        QCOMPARE(::sigaction(signalNumber, &start, &original), 0);
        const auto putBack = qScopeGuard([&] { ::sigaction(signalNumber, &original, nullptr); });

        {
            TerminationSignals termination;
            QVERIFY(termination.isActive());
            QCOMPARE(termination.handles(signalNumber), !ignoredAtStart);
            struct sigaction during
            { };
            QCOMPARE(::sigaction(signalNumber, nullptr, &during), 0);
            QCOMPARE(during.sa_handler == SIG_IGN, ignoredAtStart);
            if (ignoredAtStart) {
                // The process lives on, and nothing reaches the event loop.
                QSignalSpy received(&termination, &TerminationSignals::received);
                QCOMPARE(::raise(signalNumber), 0);
                QCoreApplication::processEvents();
                QCOMPARE(received.count(), 0);
            }
        }
        struct sigaction after
        { };
        QCOMPARE(::sigaction(signalNumber, nullptr, &after), 0);
        QVERIFY(after.sa_handler == start.sa_handler);

        // A second instance after the first works the same.
        TerminationSignals again;
        QCOMPARE(again.handles(signalNumber), !ignoredAtStart);
    }

    // The first signal takes the quit path; once the event loop has ended, a further SIGTERM or
    // SIGINT ends a process whose exit hangs.
    void aSignalAfterTheEventLoopEndsTheProcess_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void aSignalAfterTheEventLoopEndsTheProcess()
    {
        QFETCH(int, signalNumber);
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(TERMINATION_HELPER));
        const auto stopHelper = qScopeGuard([&helper] {
            helper.kill();
            helper.waitForFinished(5000);
        });
        QByteArray output;
        const auto printed = [&helper, &output](const QByteArray &line) {
            output += helper.readAllStandardOutput();
            return output.contains(line + '\n');
        };
        QVERIFY2(QTest::qWaitFor([&] { return printed("ready"); }, 20000), output.constData());
        QCOMPARE(::kill(pid_t(helper.processId()), signalNumber), 0);
        QVERIFY2(QTest::qWaitFor([&] { return printed("past the event loop"); }, 20000), output.constData());
        QVERIFY(printed("received " + QByteArray::number(signalNumber)));

        QCOMPARE(::kill(pid_t(helper.processId()), signalNumber), 0);
        QVERIFY2(helper.waitForFinished(20000), "the process lived on after a signal past its event loop");
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    }
};

QUILLVANE_TEST_MAIN(TestTerminationSignals)
#include "test_termination_signals.moc"
