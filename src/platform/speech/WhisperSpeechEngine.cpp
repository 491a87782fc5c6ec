#include "WhisperSpeechEngine.h"

#include "CpuCores.h"
#include "SpeechPresence.h"
#include "WhisperModelFile.h"

#include "platform/process/ExitGuard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QtConcurrent>

#include <whisper.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Worker pools for the process, never destroyed: a pool waits for its threads when it is
// destroyed, so it must never be destroyed from one of them — and the last user of a model can
// be a worker that finishes its transcription after the application has let go of the engine.
QThreadPool *newPool(int threads, int expiryTimeout)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(expiryTimeout);
    return pool;
}

// Model loads, which may run while a pass does.
QThreadPool *loadingWorkers()
{
    static QThreadPool *const pool = newPool(2, 30000);
    return pool;
}

// Passes compute on one thread for final passes and one for live passes, both kept for the life
// of the process: whisper.cpp's OpenMP keeps a team of workers for each thread that computes, and
// spins less between steps once the teams outnumber the processors (cmake/Whisper.cmake). Two
// passes of one kind run one after the other on their share of the cores.
QThreadPool *passWorkers(bool livePreview)
{
    static QThreadPool *const finalPasses = newPool(1, -1);
    static QThreadPool *const livePasses = newPool(1, -1);
    return livePreview ? livePasses : finalPasses;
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
    ~WhisperSpeechModel() override
    {
        for (whisper_state *state : m_idleStates)
            whisper_free_state(state);
        whisper_free(m_context);
    }

    QString source() const override { return m_source; }

    QFuture<Result<QStringList>> transcribe(
        std::vector<float> samples, DecodingOptions options, CancellationToken token) override
    {
        auto self = shared_from_this();
        return QtConcurrent::run(
            passWorkers(options.livePreview), [self, samples = std::move(samples), options, token]() mutable {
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
        // Samples that no microphone gives (a damaged file) become silence; Whisper makes words up
        // from silence ("you"): audio without a sound is no speech.
        SpeechPresence::silenceWhatIsNoAudio(samples);
        if (!SpeechPresence::mayHoldSpeech(samples))
            return QStringList();
        if (samples.size() < WhisperSpeechEngine::minimumSamples)
            samples.resize(WhisperSpeechEngine::minimumSamples, 0.0f);

        whisper_state *state = takeState();
        if (!state)
            return Segments::failure(QStringLiteral("whisper.cpp could not allocate a transcription state."));

        // Without a language the spoken one is detected, which an English-only model cannot do:
        // it is given English.
        QByteArray language = options.language.toLatin1();
        if (language.isEmpty())
            language = whisper_is_multilingual(m_context) ? QByteArrayLiteral("auto") : QByteArrayLiteral("en");
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        // Fewer threads while other work keeps the cores busy: each thread that waits for a core
        // holds up all the others at every step.
        params.n_threads = CpuCores::threadsNow(options.threads > 0 ? options.threads : CpuCores::plan().finalPass);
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
            for (int i = 0; i < count; ++i) {
                const QString text = QString::fromUtf8(whisper_full_get_segment_text_from_state(state, i));
                // What the model itself takes for no speech (a hum, a rumble, its "[BLANK_AUDIO]")
                // is left out, however confident its made-up words are. The probability is the
                // one the model gives right after <|startoftranscript|>, as the project's
                // whisper.cpp patch reads it; an unpatched whisper.cpp reports 0 without
                // timestamps, and then only the note filter acts here.
                if (!SpeechPresence::isSpeech(whisper_full_get_segment_no_speech_prob_from_state(state, i), text))
                    continue;
                segments << text;
            }
        }
        giveBack(state);
        if (run.isCancelled())
            return cancelled();
        if (status != 0)
            return Segments::failure(
                QStringLiteral("whisper.cpp failed to transcribe the audio (error %1).").arg(status));
        return segments;
    }

    // A state holds a pass's buffers (the key-value caches, the encoder's output, the graphs'
    // memory): tens of megabytes for the smallest model. States are kept and reused, one per kind
    // of pass at most, instead of being made for every pass and freed into the allocator's
    // per-thread arenas, which keep the memory.
    whisper_state *takeState()
    {
        {
            const QMutexLocker lock(&m_statesMutex);
            if (!m_idleStates.empty()) {
                whisper_state *state = m_idleStates.back();
                m_idleStates.pop_back();
                return state;
            }
        }
        whisper_state *state = whisper_init_state(m_context);
        // The engine's backends may have made static state of their own just now.
        ExitGuard::renew();
        return state;
    }

    void giveBack(whisper_state *state)
    {
        const QMutexLocker lock(&m_statesMutex);
        m_idleStates.push_back(state);
    }

    whisper_context *m_context;
    QMutex m_statesMutex;
    std::vector<whisper_state *> m_idleStates;
    QString m_source;
    std::shared_ptr<std::atomic<quint64>> m_encoderRuns;
};

} // namespace

WhisperSpeechEngine::WhisperSpeechEngine() = default;

WhisperSpeechEngine::~WhisperSpeechEngine() = default;

Result<ModelShape> WhisperSpeechEngine::checkModelFile(const QString &modelFile) const
{
    return WhisperModelFile::inspect(modelFile);
}

bool WhisperSpeechEngine::shutDown(std::chrono::milliseconds timeout)
{
    speechShutDown.store(true);
    const QDeadlineTimer deadline(timeout);
    for (QThreadPool *pool : {passWorkers(false), passWorkers(true), loadingWorkers()}) {
        if (!pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))))
            return false;
    }
    return true;
}

QFuture<Result<std::shared_ptr<SpeechModel>>> WhisperSpeechEngine::loadModel(QString modelFile)
{
    const auto encoderRuns = m_encoderRuns;
    return QtConcurrent::run(loadingWorkers(), [modelFile, encoderRuns]() -> Result<std::shared_ptr<SpeechModel>> {
        using Loaded = Result<std::shared_ptr<SpeechModel>>;
        // whisper.cpp trusts the file's counts: a damaged one crashes it or allocates without
        // bound, and a file cut before its tensors loads as an empty model.
        if (const Status checked = WhisperModelFile::check(modelFile); !checked)
            return Loaded::failure(checked.error(), checked.systemError());
        whisper_context_params params = whisper_context_default_params();
        // Without the default state, which is never used: every pass takes a state of its own.
        whisper_context *context
            = whisper_init_from_file_with_params_no_state(QFile::encodeName(modelFile).constData(), params);
        if (!context)
            return Loaded::failure(QStringLiteral("whisper.cpp could not load the model file %1.").arg(modelFile));
        // The load has made the engine's static state (its backends and buffer types).
        ExitGuard::renew();
        return std::shared_ptr<SpeechModel>(std::make_shared<WhisperSpeechModel>(context, modelFile, encoderRuns));
    });
}
