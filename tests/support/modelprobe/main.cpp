// quillvane-model-probe SIZE: loads the model size SIZE (a raw value such as "tiny") from the
// model folders below the Documents folder, with the real speech engine and no network, and
// writes "result: ready" or "result: " followed by the load error as its last line.

#include "platform/modelhub/FakeModelHub.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/tasks/TaskHandle.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QCoreApplication>
#include <QTimer>

#include <whisper.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const std::optional<WhisperModelSize> size
        = argc > 1 ? fromRawValue<WhisperModelSize>(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    if (!size) {
        std::fprintf(stderr, "usage: quillvane-model-probe SIZE\n");
        return 2;
    }
    whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);
    // No network: a download fails as it does offline.
    const auto hub = std::make_shared<FakeModelHub>();
    hub->setFailure(QStringLiteral("The network is not available; the computer may be offline."));
    TranscriptionEngine engine(std::make_shared<WhisperSpeechEngine>(), hub);
    TranscriptionEngine *loading = &engine;
    const WhisperModelSize wanted = *size;
    const TaskHandle task = TaskHandle::start([loading, wanted](CancellationToken) -> QCoro::Task<> {
        auto load = loading->loadModel(wanted);
        co_await load;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!task.isFinished())
            return;
        const QString outcome = engine.isReady() ? QStringLiteral("ready") : engine.loadErrorText();
        std::printf("result: %s\n", outcome.toUtf8().constData());
        std::fflush(stdout);
        application.quit();
    });
    poll.start(10);
    return application.exec();
}
