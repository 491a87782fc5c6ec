// Model management of AppState: one load at a time through the transcription engine, the
// automatic load at launch, cancelling, removing, and the persisted selected and downloaded
// sizes.

#include "app/AppState.h"

#include "DownloadedModels.h"

#include "platform/clock/Clock.h"
#include "platform/settings/SettingsStore.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

const QString selectedModelSizeKey = QStringLiteral("selectedModelSize");
const QString loadFailedPrefix = QStringLiteral("Model loading failed: ");
const QString filesDeletedText = QStringLiteral("Model files deleted. Please download the model again.");

constexpr int autoLoadAttempts = 3;
constexpr Clock::Duration firstRetryDelay = 5s;

bool isNetworkFailure(const QString &error)
{
    return error.contains(QStringLiteral("Network error"), Qt::CaseInsensitive)
        || error.contains(QStringLiteral("offline"), Qt::CaseInsensitive);
}

} // namespace

WhisperModelSize AppState::storedModelSize() const
{
    return fromRawValue<WhisperModelSize>(SettingsStore::stringValue(selectedModelSizeKey).value_or(QString()))
        .value_or(WhisperModelSize::small);
}

void AppState::setStoredModelSize(WhisperModelSize size)
{
    SettingsStore::setString(selectedModelSizeKey, rawValue(size));
}

QCoro::Task<> AppState::loadModel(std::optional<WhisperModelSize> requested, bool quiet)
{
    if (!m_transcriptionEngine)
        co_return;
    const WhisperModelSize size = requested.value_or(storedModelSize());
    const QPointer<AppState> self(this);

    // Waits form a chain: whoever resumes first starts its load at once, and every other waiter
    // then finds that load running and waits again, so the engine runs one load at a time.
    for (;;) {
        if (m_modelLoadTask) {
            const TaskHandle running = *m_modelLoadTask;
            const bool sameSize = m_modelLoadTaskSize == size;
            co_await running.finished();
            if (!self || sameSize)
                co_return; // the caller that started that load does its bookkeeping
            continue;
        }
        if (m_loadInFlight && !m_loadInFlight->isFinished()) {
            // A cancelled load that is still winding down in the engine. The request shows as a
            // load while it waits, and a cancel meanwhile drops it.
            const TaskHandle unwinding = *m_loadInFlight;
            const quint64 cancels = m_modelLoadCancels;
            setIsModelLoading(true);
            co_await unwinding.finished();
            if (!self || m_modelLoadCancels != cancels)
                co_return;
            continue;
        }
        break;
    }
    co_await startLoad(size, quiet);
}

QCoro::Task<> AppState::startLoad(WhisperModelSize size, bool quiet)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<TranscriptionEngine> engine = m_transcriptionEngine;
    setIsModelLoading(true);
    setModelLoadTaskSize(size);
    setModelLoadFailure(std::nullopt);
    // The task holds the engine and the size, not AppState.
    const TaskHandle load = TaskHandle::start(
        [engine, size](CancellationToken token) -> QCoro::Task<> { co_await engine->loadModel(size, token); });
    m_loadInFlight = load;
    setModelLoadTask(load);
    co_await load.finished();
    if (!self)
        co_return;

    // Only this load's own handle is cleared: after a cancel, a newer load may own the fields.
    if (m_modelLoadTask == load) {
        setModelLoadTask(std::nullopt);
        setModelLoadTaskSize(std::nullopt);
    }
    if (!m_modelLoadTask)
        setIsModelLoading(engine->isLoading());

    // Recorded only when the engine now runs the requested model: a failed or cancelled switch
    // leaves the engine ready with the previous one.
    if (engine->isReady() && !load.isCancelled() && !engine->loadError() && engine->currentModelSize() == size) {
        DownloadedModels::add({rawValue(size)});
        setStoredModelSize(size);
    }

    if (const std::optional<QString> error = engine->loadError()) {
        // Kept where the wizard reads it, also when this quiet load hides it from the engine.
        setModelLoadFailure(error);
        if (quiet && isNetworkFailure(*error)) {
            engine->setLoadError(std::nullopt);
        } else {
            setLastError(loadFailedPrefix + *error);
            m_lastErrorShownInView = m_modelErrorViews.anyInFront();
            setShowError(true);
        }
    }
}

void AppState::cancelModelLoad()
{
    ++m_modelLoadCancels;
    if (m_modelLoadTask)
        m_modelLoadTask->cancel();
    setModelLoadTask(std::nullopt);
    setModelLoadTaskSize(std::nullopt);
    setIsModelLoading(false);
    if (m_transcriptionEngine)
        m_transcriptionEngine->cancelLoading();
}

void AppState::removeDownloadedModel(WhisperModelSize size)
{
    if (m_transcriptionEngine)
        m_transcriptionEngine->deleteModelFiles(size);
    DownloadedModels::remove(rawValue(size));
    if (m_transcriptionEngine && m_transcriptionEngine->currentModelSize() == size) {
        m_transcriptionEngine->setIsReady(false);
        m_transcriptionEngine->setLoadError(filesDeletedText);
    }
}

QCoro::Task<> AppState::autoLoadModel()
{
    const QPointer<AppState> self(this);
    Clock::Duration delay = firstRetryDelay;
    for (int attempt = 1;; ++attempt) {
        co_await loadModel(std::nullopt, true);
        if (!self)
            co_return;
        if (m_transcriptionEngine && m_transcriptionEngine->isReady())
            co_return;
        // A failure that the quiet load did not clear is not a network failure: retrying
        // would not help.
        if (m_transcriptionEngine && m_transcriptionEngine->loadError())
            co_return;
        if (attempt == autoLoadAttempts)
            co_return;
        co_await Clock::current().sleep(delay);
        if (!self)
            co_return;
        delay *= 2;
    }
}

void AppState::syncDownloadedModels()
{
    const QString downloadLocation = ModelFolders::downloadLocation();
    if (downloadLocation.isEmpty())
        return;
    const QDir location(downloadLocation);
    QSet<QString> found;
    for (const WhisperModelSize size : allCases<WhisperModelSize>()) {
        if (QFileInfo::exists(location.filePath(modelFolderName(size))))
            found.insert(rawValue(size));
    }
    if (found.isEmpty())
        return;
    DownloadedModels::add(found);
}
