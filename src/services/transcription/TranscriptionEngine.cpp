#include "TranscriptionEngine.h"

#include "DecodingSettings.h"
#include "LoadErrorMessage.h"
#include "ModelFolders.h"
#include "ModelRepository.h"
#include "ModelShapes.h"
#include "TranscriptionError.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "platform/modelhub/InstallRecord.h"
#include "platform/speech/AudioFileReader.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QtConcurrent>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Every co_await below awaits a named task or future whose call has no temporaries: GCC 12
// destroys the argument temporaries of a call inside a co_await expression twice.

namespace {

const QString tag = QStringLiteral("[TranscriptionEngine] ");

QString joinedText(const QStringList &segments)
{
    return segments.join(QLatin1Char(' ')).trimmed();
}

// Whether `file` is a whole model file of `size`'s shape, read without loading it.
Status checkShape(const std::shared_ptr<SpeechEngine> &speech, WhisperModelSize size, const QString &file)
{
    const Result<ModelShape> shape = speech->checkModelFile(file);
    if (!shape)
        return Status::failureOf(shape);
    return ModelShapes::fits(size, *shape, QFileInfo(file).fileName());
}

// Whether `file` may be loaded as `size`: whole, of the size's shape, and still what was
// installed. On a worker: a file that changed since its install is read whole.
Status verifyModelFile(
    const std::shared_ptr<SpeechEngine> &speech, WhisperModelSize size, const QString &file, CancellationToken token)
{
    if (const Status shaped = checkShape(speech, size, file); !shaped)
        return shaped;
    return InstallRecord::verify(file, token);
}

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

TranscriptionEngine::TranscriptionEngine(
    std::shared_ptr<SpeechEngine> speechEngine, std::shared_ptr<ModelHub> modelHub, QObject *parent)
    : QObject(parent)
    , m_speechEngine(std::move(speechEngine))
    , m_modelHub(std::move(modelHub))
{ }

TranscriptionEngine::~TranscriptionEngine()
{
    if (m_progressTimer)
        m_progressTimer->cancel();
}

void TranscriptionEngine::setIsLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void TranscriptionEngine::setLoadProgress(double value)
{
    // NaN never equals anything, so it notifies like any change.
    if (m_loadProgress == value)
        return;
    m_loadProgress = value;
    Q_EMIT loadProgressChanged();
}

void TranscriptionEngine::setIsReady(bool value)
{
    if (m_isReady == value)
        return;
    m_isReady = value;
    Q_EMIT isReadyChanged();
}

void TranscriptionEngine::setCurrentModelSize(WhisperModelSize value)
{
    if (m_currentModelSize == value)
        return;
    m_currentModelSize = value;
    Q_EMIT currentModelSizeChanged();
}

void TranscriptionEngine::setLoadError(std::optional<QString> value)
{
    if (m_loadError == value)
        return;
    m_loadError = std::move(value);
    Q_EMIT loadErrorChanged();
}

void TranscriptionEngine::setSpeechPipeline(std::shared_ptr<SpeechModel> value)
{
    m_speechPipeline = std::move(value);
    Q_EMIT speechPipelineChanged();
}

void TranscriptionEngine::setProgressTimer(std::optional<TaskHandle> value)
{
    if (m_progressTimer == value)
        return;
    m_progressTimer = std::move(value);
    Q_EMIT progressTimerChanged();
}

QStringList TranscriptionEngine::modelFolders() const
{
    return ModelFolders::modelFolders();
}

void TranscriptionEngine::prepareDownloadPaths(WhisperModelSize size)
{
    ModelFolders::prepareDownloadPaths(size);
}

bool TranscriptionEngine::isModelDownloaded(WhisperModelSize size) const
{
    return ModelFolders::isModelDownloaded(size);
}

void TranscriptionEngine::deleteModelFiles(WhisperModelSize size)
{
    ModelFolders::deleteModelFiles(size);
}

QString TranscriptionEngine::mapLoadError(WhisperModelSize size, const QString &description, int systemError)
{
    return loadErrorMessage(size, description, systemError);
}

ModelHub::Progress TranscriptionEngine::progressReporter(WhisperModelSize size, quint64 generation)
{
    QPointer<TranscriptionEngine> self(this);
    // Called on any thread: it only hands the value to the main thread.
    return [self, size, generation](double fraction) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, size, generation, fraction] {
                if (self)
                    self->showDownloadProgress(size, generation, fraction);
            },
            Qt::QueuedConnection);
    };
}

bool TranscriptionEngine::isCurrentDownload(WhisperModelSize size, quint64 generation) const
{
    return m_currentModelSize == size && m_loadGeneration == generation;
}

