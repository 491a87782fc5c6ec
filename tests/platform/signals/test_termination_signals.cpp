#include "TestMain.h"

#include "platform/signals/TerminationSignals.h"

#include <QSignalSpy>

#include <csignal>

// The signals that end a session reach the event loop as `received`, and the process's earlier
// handling comes back when the object goes.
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

    void earlierHandlingComesBack()
    {
        struct sigaction ignore
        { };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction before
        { };
        QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);

        {
            TerminationSignals termination;
            struct sigaction during
            { };
            QCOMPARE(::sigaction(SIGHUP, nullptr, &during), 0);
            QVERIFY(during.sa_handler != SIG_IGN);
        }
        struct sigaction after
        { };
        QCOMPARE(::sigaction(SIGHUP, &before, &after), 0);
        QVERIFY(after.sa_handler == SIG_IGN);

        // A second instance after the first works the same.
        TerminationSignals again;
        QSignalSpy received(&again, &TerminationSignals::received);
        QCOMPARE(::raise(SIGHUP), 0);
        QVERIFY(received.wait(10000));
    }
};

QUILLVANE_TEST_MAIN(TestTerminationSignals)
#include "test_termination_signals.moc"
