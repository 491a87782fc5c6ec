/*
 * Drives the scripted model hub through different orders of hold, release and cancel. It checks
 * that each held download ends exactly once, with the outcome of whichever came first. It also
 * checks that the released signal fires once for each download that goes on. Each download runs as
 * a task whose coroutine stores its result in a shared Download record, which the test reads after
 * settling the clock.
 */
#include "TestMain.h"

#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/tasks/TaskHandle.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Shared between the test and the download's coroutine, so the result outlives whichever of them
// ends first; an empty result means the coroutine has not finished.
struct Download
{
    std::optional<Result<QString>> result;
    std::optional<TaskHandle> task;

    QString outcome() const
    {
        if (!result)
            return QStringLiteral("waiting");
        return result->ok() ? QStringLiteral("installed") : result->error();
    }
};

} // namespace

// The scripted hub stands in for the real one, whose every download ends once: a held download
// goes on once, when it is released or cancelled, whichever comes first.
class TestFakeModelHub : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::shared_ptr<Download> start(FakeModelHub &hub, const QString &variant)
    {
        auto download = std::make_shared<Download>();
        const ModelHubRequest request {QStringLiteral("ggerganov/whisper.cpp"), QStringLiteral("main"),
            QStringLiteral("ggml-tiny.bin"), m_dir.path(), variant};
        // The hub is captured by reference and must outlive the task; the task's token is passed
        // on so cancelling the task reaches the held download.
        download->task = TaskHandle::start([&hub, request, download](CancellationToken token) -> QCoro::Task<> {
            auto downloading = hub.downloadVariant(request, {}, token);
            download->result = co_await downloading;
        });
        return download;
    }

private Q_SLOTS:
    // Empties the folder so a variant installed in an earlier row is not found in the next.
    void init() { QDir(m_dir.path()).removeRecursively(); }

    // Steps: "release", or "cancel N" for the Nth download (from 1); the events of each step are
    // delivered before the next, unless the step ends in "at once".
    void eachHeldDownloadGoesOnOnce_data()
    {
        QTest::addColumn<int>("downloads");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<int>("releases");
        const QString cancelled = QStringLiteral("The download was cancelled.");
        const QString installed = QStringLiteral("installed");
        const QString waiting = QStringLiteral("waiting");
        QTest::newRow("released") << 1 << QStringList {QStringLiteral("release")} << QStringList {installed} << 1;
        QTest::newRow("cancelled, then released")
            << 1 << QStringList {QStringLiteral("cancel 1"), QStringLiteral("release")} << QStringList {cancelled} << 1;
        QTest::newRow("cancelled and released at once")
            << 1 << QStringList {QStringLiteral("cancel 1 at once"), QStringLiteral("release")}
            << QStringList {cancelled} << 1;
        QTest::newRow("released, then cancelled")
            << 1 << QStringList {QStringLiteral("release"), QStringLiteral("cancel 1")} << QStringList {installed} << 1;
        QTest::newRow("released twice") << 1 << QStringList {QStringLiteral("release"), QStringLiteral("release")}
                                        << QStringList {installed} << 1;
        // Releases count downloads that went on, not release calls: here a cancel alone makes 1,
        // and releasing twice still makes 1.
        QTest::newRow("one of two cancelled")
            << 2 << QStringList {QStringLiteral("cancel 1")} << QStringList {cancelled, waiting} << 1;
        QTest::newRow("one of two cancelled, then both released")
            << 2 << QStringList {QStringLiteral("cancel 1"), QStringLiteral("release")}
            << QStringList {cancelled, installed} << 2;
    }

    void eachHeldDownloadGoesOnOnce()
    {
        QFETCH(int, downloads);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, outcomes);
        QFETCH(int, releases);
        FakeModelHub hub;
        QSignalSpy released(&hub, &FakeModelHub::released);
        // Held before any download starts, so every download waits for a release or a cancel.
        hub.hold();
        QList<std::shared_ptr<Download>> started;
        for (int i = 1; i <= downloads; ++i)
            started << start(hub, QStringLiteral("variant-%1").arg(i));
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("release"))
                hub.release();
            else
                started.at(step.section(QLatin1Char(' '), 1, 1).toInt() - 1)->task->cancel();
            if (!step.endsWith(QLatin1String("at once")))
                ManualClock::settle();
        }
        // A last settle delivers the events of a final step that ended in "at once".
        ManualClock::settle();
        QStringList actual;
        for (const auto &download : std::as_const(started))
            actual << download->outcome();
        QCOMPARE(actual, outcomes);
        QCOMPARE(released.size(), releases);
    }
};

QUILLVANE_TEST_MAIN(TestFakeModelHub)
#include "test_fake_model_hub.moc"
