#include "TestMain.h"

#include "LoopbackHttpServer.h"
#include "ModelHubServer.h"
#include "SmallFileSystem.h"
#include "StreamingHttpServer.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/HubClient.h"
#include "platform/tasks/TaskHandle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

const QString repository = QStringLiteral("ggerganov/whisper.cpp");
const QString fileName = QStringLiteral("ggml-tiny.bin");

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
qint64 memoryFigure(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

QByteArray sha256Hex(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

QByteArray randomBytes(int size, quint32 seed = 42)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.generate() & 0xff);
    return bytes;
}

struct Download
{
    std::optional<Result<QString>> result;
    QList<double> progress;
    std::optional<TaskHandle> task;
};

} // namespace

class TestHubClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_location;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ModelHubServer> m_hub;
    std::unique_ptr<HubClient> m_client;
    const QByteArray m_content = randomBytes(600 * 1024);

    ModelHubRequest request() const
    {
        return {repository, QStringLiteral("main"), fileName, m_location, QStringLiteral("openai_whisper-tiny")};
    }

    QString variantFolder() const { return m_location + QStringLiteral("/openai_whisper-tiny"); }
    QString bookkeeping() const
    {
        return m_location + QStringLiteral("/.cache/huggingface/download/openai_whisper-tiny");
    }
    QString partialFile() const { return bookkeeping() + QStringLiteral("/ggml-tiny.bin.incomplete"); }

    std::shared_ptr<Download> start(CancellationToken token = {})
    {
        auto download = std::make_shared<Download>();
        HubClient *client = m_client.get();
        const ModelHubRequest what = request();
        download->task = TaskHandle::start([download, client, what, token](CancellationToken) -> QCoro::Task<> {
            const ModelHub::Progress progress = [download](double fraction) { download->progress.append(fraction); };
            auto downloading = client->downloadVariant(what, progress, token);
            download->result = co_await downloading;
        });
        return download;
    }

    Result<QString> run()
    {
        auto download = start();
        if (!QTest::qWaitFor([&] { return download->task->isFinished(); }, 20000))
            return Result<QString>::failure(QStringLiteral("test: the download never ended"));
        return *download->result;
    }

    QByteArray variantFile() const
    {
        QFile file(variantFolder() + QLatin1Char('/') + fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_location = m_dir.filePath(QStringLiteral("models/ggerganov/whisper.cpp"));
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_location);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        m_hub = std::make_unique<ModelHubServer>(*m_server);
        m_hub->publish(repository, fileName, m_content);
        m_client = std::make_unique<HubClient>();
        m_client->setEndpoint(m_hub->endpoint());
    }

    void cleanup()
    {
        m_client.reset();
        m_hub.reset();
        m_server.reset();
    }

    void endpointComesFromTheEnvironment()
    {
        qunsetenv("HF_ENDPOINT");
        QCOMPARE(HubClient::defaultEndpoint(), QStringLiteral("https://huggingface.co"));
        qputenv("HF_ENDPOINT", "http://mirror.example:8080/");
        QCOMPARE(HubClient::defaultEndpoint(), QStringLiteral("http://mirror.example:8080"));
        QCOMPARE(HubClient().endpoint(), QStringLiteral("http://mirror.example:8080"));
        qunsetenv("HF_ENDPOINT");
        QCOMPARE(HubClient::resolveUrl(QStringLiteral("http://h"), request()).toString(),
            QStringLiteral("http://h/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin"));
    }

    void downloadsThroughTheRedirectAndRenamesWhenVerified_data()
    {
        QTest::addColumn<bool>("redirecting");
        QTest::newRow("redirect to content") << true;
        QTest::newRow("direct") << false;
    }

    void downloadsThroughTheRedirectAndRenamesWhenVerified()
    {
        QFETCH(bool, redirecting);
        m_hub->setRedirecting(redirecting);
        auto download = start();
        QVERIFY(QTest::qWaitFor([&] { return download->task->isFinished(); }, 20000));
        QVERIFY2(download->result->ok(),
            qPrintable(download->result->error() + QStringLiteral(" requests: ")
                + QString::number(m_server->requests().size())));
        QCOMPARE(download->result->value(), variantFolder());
        QCOMPARE(variantFile(), m_content);
        QVERIFY(!QFileInfo::exists(bookkeeping()));
        QCOMPARE(m_server->requests().first().path, QByteArray("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin"));
        QCOMPARE(m_server->requests().size(), redirecting ? 2 : 1);
        QVERIFY(!download->progress.isEmpty());
        QVERIFY(std::is_sorted(download->progress.begin(), download->progress.end()));
        QCOMPARE(download->progress.last(), 1.0);
    }

    void resumesACutTransferWithRange()
    {
        m_hub->cutTransfers(150000, 2);
        const Result<QString> result = run();
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(variantFile(), m_content);
        QCOMPARE(m_hub->contentRequests(), 3);
        QStringList ranges;
        for (const auto &request : m_server->requests()) {
            if (request.path.startsWith("/cdn/"))
                ranges << QString::fromLatin1(request.header("range"));
        }
        QCOMPARE(ranges, (QStringList {QString(), QStringLiteral("bytes=150000-"), QStringLiteral("bytes=300000-")}));
    }

    // Each try brings more of the file: the download goes on past the limit of tries.
    void transferThatKeepsBringingDataIsResumed()
    {
        m_client->setMaximumResumes(2);
        m_hub->cutTransfers(100000, 6);
        const Result<QString> result = run();
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(variantFile(), m_content);
        QCOMPARE(m_hub->contentRequests(), 7);
    }

    // A connection that keeps breaking without bringing data ends as a network failure (which
    // the launch retries), not as a damaged download.
    void transferThatKeepsBreakingGivesUpAsANetworkFailure()
    {
        m_client->setMaximumResumes(2);
        m_hub->cutTransfers(150000, 1);
        m_server->route("/cdn/ggerganov/whisper.cpp/ggml-tiny.bin", [this](const LoopbackHttpServer::Request &r) {
            auto response = LoopbackHttpServer::content(r, m_content);
            response.cutAfter = r.header("range").isEmpty() ? 150000 : 0;
            return response;
        });
        const Result<QString> result = run();
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(QStringLiteral("network")), qPrintable(result.error()));
        QVERIFY2(!result.error().contains(QStringLiteral("incomplete")), qPrintable(result.error()));
        // The first try, then three without data (each through the resolve redirect).
        const auto contentRequests = std::count_if(m_server->requests().cbegin(), m_server->requests().cend(),
            [](const LoopbackHttpServer::Request &r) { return r.path.startsWith("/cdn/"); });
        QCOMPARE(contentRequests, 4);
        QVERIFY(!QFileInfo::exists(variantFolder()));
        // What arrived stays for the next try.
        QCOMPARE(QFileInfo(partialFile()).size(), 150000);
    }

    // A body is whole when its length or checksum says so, or when it came in chunks and its
    // closing chunk arrived; one that simply ends with the connection is not installed.
    void bodyWithoutLengthOrChecksum_data()
    {
        QTest::addColumn<qint64>("chunkSize");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<bool>("installed");
        QTest::newRow("close-delimited, cut at 20 bytes") << qint64(-1) << qint64(20) << false;
        QTest::newRow("close-delimited, cut in the middle") << qint64(-1) << qint64(300000) << false;
        QTest::newRow("close-delimited, whole") << qint64(-1) << qint64(-1) << false;
        QTest::newRow("chunked, whole") << qint64(65536) << qint64(-1) << true;
        QTest::newRow("chunked, cut once then resumed") << qint64(65536) << qint64(300000) << true;
    }
    void bodyWithoutLengthOrChecksum()
    {
        QFETCH(qint64, chunkSize);
        QFETCH(qint64, cutAfter);
        QFETCH(bool, installed);
        int served = 0;
        // A mirror that sends neither a length nor a checksum.
        m_server->route(
            "/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", [&, this](const LoopbackHttpServer::Request &r) {
                auto response = LoopbackHttpServer::content(r, m_content);
                response.withoutLength = true;
                response.chunkSize = chunkSize;
                if (served++ == 0)
                    response.cutAfter = cutAfter;
                return response;
            });
        const Result<QString> result = run();
        QCOMPARE(result.ok(), installed);
        if (installed) {
            QCOMPARE(variantFile(), m_content);
        } else {
            QVERIFY2(result.error().contains(QStringLiteral("incomplete")), qPrintable(result.error()));
            QVERIFY(!QFileInfo::exists(variantFolder()));
            QVERIFY(!QFileInfo::exists(bookkeeping()));
        }
    }

    // The request's own check of the finished file decides too.
    void fileThatFailsTheCheckIsNotInstalled()
    {
        ModelHubRequest checked = request();
        checked.checkFile = [](const QString &) { return Status::failure(QStringLiteral("it ends too soon")); };
        std::optional<Result<QString>> result;
        HubClient *client = m_client.get();
        const TaskHandle task = TaskHandle::start([&result, client, checked](CancellationToken) -> QCoro::Task<> {
            auto downloading = client->downloadVariant(checked, {}, {});
            result = co_await downloading;
        });
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 20000));
        QVERIFY(!result->ok());
        QVERIFY2(result->error().contains(QStringLiteral("incomplete")), qPrintable(result->error()));
        QVERIFY(!QFileInfo::exists(variantFolder()));
    }

    // A full disk is reported with the system's reason, not as a damaged download.
    void fullDiskKeepsItsCause()
    {
        SmallFileSystem small;
        QUILLVANE_MOUNT_SMALL_FILE_SYSTEM(small, 2 * 1024 * 1024);
        m_location = small.path() + QStringLiteral("/models/ggerganov/whisper.cpp");
        QDir().mkpath(m_location);
        m_hub->publish(repository, fileName, randomBytes(3 * 1024 * 1024));

        const Result<QString> result = run();
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(QStringLiteral("No space left on device")), qPrintable(result.error()));
        QCOMPARE(result.systemError(), ENOSPC);
        for (const char *word : {"incomplete", "couldn’t be moved", "No such file or directory"})
            QVERIFY2(!result.error().contains(QString::fromUtf8(word)), qPrintable(result.error()));
        QVERIFY(!QFileInfo::exists(variantFolder()));
        // What fitted stays: once there is room again, the download goes on from there.
        QVERIFY(QFileInfo(partialFile()).size() > 0);
    }

    // Each failure names the words the engine's messages are chosen by, and leaves neither a
    // variant folder nor a partial file behind.
    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("word");
        QTest::newRow("wrong checksum") << QStringLiteral("checksum") << QStringLiteral("incomplete");
        QTest::newRow("not found") << QStringLiteral("404") << QStringLiteral("404");
        QTest::newRow("server error") << QStringLiteral("503") << QStringLiteral("network");
        QTest::newRow("connection refused") << QStringLiteral("refused") << QStringLiteral("Could not connect");
    }

    void failuresLeaveNothingBehind()
    {
        QFETCH(QString, fault);
        QFETCH(QString, word);
        if (fault == QStringLiteral("checksum")) {
            m_hub->advertiseSha256(QByteArray(64, 'a'));
        } else if (fault == QStringLiteral("404")) {
            m_client->setEndpoint(m_hub->endpoint() + QStringLiteral("/missing"));
        } else if (fault == QStringLiteral("503")) {
            m_server->route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", [](const auto &) {
                LoopbackHttpServer::Response response;
                response.status = 503;
                return response;
            });
        } else {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            m_client->setEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(port));
        }
        const Result<QString> result = run();
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(word), qPrintable(result.error()));
        QVERIFY(!QFileInfo::exists(variantFolder()));
        QVERIFY(!QFileInfo::exists(bookkeeping()));
    }

    // A stall at 90 % is resumed with Range once the clock says the transfer has stalled.
    void stalledTransferIsResumedWithRange()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        const qint64 stallAt = m_content.size() * 9 / 10;
        m_hub->stallAfter(stallAt, 1);
        auto download = start();
        QVERIFY(
            QTest::qWaitFor([&] { return !download->progress.isEmpty() && download->progress.last() >= 0.9; }, 10000));
        clock.advance(29s);
        QTest::qWait(50);
        QVERIFY(!download->task->isFinished());
        clock.advance(1s);
        QVERIFY(QTest::qWaitFor([&] { return download->task->isFinished(); }, 10000));
        QVERIFY2(download->result->ok(), qPrintable(download->result->error()));
        QCOMPARE(variantFile(), m_content);
        QCOMPARE(m_server->requests().last().header("range"), "bytes=" + QByteArray::number(stallAt) + '-');
    }

    // A server that goes silent on every try ends as timed out, once the tries stop bringing data.
    void silentServerTimesOutOnTheClock()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_client->setMaximumResumes(2);
        m_hub->stallAfter(0);
        auto download = start();
        QVERIFY(QTest::qWaitFor([&] { return m_hub->contentRequests() == 1; }, 10000));
        for (int tries = 1; tries <= 2; ++tries) {
            clock.advance(30s);
            QVERIFY(QTest::qWaitFor([&] { return m_hub->contentRequests() == tries + 1; }, 10000));
            QVERIFY(!download->task->isFinished());
        }
        clock.advance(30s);
        QVERIFY(QTest::qWaitFor([&] { return download->task->isFinished(); }, 10000));
        QVERIFY(!download->result->ok());
        for (const char *word : {"timed out", "network"})
            QVERIFY2(download->result->error().contains(QLatin1String(word)), qPrintable(download->result->error()));
        QVERIFY(!QFileInfo::exists(variantFolder()));
        QVERIFY(!QFileInfo::exists(bookkeeping()));
    }

    void cancellingStopsTheTransfer()
    {
        m_hub->stallAfter(1000);
        CancellationToken token;
        auto download = start(token);
        QVERIFY(QTest::qWaitFor([&] { return !download->progress.isEmpty(); }, 10000));
        token.cancel();
        QVERIFY(QTest::qWaitFor([&] { return download->task->isFinished(); }, 10000));
        QVERIFY(!download->result->ok());
        QVERIFY2(
            download->result->error().contains(QStringLiteral("cancelled")), qPrintable(download->result->error()));
        QVERIFY(!QFileInfo::exists(variantFolder()));
        QCOMPARE(QFileInfo(partialFile()).size(), 1000); // a later download resumes it

        m_hub->stallAfter(-1);
        m_server->clearRequests();
        const Result<QString> resumed = run();
        QVERIFY2(resumed.ok(), qPrintable(resumed.error()));
        QCOMPARE(variantFile(), m_content);
        QCOMPARE(m_server->requests().last().header("range"), QByteArray("bytes=1000-"));
    }

    // A quit (or a logout, a crash) in the middle of the first transfer ends the process while
    // the download waits for data: what arrived stays resumable, and the next launch asks for
    // the rest.
    void quitDuringTheFirstTransferIsResumedAtTheNextLaunch()
    {
        constexpr qint64 arrived = 200000;
        m_hub->stallAfter(arrived, 1);
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(QUILLVANE_HUB_DOWNLOAD), {m_hub->endpoint(), m_location});
        QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(partialFile()).size() == arrived; }, 30000));
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(!QFileInfo::exists(variantFolder()));

        m_server->clearRequests();
        const Result<QString> result = run();
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(variantFile(), m_content);
        const auto content = std::find_if(m_server->requests().cbegin(), m_server->requests().cend(),
            [](const LoopbackHttpServer::Request &r) { return r.path.startsWith("/cdn/"); });
        QVERIFY(content != m_server->requests().cend());
        QCOMPARE(content->header("range"), "bytes=" + QByteArray::number(arrived) + '-');
    }

    // A resumed download never joins bytes of two versions of a file. The first launch gets the
    // start of version A (ETag and X-Linked-ETag: A's SHA-256), then the connection drops and the
    // server refuses the resumes. At the next launch the server holds the row's version, of the
    // same size, and honours Range (and If-Range where the row says so). What is installed is
    // one version whole, or nothing with a clear error.
    void resumeNeverMixesTwoVersions_data()
    {
        QTest::addColumn<QString>("next"); // the version the server holds at the next launch
        QTest::addColumn<QString>("etag"); // what it names it by: "none", "own", "A's"
        QTest::addColumn<bool>("honoursIfRange");
        QTest::addColumn<QString>("installed"); // "A", "B", or empty for nothing
        QTest::newRow("A again") << "A"
                                 << "own" << true << "A";
        QTest::newRow("A again, If-Range ignored") << "A"
                                                   << "own" << false << "A";
        QTest::newRow("B without ETag") << "B"
                                        << "none" << false << "B";
        QTest::newRow("B with another ETag") << "B"
                                             << "own" << false << "B";
        QTest::newRow("B with another ETag, If-Range honoured") << "B"
                                                                << "own" << true << "B";
        QTest::newRow("B claiming A's ETag") << "B"
                                             << "A's" << false << "";
    }

    void resumeNeverMixesTwoVersions()
    {
        QFETCH(QString, next);
        QFETCH(QString, etag);
        QFETCH(bool, honoursIfRange);
        QFETCH(QString, installed);
        constexpr qint64 cut = 200000;
        const QByteArray a = m_content;
        const QByteArray b = randomBytes(a.size(), 7);
        const QByteArray resolvePath = "/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin";
        const QByteArray quotedA = '"' + sha256Hex(a) + '"';

        int served = 0;
        m_server->route(resolvePath, [&](const LoopbackHttpServer::Request &r) {
            if (served++ > 0) {
                LoopbackHttpServer::Response refused;
                refused.status = 503;
                return refused;
            }
            auto response = LoopbackHttpServer::content(r, a);
            response.header("ETag", quotedA).header("X-Linked-ETag", quotedA);
            response.cutAfter = cut;
            return response;
        });
        const Result<QString> first = run();
        QVERIFY(!first.ok());
        QCOMPARE(QFileInfo(partialFile()).size(), cut);

        const QByteArray content = next == QStringLiteral("A") ? a : b;
        const QByteArray tag = etag == QStringLiteral("own") ? '"' + sha256Hex(content) + '"'
            : etag == QStringLiteral("A's")                  ? quotedA
                                                             : QByteArray();
        m_server->route(resolvePath, [&](const LoopbackHttpServer::Request &r) {
            LoopbackHttpServer::Request asked = r;
            // A validator that does not match asks for the whole file.
            if (honoursIfRange && !r.header("if-range").isEmpty() && r.header("if-range") != tag)
                asked.headers.remove("range");
            auto response = LoopbackHttpServer::content(asked, content);
            if (!tag.isEmpty())
                response.header("ETag", tag).header("X-Linked-ETag", tag);
            return response;
        });
        m_server->clearRequests();
        const Result<QString> second = run();
        QVERIFY(!m_server->requests().isEmpty());
        QCOMPARE(m_server->requests().first().header("range"), "bytes=" + QByteArray::number(cut) + '-');
        QCOMPARE(m_server->requests().first().header("if-range"), quotedA);
        if (installed.isEmpty()) {
            QVERIFY(!second.ok());
            QVERIFY2(second.error().contains(QStringLiteral("SHA-256")), qPrintable(second.error()));
            QVERIFY2(second.error().contains(QStringLiteral("incomplete")), qPrintable(second.error()));
            QVERIFY(!QFileInfo::exists(variantFolder()));
            QVERIFY(!QFileInfo::exists(bookkeeping()));
            return;
        }
        QVERIFY2(second.ok(), qPrintable(second.error()));
        if (next == QStringLiteral("A"))
            QCOMPARE(m_server->requests().size(), 1); // the rest only: resumed, not begun again
        QVERIFY2(variantFile() == (installed == QStringLiteral("A") ? a : b),
            variantFile().left(cut) == a.left(cut) && variantFile().mid(cut) == b.mid(cut)
                ? "the start of A was joined to the rest of B"
                : "the installed file is neither version");
        QVERIFY(!QFileInfo::exists(bookkeeping()));
    }

    // Only a strong validator (a strong ETag, or a SHA-256 that the hub names) vouches that the
    // bytes of a partial file belong to the version the server holds now. A weak ETag says
    // nothing about the bytes and cannot go into If-Range: a download named only by one starts
    // again from byte 0, so a file that changed under the same weak tag is never joined to the
    // start of the old one.
    void resumeNeedsAStrongValidator_data()
    {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<bool>("hubSha256"); // the hub names the file's SHA-256 (X-Linked-ETag)
        QTest::addColumn<QString>("next"); // the version the server holds at the next launch
        QTest::addColumn<bool>("resumed");
        QTest::newRow("weak ETag, file changed") << QByteArray("W/\"v1\"") << false << "B" << false;
        QTest::newRow("weak ETag, same file") << QByteArray("W/\"v1\"") << false << "A" << false;
        QTest::newRow("strong ETag, same file") << QByteArray("\"v1\"") << false << "A" << true;
        QTest::newRow("weak ETag beside the hub's SHA-256") << QByteArray("W/\"v1\"") << true << "A" << true;
    }

    void resumeNeedsAStrongValidator()
    {
        QFETCH(QByteArray, etag);
        QFETCH(bool, hubSha256);
        QFETCH(QString, next);
        QFETCH(bool, resumed);
        constexpr qint64 cut = 200000;
        const QByteArray a = m_content;
        const QByteArray b = randomBytes(a.size(), 7);
        const QByteArray resolvePath = "/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin";
        const auto named = [&](LoopbackHttpServer::Response response, const QByteArray &content) {
            response.header("ETag", etag);
            if (hubSha256)
                response.header("X-Linked-ETag", '"' + sha256Hex(content) + '"');
            return response;
        };

        // The first launch gets the start of A; the server then refuses every further request.
        int served = 0;
        m_server->route(resolvePath, [&](const LoopbackHttpServer::Request &r) {
            if (served++ > 0) {
                LoopbackHttpServer::Response refused;
                refused.status = 503;
                return refused;
            }
            auto response = named(LoopbackHttpServer::content(r, a), a);
            response.cutAfter = cut;
            return response;
        });
        QVERIFY(!run().ok());
        // What no strong validator vouches for is not kept for a resume.
        QCOMPARE(QFileInfo(partialFile()).size(), resumed ? cut : 0);

        const QByteArray content = next == QStringLiteral("A") ? a : b;
        m_server->route(resolvePath, [&](const LoopbackHttpServer::Request &r) {
            return named(LoopbackHttpServer::content(r, content), content);
        });
        m_server->clearRequests();
        const Result<QString> second = run();
        QVERIFY2(second.ok(), qPrintable(second.error()));
        QVERIFY(!m_server->requests().isEmpty());
        const QByteArray range = m_server->requests().first().header("range");
        QCOMPARE(range, resumed ? "bytes=" + QByteArray::number(cut) + '-' : QByteArray());
        // A weak tag never goes into If-Range.
        for (const auto &request : m_server->requests())
            QVERIFY2(!request.header("if-range").startsWith("W/"), request.header("if-range").constData());
        QVERIFY2(variantFile() == content,
            variantFile().left(cut) == a.left(cut) && variantFile().mid(cut) == b.mid(cut)
                ? "the start of A was joined to the rest of B"
                : "the installed file is not the server's version");
        QVERIFY(!QFileInfo::exists(bookkeeping()));
    }

    // A partial file left by an earlier run is resumed only while the server vouches for it:
    // a file that changed on the server starts again from zero, and a partial file longer than
    // the server's (answered with 416) is discarded.
    void partialFileTheServerDisprovesIsNotKept_data()
    {
        QTest::addColumn<QByteArray>("partial");
        QTest::addColumn<QByteArray>("knownContent");
        QTest::addColumn<bool>("installed");
        const QByteArray old = randomBytes(300000).mid(7);
        QTest::newRow("file changed on the server") << old.left(1000) << old << true;
        QTest::newRow("partial longer than the file") << m_content + "tail" << m_content << false;
    }

    void partialFileTheServerDisprovesIsNotKept()
    {
        QFETCH(QByteArray, partial);
        QFETCH(QByteArray, knownContent);
        QFETCH(bool, installed);
        QVERIFY(QDir().mkpath(bookkeeping()));
        QFile file(partialFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(partial), partial.size());
        file.close();
        QFile metadata(bookkeeping() + QStringLiteral("/ggml-tiny.bin.metadata"));
        QVERIFY(metadata.open(QIODevice::WriteOnly));
        metadata.write("{\"etag\":\"" + QCryptographicHash::hash(knownContent, QCryptographicHash::Sha256).toHex()
            + "\",\"size\":" + QByteArray::number(knownContent.size()) + '}');
        metadata.close();

        const Result<QString> result = run();
        QCOMPARE(result.ok(), installed);
        QVERIFY(!QFileInfo::exists(bookkeeping()));
        QCOMPARE(m_server->requests().last().header("range").isEmpty(), installed);
        if (installed) {
            QCOMPARE(variantFile(), m_content);
        } else {
            QVERIFY2(result.error().contains(QStringLiteral("incomplete")), qPrintable(result.error()));
            const Result<QString> again = run(); // afresh
            QVERIFY2(again.ok(), qPrintable(again.error()));
            QCOMPARE(variantFile(), m_content);
        }
    }

    // A fast mirror and a busy main thread (a slow disk, a busy window): what the network
    // brings in is held back at a bounded buffer, so memory stays flat whatever the file's size.
    void largeDownloadKeepsMemoryFlat()
    {
        constexpr qint64 size = 400LL * 1024 * 1024;
        StreamingHttpServer mirror(size);
        QVERIFY(mirror.isListening());
        m_client->setEndpoint(mirror.baseUrl());
        // The main thread is busy for 40 ms of every 60.
        QTimer busy;
        connect(&busy, &QTimer::timeout, this, [] { QThread::msleep(40); });
        busy.start(20);
        QFile resetPeak(QStringLiteral("/proc/self/clear_refs"));
        const bool peakReset = resetPeak.open(QIODevice::WriteOnly) && resetPeak.write("5") == 1;
        resetPeak.close();
        const qint64 before = memoryFigure("VmRSS");
        QVERIFY(before > 0);

        auto download = start();
        QVERIFY(QTest::qWaitFor([&] { return download->task->isFinished(); }, 240000));
        busy.stop();
        QVERIFY2(download->result->ok(), qPrintable(download->result->error()));
        QCOMPARE(QFileInfo(variantFolder() + QLatin1Char('/') + fileName).size(), size);
        const qint64 growth = memoryFigure("VmHWM") - before;
        qInfo("peak memory growth during a %lld MB download: %lld MB%s", size >> 20, growth >> 20,
            peakReset ? "" : " (the peak could not be reset: it includes earlier use)");
        QVERIFY2(growth < 64LL * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 MB").arg(growth >> 20)));
    }

    // A variant folder that is already there is never replaced or merged into.
    void existingVariantFolderIsNotOverwritten()
    {
        QDir().mkpath(variantFolder() + QStringLiteral("/other"));
        const Result<QString> result = run();
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(QStringLiteral("couldn’t be moved")), qPrintable(result.error()));
        QVERIFY(QFileInfo(variantFolder() + QStringLiteral("/other")).isDir());
        QVERIFY(!QFileInfo::exists(variantFolder() + QLatin1Char('/') + fileName));
    }
};

QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestHubClient)
#include "test_hub_client.moc"
