#include "WhisperSpeechEngine.h"

#include "CpuCores.h"
#include "WhisperModelFile.h"

#include <QFile>
#include <QtConcurrent>

#include <whisper.h>

#include <algorithm>
#include <cmath>

namespace {

// One worker pool for the process, never destroyed: a pool waits for its threads when it is
// destroyed, so it must never be destroyed from one of them — and the last user of a model can
// be a worker that finishes its transcription after the application has let go of the engine.
// A live-preview pass, the final pass and a model load may all run at once.
QThreadPool *speechWorkers()
{
    static QThreadPool *const pool = [] {
        auto *workers = new QThreadPool;
        workers->setMaxThreadCount(4);
        return workers;
    }();
    return pool;
}

// Set when the process ends: every transcription on the pool stops at its next check.
std::atomic<bool> speechShutDown = false;

class WhisperSpeechModel : public SpeechModel, public std::enable_shared_from_this<WhisperSpeechModel>
{
public:
    WhisperSpeechModel(whisper_context *context, QString source, std::shared_ptr<std::atomic<quint64>> encoderRuns)
        : m_context(context)
        , m_source(std::move(source))
        , m_encoderRuns(std::move(encoderRuns))
    { }
    ~WhisperSpeechModel() override { whisper_free(m_context); }

    QString source() const override { return m_source; }

    QFuture<Result<QStringList>> transcribe(
        std::vector<float> samples, DecodingOptions options, CancellationToken token) override
    {
        auto self = shared_from_this();
        return QtConcurrent::run(speechWorkers(), [self, samples = std::move(samples), options, token]() mutable {
            return self->run(std::move(samples), options, token);
        });
    }

private:
    // What whisper.cpp's callbacks of one transcription see.
    struct Run
    {
        CancellationToken token;
        std::atomic<quint64> *encoderRuns = nullptr;

        bool isCancelled() const { return token.isCancelled() || speechShutDown.load(); }
    };

    static bool aborted(void *data) { return static_cast<Run *>(data)->isCancelled(); }
    // Called before every encoder run, the language detection's included, which the pinned
    // whisper.cpp shares with the decoding of the first window (scripts/patches/).
    static bool encoderBegins(whisper_context *, whisper_state *, void *data)
    {
        Run *run = static_cast<Run *>(data);
        if (run->isCancelled())
            return false;
        ++*run->encoderRuns;
        return true;
    }

    Result<QStringList> run(std::vector<float> samples, const DecodingOptions &options, CancellationToken token)
    {
        using Segments = Result<QStringList>;
        const auto cancelled = [] { return Segments::failure(QStringLiteral("The transcription was cancelled.")); };
        Run run {token, m_encoderRuns.get()};
        if (run.isCancelled())
            return cancelled();
        if (samples.size() < WhisperSpeechEngine::minimumSamples)
            samples.resize(WhisperSpeechEngine::minimumSamples, 0.0f);

        whisper_state *state = whisper_init_state(m_context);
        if (!state)
            return Segments::failure(QStringLiteral("whisper.cpp could not allocate a transcription state."));

        // Without a language the spoken one is detected, which an English-only model cannot do:
        // it is given English.
        QByteArray language = options.language.toLatin1();
        if (language.isEmpty())
            language = whisper_is_multilingual(m_context) ? QByteArrayLiteral("auto") : QByteArrayLiteral("en");
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.n_threads = options.threads > 0 ? options.threads : CpuCores::physical();
        params.translate = options.translate;
        params.language = language.constData();
        params.detect_language = false;
        params.no_timestamps = options.withoutTimestamps;
        params.token_timestamps = false;
        params.print_special = false;
        params.print_progress = false;
        params.print_realtime = false;
        params.print_timestamps = false;
        params.suppress_blank = options.suppressBlank;
        params.greedy.best_of = std::max(1, options.topK);
        params.temperature = float(options.temperature);
        // whisper.cpp retries at temperature + k × increment up to 1.0; the increment is widened
        // where needed so that no more than the requested number of fallbacks run.
        if (options.temperatureFallbackCount <= 0) {
            params.temperature_inc = 0.0f;
        } else {
            const double span = std::max(0.0, 1.0 - options.temperature);
            params.temperature_inc = float(
                std::max(options.temperatureIncrementOnFallback, span / options.temperatureFallbackCount - 1e-4));
        }
        params.entropy_thold = float(options.compressionRatioThreshold);
        params.logprob_thold = float(options.logProbThreshold);
        params.no_speech_thold = float(options.noSpeechThreshold);
        params.abort_callback = &WhisperSpeechModel::aborted;
        params.abort_callback_user_data = &run;
        params.encoder_begin_callback = &WhisperSpeechModel::encoderBegins;
        params.encoder_begin_callback_user_data = &run;

        const int status = whisper_full_with_state(m_context, state, params, samples.data(), int(samples.size()));
        QStringList segments;
        if (status == 0 && !run.isCancelled()) {
            const int count = whisper_full_n_segments_from_state(state);
            for (int i = 0; i < count; ++i)
                segments << QString::fromUtf8(whisper_full_get_segment_text_from_state(state, i));
        }
        whisper_free_state(state);
        if (run.isCancelled())
            return cancelled();
        if (status != 0)
            return Segments::failure(
                QStringLiteral("whisper.cpp failed to transcribe the audio (error %1).").arg(status));
        return segments;
    }

    whisper_context *m_context;
    QString m_source;
    std::shared_ptr<std::atomic<quint64>> m_encoderRuns;
};

} // namespace

WhisperSpeechEngine::WhisperSpeechEngine() = default;

WhisperSpeechEngine::~WhisperSpeechEngine() = default;

Status WhisperSpeechEngine::checkModelFile(const QString &modelFile) const
{
    return WhisperModelFile::check(modelFile);
}

bool WhisperSpeechEngine::shutDown(std::chrono::milliseconds timeout)
{
    speechShutDown.store(true);
    return speechWorkers()->waitForDone(int(timeout.count()));
}

QFuture<Result<std::shared_ptr<SpeechModel>>> WhisperSpeechEngine::loadModel(QString modelFile)
{
    const auto encoderRuns = m_encoderRuns;
    return QtConcurrent::run(speechWorkers(), [modelFile, encoderRuns]() -> Result<std::shared_ptr<SpeechModel>> {
        using Loaded = Result<std::shared_ptr<SpeechModel>>;
        // whisper.cpp trusts the file's counts: a damaged one crashes it or allocates without
        // bound, and a file cut before its tensors loads as an empty model.
        if (const Status checked = WhisperModelFile::check(modelFile); !checked)
            return Loaded::failure(checked.error());
        whisper_context_params params = whisper_context_default_params();
        whisper_context *context = whisper_init_from_file_with_params(QFile::encodeName(modelFile).constData(), params);
        if (!context)
            return Loaded::failure(QStringLiteral("whisper.cpp could not load the model file %1.").arg(modelFile));
        return std::shared_ptr<SpeechModel>(std::make_shared<WhisperSpeechModel>(context, modelFile, encoderRuns));
    });
}
