#include "TestMain.h"

#include "LoopbackHttpServer.h"
#include "ModelHubServer.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/HubClient.h"
#include "platform/tasks/TaskHandle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

const QString repository = QStringLiteral("ggerganov/whisper.cpp");
const QString fileName = QStringLiteral("ggml-tiny.bin");

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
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

    void transferThatKeepsBreakingGivesUp()
    {
        m_client->setMaximumResumes(2);
        m_hub->cutTransfers(1000, 10);
        const Result<QString> result = run();
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(QStringLiteral("incomplete")), qPrintable(result.error()));
        QVERIFY(!QFileInfo::exists(variantFolder()));
        QVERIFY(!QFileInfo::exists(bookkeeping()));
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

    void silentServerTimesOutOnTheClock()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_hub->stallAfter(1000);
        auto download = start();
        QVERIFY(QTest::qWaitFor([&] { return !download->progress.isEmpty(); }, 10000));
        clock.advance(29s);
        QTest::qWait(50);
        QVERIFY(!download->task->isFinished());
        clock.advance(1s);
        QVERIFY(QTest::qWaitFor([&] { return download->task->isFinished(); }, 10000));
        QVERIFY(!download->result->ok());
        QVERIFY2(
            download->result->error().contains(QStringLiteral("timed out")), qPrintable(download->result->error()));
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
        QVERIFY(!QFileInfo::exists(bookkeeping()));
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

QUILLVANE_TEST_MAIN(TestHubClient)
#include "test_hub_client.moc"
