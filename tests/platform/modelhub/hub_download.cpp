// quillvane-hub-download ENDPOINT LOCATION: downloads ggml-tiny.bin of ggerganov/whisper.cpp from
// the hub at ENDPOINT into the variant folder "openai_whisper-tiny" below LOCATION, as the
// application does, and writes "result: " followed by the variant folder or the failure as its
// last line. The tests stop it in the middle of a transfer to see what the next launch finds.

#include "platform/modelhub/HubClient.h"
#include "platform/tasks/TaskHandle.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillvane-hub-download ENDPOINT LOCATION\n");
        return 2;
    }
    HubClient client;
    client.setEndpoint(QString::fromLocal8Bit(argv[1]));
    const ModelHubRequest request {QStringLiteral("ggerganov/whisper.cpp"), QStringLiteral("main"),
        QStringLiteral("ggml-tiny.bin"), QString::fromLocal8Bit(argv[2]), QStringLiteral("openai_whisper-tiny")};
    HubClient *downloader = &client;
    auto outcome = std::make_shared<std::optional<Result<QString>>>();
    const TaskHandle task = TaskHandle::start([downloader, request, outcome](CancellationToken) -> QCoro::Task<> {
        auto downloading = downloader->downloadVariant(request, {}, {});
        *outcome = co_await downloading;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!task.isFinished())
            return;
        const QString result = !*outcome ? QStringLiteral("(no outcome)")
            : **outcome                  ? ***outcome
                                         : (*outcome)->error();
        std::printf("result: %s\n", result.toUtf8().constData());
        std::fflush(stdout);
        application.quit();
    });
    poll.start(10);
    return application.exec();
}