void TranscriptionEngine::showDownloadProgress(WhisperModelSize size, quint64 generation, double fraction)
{
    // A report of an older load never takes the place of a kept one of the load that runs.
    if (!isCurrentDownload(size, generation))
        return;
    const auto write = [this, size, generation, fraction] {
        if (isCurrentDownload(size, generation))
            setLoadProgress(fraction * 0.78 + 0.02);
    };
    // Every view redraws on a change of the progress: on a fast link the reads come far faster
    // than anyone can read a percentage.
    if (fraction >= 1.0)
        m_downloadProgress.runNow(write);
    else
        m_downloadProgress.offer(write);
}

void TranscriptionEngine::startProgressTimer()
{
    QPointer<TranscriptionEngine> self(this);
    const double start = m_loadProgress;
    setProgressTimer(TaskHandle::start([self, start](CancellationToken token) -> QCoro::Task<> {
        double progress = start;
        while (progress < 0.97 && !token.isCancelled()) {
            auto sleeping = Clock::current().sleep(200ms, token);
            const bool elapsed = co_await sleeping;
            if (!elapsed || !self)
                co_return;
            progress = std::min(progress + 0.012, 0.97);
            self->setLoadProgress(progress);
        }
    }));
}

void TranscriptionEngine::stopProgressTimer()
{
    if (m_progressTimer)
        m_progressTimer->cancel();
    setProgressTimer(std::nullopt);
}

QCoro::Task<> TranscriptionEngine::loadModel(WhisperModelSize size, CancellationToken token)
{
    QPointer<TranscriptionEngine> self(this);
    const quint64 generation = ++m_loadGeneration;
    // After every wait: stop when the engine is gone or a newer load owns the state.
    const auto superseded = [self, generation] { return !self || self->m_loadGeneration != generation; };
    try {
        if (m_progressTimer)
            m_progressTimer->cancel();
        const bool hotSwap = m_speechPipeline && m_isReady;
        const std::shared_ptr<SpeechModel> previous = m_speechPipeline;
        if (!m_sizeBeforeLoad)
            m_sizeBeforeLoad = m_currentModelSize;
        setIsLoading(true);
        setLoadProgress(0.0);
        setLoadError(std::nullopt);
        if (!hotSwap)
            setIsReady(false);
        setCurrentModelSize(size);
        // After a wait that no newer load superseded: ends the load when it was cancelled or
        // the step's outcome (a result or a status) is a failure.
        const auto endedBy = [&](const auto &outcome) {
            if (token.isCancelled()) {
                endCancelledLoad();
                return true;
            }
            if (!outcome)
                failLoad(hotSwap, previous, size, outcome.error(), outcome.systemError());
            return !outcome;
        };

        Logger::log(logRule());
        Logger::log(tag + QStringLiteral("🚀 START loadModel (hot-swap: ")
            + (hotSwap ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'));
        Logger::log(tag + QStringLiteral("Model name: ") + modelFolderName(size));
        Logger::log(logRule());

        prepareDownloadPaths(size);

        QString modelFile;
        bool fetch = !isModelDownloaded(size);
        if (!fetch) {
            setLoadProgress(0.05);
            Logger::log(
                tag + QStringLiteral("💾 ") + modelDisplayName(size) + QStringLiteral(" cached — skipping download"));
            startProgressTimer();
            Logger::log(tag + QStringLiteral("⚙️ Loading cached: ") + modelFolderName(size));
            auto taking = takeFromDisk(size, token);
            const CachedVariant cached = co_await taking;
            if (superseded())
                co_return;
            if (cached.damaged && !token.isCancelled()) {
                // A file that fails the model check is no cached model: it makes way for a fresh
                // download, which would otherwise refuse to replace it.
                Logger::log(tag + QStringLiteral("⚠️ ") + cached.file.error()
                    + QStringLiteral(" — removing it and downloading afresh"));
                stopProgressTimer();
                const Status removed = removeDamagedVariant(size, cached.file.error());
                if (endedBy(removed))
                    co_return;
                fetch = true;
            } else if (endedBy(cached.file)) {
                co_return;
            } else {
                modelFile = *cached.file;
            }
        }
        if (fetch) {
            Logger::log(tag + QStringLiteral("📥 Downloading ") + modelDisplayName(size) + QStringLiteral("..."));
            setLoadProgress(downloadStartProgress);
            const ModelHubRequest request = hubRequest(size, ModelFolders::downloadLocation());
            const ModelHub::Progress reporter = progressReporter(size, generation);
            m_downloadProgress.reset();
            auto downloading = m_modelHub->downloadVariant(request, reporter, token);
            const Result<QString> downloaded = co_await downloading;
            if (superseded())
                co_return;
            // A report kept for later is older than what the load writes from here on.
            m_downloadProgress.reset();
            if (endedBy(downloaded))
                co_return;
            setLoadProgress(0.8);
            Logger::log(tag + QStringLiteral("✅ Download complete: ") + *downloaded);
            startProgressTimer();
            Logger::log(tag + QStringLiteral("⚙️ Loading from: ") + *downloaded);
            modelFile = *downloaded + QLatin1Char('/') + ModelRepository::fileName(size);
            const QFuture<Status> verifying
                = QtConcurrent::run(&verifyModelFile, m_speechEngine, size, modelFile, token);
            const Status verified = co_await verifying;
            if (superseded() || endedBy(verified))
                co_return;
        }

        Logger::log(tag + QStringLiteral("🌐 Creating the whisper.cpp speech engine from ") + modelFile);
        const QFuture<Result<std::shared_ptr<SpeechModel>>> creating = m_speechEngine->loadModel(modelFile);
        const Result<std::shared_ptr<SpeechModel>> created = co_await creating;
        if (superseded() || endedBy(created))
            co_return;
        finishLoad(*created, size);
    } catch (const std::exception &error) {
        Logger::log(
            tag + QStringLiteral("❌ Unexpected failure while loading: ") + QString::fromLocal8Bit(error.what()));
        if (!superseded())
            failLoad(false, nullptr, size, QString::fromLocal8Bit(error.what()));
    }
}

ModelHubRequest TranscriptionEngine::hubRequest(WhisperModelSize size, const QString &location) const
{
    ModelHubRequest request {ModelRepository::sourceRepository(size), QStringLiteral("main"),
        ModelRepository::fileName(size), location, modelFolderName(size)};
    // A download is installed only when the speech engine could load it as this size.
    if (const std::shared_ptr<SpeechEngine> speech = m_speechEngine)
        request.checkFile = [speech, size](const QString &file) { return checkShape(speech, size, file); };
    return request;
}

QCoro::Task<TranscriptionEngine::CachedVariant> TranscriptionEngine::takeFromDisk(
    WhisperModelSize size, CancellationToken token)
{
    const std::shared_ptr<SpeechEngine> speech = m_speechEngine; // `this` may go while this waits
    const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), size);
    const QFileInfo folderInfo(folder);
    // Only what lies in the download location's own variant folder can be judged and replaced;
    // a folder there that is a link leads to the user's own files.
    const bool ownFolder = folderInfo.isDir() && !folderInfo.isSymLink();
    auto locating = locateVariant(size, token);
    const Result<QString> located = co_await locating;
    if (!located)
        co_return CachedVariant {located, ownFolder && located.systemError() == ENOENT};
    const QFuture<Status> verifying = QtConcurrent::run(&verifyModelFile, speech, size, *located, token);
    const Status verified = co_await verifying;
    if (verified)
        co_return CachedVariant {located, false};
    // Failures of the system (no permission, a read error) say nothing against the file itself.
    co_return CachedVariant {Result<QString>::failure(verified.error(), verified.systemError()),
        ownFolder && verified.systemError() == 0 && !token.isCancelled()};
}

