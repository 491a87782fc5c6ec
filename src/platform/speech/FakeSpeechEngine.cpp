/*
 * Test doubles for the speech interfaces that answer from scripted state instead of running
 * recognition. Each call is recorded under the object's mutex. When the object is not held, the
 * answer is wrapped at once in an already finished future. When it is held, an unfinished promise
 * is queued until release finishes them all with the answer current at release time. The engine
 * builds a fresh FakeSpeechModel for each load it answers, runs the setup callback on it and keeps
 * it for models().
 */
#include "FakeSpeechEngine.h"

namespace {

// Returns a future that is already finished with its one result, so callers see the answer without
// waiting.
template<typename T> QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

} // namespace

FakeSpeechModel::FakeSpeechModel(QString source)
    : m_source(std::move(source))
{ }

QFuture<Result<QStringList>> FakeSpeechModel::transcribe(
    std::vector<float> samples, DecodingOptions options, CancellationToken token)
{
    QMutexLocker locker(&m_mutex);
    // Recorded before the held check, so calls() also lists transcriptions that are still pending.
    m_calls.append({samples.size(), options, token});
    if (!m_held) {
        const auto result = answer();
        locker.unlock();
        return readyFuture(result);
    }
    auto promise = std::make_shared<QPromise<Result<QStringList>>>();
    promise->start();
    m_pending.append(promise);
    return promise->future();
}

// Expects its caller to hold m_mutex; a set failure wins over the segments.
Result<QStringList> FakeSpeechModel::answer() const
{
    if (m_failure)
        return Result<QStringList>::failure(*m_failure);
    return m_segments;
}

void FakeSpeechModel::setSegments(QStringList segments)
{
    QMutexLocker locker(&m_mutex);
    m_segments = std::move(segments);
    // New segments clear any earlier failure, whereas setFailure leaves the segments in place, so
    // they return only after setSegments.
    m_failure.reset();
}

void FakeSpeechModel::setFailure(QString reason)
{
    QMutexLocker locker(&m_mutex);
    m_failure = std::move(reason);
}

void FakeSpeechModel::hold()
{
    QMutexLocker locker(&m_mutex);
    m_held = true;
}

void FakeSpeechModel::release()
{
    QMutexLocker locker(&m_mutex);
    m_held = false;
    // The pending promises are taken out and the answer is computed under the lock, then finished
    // after unlocking, so code woken by the futures can call back into this model without blocking
    // on m_mutex.
    const auto pending = std::exchange(m_pending, {});
    const auto result = answer();
    locker.unlock();
    for (const auto &promise : pending) {
        promise->addResult(result);
        promise->finish();
    }
}

QList<FakeSpeechModel::Call> FakeSpeechModel::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

int FakeSpeechModel::pendingCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_pending.size());
}

QFuture<Result<std::shared_ptr<SpeechModel>>> FakeSpeechEngine::loadModel(QString modelFile)
{
    QMutexLocker locker(&m_mutex);
    m_loadedFiles << modelFile;
    if (!m_held) {
        // Unlocked first because answer takes m_mutex itself, and QMutex is not recursive.
        locker.unlock();
        return readyFuture(answer(modelFile));
    }
    auto promise = std::make_shared<QPromise<Result<std::shared_ptr<SpeechModel>>>>();
    promise->start();
    m_pending.append({modelFile, promise});
    return promise->future();
}

Result<std::shared_ptr<SpeechModel>> FakeSpeechEngine::answer(const QString &modelFile)
{
    QMutexLocker locker(&m_mutex);
    if (m_failure)
        return Result<std::shared_ptr<SpeechModel>>::failure(*m_failure);
    auto model = std::make_shared<FakeSpeechModel>(modelFile);
    // The setup runs while m_mutex is held, so it cannot call back into this engine.
    if (m_setup)
        m_setup(*model);
    m_models.append(model);
    return std::shared_ptr<SpeechModel>(model);
}

void FakeSpeechEngine::setFailure(std::optional<QString> reason)
{
    QMutexLocker locker(&m_mutex);
    m_failure = std::move(reason);
}

void FakeSpeechEngine::hold()
{
    QMutexLocker locker(&m_mutex);
    m_held = true;
}

void FakeSpeechEngine::release()
{
    QMutexLocker locker(&m_mutex);
    m_held = false;
    const auto pending = std::exchange(m_pending, {});
    // Each pending load is answered with the failure and setup in place now, not at load time;
    // answer locks once per file, so the lock must be free here.
    locker.unlock();
    for (const auto &[file, promise] : pending) {
        promise->addResult(answer(file));
        promise->finish();
    }
}

QStringList FakeSpeechEngine::loadedFiles() const
{
    QMutexLocker locker(&m_mutex);
    return m_loadedFiles;
}

QList<std::shared_ptr<FakeSpeechModel>> FakeSpeechEngine::models() const
{
    QMutexLocker locker(&m_mutex);
    return m_models;
}

void FakeSpeechEngine::setModelSetup(std::function<void(FakeSpeechModel &)> setup)
{
    QMutexLocker locker(&m_mutex);
    m_setup = std::move(setup);
}
