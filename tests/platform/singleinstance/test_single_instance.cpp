/*
 * Tests LocalSocketSingleInstance, which claims a folder through a lock file and a local socket.
 * The first claimer wins and listens; a later claimer, in another process or in this one, is
 * refused and sends a reopen request, which the winner emits as reopenRequested. HelperProcess
 * runs the separate helper program against the same folder and collects its standard output, so a
 * test can wait for its lines while the event loop runs. The cases cover repeated launches, a
 * holder killed without cleanup, release when the instance is destroyed, unrelated connections,
 * and the choice of a private runtime folder.
 */
#include "TestMain.h"

#include "platform/singleinstance/LocalSocketSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

#include <pwd.h>
#include <unistd.h>

namespace {

// A helper process claiming the instance in `folder`.
class HelperProcess
{
public:
    explicit HelperProcess(const QString &folder)
    {
        m_process.setProgram(QStringLiteral(SINGLEINSTANCE_HELPER));
        m_process.setArguments({folder});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The helper's standard error goes straight to the test's, while standard output is kept
        // for waitForLine and output.
        m_process.start();
    }
    ~HelperProcess()
    {
        // A helper that won the claim runs until killed, so it has to be ended here to keep it
        // from outliving the test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits, with the event loop running, until the helper has printed `line`.
    bool waitForLine(const QByteArray &line)
    {
        QDeadlineTimer deadline(10000);
        // Matches whole lines: with output "second\nreopened\n" the parts are "second", "reopened"
        // and "", so waiting for "reopen" does not match "reopened".
        while (!m_output.split('\n').contains(line)) {
            if (deadline.hasExpired())
                return false;
            // qWait runs the event loop, which lets an instance living in this process accept and
            // answer the helper's request while we poll every 10 ms.
            QTest::qWait(10);
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    // Waits, with the event loop running, for the helper to exit; its exit code.
    int waitForExit()
    {
        QDeadlineTimer deadline(10000);
        while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        m_output += m_process.readAllStandardOutput();
        // Returns -1 when the helper is still running after 10 s, which no real exit code can be
        // confused with.
        return m_process.state() == QProcess::NotRunning ? m_process.exitCode() : -1;
    }

    void crash()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondLaunchAsksTheFirstToReopen()
    {
        QTemporaryDir folder;
        LocalSocketSingleInstance first(folder.path());
        QVERIFY(first.claim());
        QVERIFY(first.claim()); // asking again changes nothing
        QSignalSpy reopen(&first, &SingleInstance::reopenRequested);

        // The helper's reopen request is answered only because waitForExit keeps this process's
        // event loop running for `first`.
        HelperProcess second(folder.path());
        QCOMPARE(second.waitForExit(), 0);
        // An exact comparison, so the output must contain nothing but these two lines.
        QCOMPARE(second.output(), QByteArray("second\nreopened\n"));
        QCOMPARE(reopen.size(), 1);

        // Every later launch is answered too.
        HelperProcess third(folder.path());
        QCOMPARE(third.waitForExit(), 0);
        QCOMPARE(reopen.size(), 2);
    }

    void aLaterInstanceInThisProcessIsNotFirst()
    {
        QTemporaryDir folder;
        HelperProcess running(folder.path());
        QVERIFY(running.waitForLine("first"));

        LocalSocketSingleInstance later(folder.path());
        QVERIFY(!later.claim());
        // True here means the running helper answered the request.
        QVERIFY(later.requestReopen());
        QVERIFY(running.waitForLine("reopen"));
    }

    void aCrashedInstanceDoesNotBlockTheNextStart()
    {
        QTemporaryDir folder;
        {
            HelperProcess crashed(folder.path());
            QVERIFY(crashed.waitForLine("first"));
            crashed.crash();
        }
        // The crash left its lock and socket files behind.
        QVERIFY(QFile::exists(folder.filePath(QString::fromLatin1(LocalSocketSingleInstance::lockFileName))));
        QVERIFY(QFile::exists(folder.filePath(QString::fromLatin1(LocalSocketSingleInstance::socketFileName))));

        LocalSocketSingleInstance next(folder.path());
        // The test expects the claim to succeed even though the crashed holder's files are still
        // there.
        QVERIFY(next.claim());
        QSignalSpy reopen(&next, &SingleInstance::reopenRequested);
        HelperProcess second(folder.path());
        QCOMPARE(second.waitForExit(), 0);
        QCOMPARE(reopen.size(), 1);
    }

    void endingTheInstanceFreesItForTheNextOne()
    {
        QTemporaryDir folder;
        {
            LocalSocketSingleInstance first(folder.path());
            QVERIFY(first.claim());
        }
        // Destroying the claimed instance removed its socket file.
        QVERIFY(!QFile::exists(folder.filePath(QString::fromLatin1(LocalSocketSingleInstance::socketFileName))));
        HelperProcess next(folder.path());
        QVERIFY(next.waitForLine("first"));
    }

    void strangersAreNotTakenForAReopen()
    {
        QTemporaryDir folder;
        LocalSocketSingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy reopen(&first, &SingleInstance::reopenRequested);

        QLocalSocket stranger;
        stranger.connectToServer(first.socketPath());
        QVERIFY(stranger.waitForConnected(5000));
        // A line that is not a reopen request: the instance is expected to drop the connection and
        // emit nothing.
        stranger.write("open the pod bay doors\n");
        // QTRY keeps the event loop running until the instance's side closes the connection.
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(reopen.size(), 0);
    }

    void aRuntimeFolderOthersCanEnterIsNotUsed()
    {
        // Qt refuses a runtime folder that is not private (mode 0700), both the one named by
        // XDG_RUNTIME_DIR and its own fallback in the temporary folder.
        QTemporaryDir shared;
        // Mode 0755: group and others may enter and list the folder.
        QVERIFY(QFile::setPermissions(shared.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther));
        // The fallback is given the same open mode, so it is refused too.
        const QString fallback
            = QDir::tempPath() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        QVERIFY(QDir().mkpath(fallback));
        QVERIFY(QFile::setPermissions(fallback, QFile::permissions(shared.path())));
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // XDG_RUNTIME_DIR is changed only around the construction and put back right after, so the
        // paths must be chosen when the instance is built.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));

        LocalSocketSingleInstance instance;
        qputenv("XDG_RUNTIME_DIR", runtime);
        QDir().rmdir(fallback);

        // Neither the working folder nor a name that every user of the computer shares.
        const QFileInfo lock(instance.lockPath());
        QVERIFY2(lock.isAbsolute(), qPrintable(instance.lockPath()));
        QVERIFY(QFileInfo(instance.socketPath()).isAbsolute());
        // The folder holding the lock must grant no group read and no read or execute to others.
        QCOMPARE(QFile::permissions(lock.absolutePath()) & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
            QFile::Permissions());
        QVERIFY(instance.claim());
    }
};

QUILLVANE_TEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