Status TranscriptionEngine::removeDamagedVariant(WhisperModelSize size, const QString &damage)
{
    const Status removed = ModelFolders::removeVariant(ModelFolders::downloadLocation(), size);
    if (removed)
        return removed;
    return Status::failure(
        damage + QStringLiteral(" Its folder could not be removed: ") + removed.error(), removed.systemError());
}

QCoro::Task<Result<QString>> TranscriptionEngine::locateVariant(WhisperModelSize size, CancellationToken token)
{
    // The variant by name: from the download location, or fetched there when it is only in
    // the alternative location.
    const QString location = ModelFolders::downloadLocation();
    const QString folder = ModelFolders::variantFolder(location, size);
    const QString file = folder + QLatin1Char('/') + ModelRepository::fileName(size);
    struct stat info = {};
    if (::stat(QFile::encodeName(file).constData(), &info) == 0)
        co_return file;
    // The system's reason: a missing file, or a folder this user may not enter.
    const int error = errno;
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        co_return Result<QString>::failure(
            QStringLiteral("Cannot open the model file %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(error))),
            error);
    const ModelHubRequest request = hubRequest(size, location);
    const ModelHub::Progress noProgress;
    auto downloading = m_modelHub->downloadVariant(request, noProgress, token);
    const Result<QString> downloaded = co_await downloading;
    if (!downloaded)
        co_return downloaded;
    co_return *downloaded + QLatin1Char('/') + ModelRepository::fileName(size);
}

void TranscriptionEngine::finishLoad(std::shared_ptr<SpeechModel> model, WhisperModelSize size)
{
    Logger::log(tag + QStringLiteral("✅ whisper.cpp speech engine created"));
    stopProgressTimer();
    setSpeechPipeline(std::move(model));
    setCurrentModelSize(size);
    m_sizeBeforeLoad.reset();
    m_pipelineSize = size;
    m_pipelineEnglishOnly = isEnglishOnly(size);
    setLoadProgress(1.0);
    setIsReady(true);
    setIsLoading(false);
    setLoadError(std::nullopt);
    Logger::log(logRule());
    Logger::log(tag + QStringLiteral("✅ SUCCESS — swapped to ") + modelDisplayName(size));
    Logger::log(logRule());
}

void TranscriptionEngine::failLoad(bool hotSwap, std::shared_ptr<SpeechModel> previous, WhisperModelSize size,
    const QString &description, int systemError)
{
    stopProgressTimer();
    if (hotSwap) {
        // The previous model goes on transcribing, so the size names it again: the tray, the
        // settings and the history read it as the model in use.
        setCurrentModelSize(m_pipelineSize.value_or(m_sizeBeforeLoad.value_or(size)));
        setSpeechPipeline(std::move(previous));
        setIsReady(true);
        Logger::log(tag + QStringLiteral("↩️ Restored previous model after failure"));
    } else {
        setCurrentModelSize(size);
        setIsReady(false);
    }
    m_sizeBeforeLoad.reset();
    setIsLoading(false);
    setLoadProgress(0.0);
    Logger::log(logRule());
    Logger::log(tag + QStringLiteral("❌ FAILED: ") + description);
    Logger::log(logRule());
    setLoadError(mapLoadError(size, description, systemError));
}

void TranscriptionEngine::endCancelledLoad()
{
    // What cancelLoading does; the previous model (if any) stays as it is.
    restoreSizeBeforeLoad();
    stopProgressTimer();
    setIsLoading(false);
    setLoadProgress(0.0);
}

void TranscriptionEngine::cancelLoading()
{
    // A cancelled switch names the size that is still loaded again: the tray and the settings
    // read it as the model that transcribes.
    restoreSizeBeforeLoad();
    stopProgressTimer();
    m_downloadProgress.reset();
    setIsLoading(false);
    setLoadProgress(0.0);
    setLoadError(std::nullopt);
}

void TranscriptionEngine::restoreSizeBeforeLoad()
{
    if (m_sizeBeforeLoad)
        setCurrentModelSize(*m_sizeBeforeLoad);
    m_sizeBeforeLoad.reset();
}

QCoro::Task<Result<QString>> TranscriptionEngine::transcribeFile(
    QString path, Language language, CancellationToken token)
{
    using Text = Result<QString>;
    const std::shared_ptr<SpeechModel> pipeline = m_speechPipeline;
    const bool englishOnly = m_pipelineEnglishOnly;
    if (!pipeline)
        co_return Text::failure(TranscriptionError::modelNotLoaded().description());
    try {
        Logger::log(tag + QStringLiteral("🎙️ Transcribing file: ") + QFileInfo(path).fileName());
        const DecodingOptions options = DecodingSettings::forPass(DecodingSettings::Pass::file, language, englishOnly);
        const QFuture<Result<std::vector<float>>> reading = QtConcurrent::run(&AudioFileReader::readMono16k, path);
        Result<std::vector<float>> samples = co_await reading;
        if (!samples)
            co_return Text::failure(samples.error());
        const QFuture<Result<QStringList>> transcribing
            = pipeline->transcribe(std::move(samples).value(), options, token);
        const Result<QStringList> segments = co_await transcribing;
        if (!segments)
            co_return Text::failure(segments.error());
        const QString text = joinedText(*segments);
        Logger::log(tag
            + QStringLiteral("✅ Transcribed %1 segment(s), %2 chars").arg(segments->size()).arg(characterCount(text)));
        co_return text;
    } catch (const std::exception &error) {
        co_return Text::failure(QString::fromLocal8Bit(error.what()));
    }
}

QCoro::Task<Result<QString>> TranscriptionEngine::transcribeSamples(
    std::vector<float> samples, Language language, CancellationToken token)
{
    using Text = Result<QString>;
    const std::shared_ptr<SpeechModel> pipeline = m_speechPipeline;
    const bool englishOnly = m_pipelineEnglishOnly;
    if (!pipeline)
        co_return Text::failure(TranscriptionError::modelNotLoaded().description());
    if (samples.size() < minimumSampleCount)
        co_return QString();
    try {
        const DecodingOptions options
            = DecodingSettings::forPass(DecodingSettings::Pass::sampleWindow, language, englishOnly);
        const QFuture<Result<QStringList>> transcribing = pipeline->transcribe(std::move(samples), options, token);
        const Result<QStringList> segments = co_await transcribing;
        if (!segments)
            co_return Text::failure(segments.error());
        co_return joinedText(*segments);
    } catch (const std::exception &error) {
        co_return Text::failure(QString::fromLocal8Bit(error.what()));
    }
}
