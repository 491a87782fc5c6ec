#pragma once

#include "SpeechEngine.h"

#include <QList>
#include <QMutex>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <optional>

// A scripted speech model for tests: every transcription answers with the configured
// segments or failure, at once or when released. Thread-safe.
class FakeSpeechModel : public SpeechModel
{
public:
    struct Call
    {
        size_t sampleCount = 0;
        DecodingOptions options;
        CancellationToken token;
    };

    explicit FakeSpeechModel(QString source = QStringLiteral("fake-model"));

    QFuture<Result<QStringList>> transcribe(
        std::vector<float> samples, DecodingOptions options, CancellationToken token) override;
    QString source() const override { return m_source; }

    void setSegments(QStringList segments);
    void setFailure(QString reason);
    // While held, transcriptions wait until `release` answers them all.
    void hold();
    void release();

    QList<Call> calls() const;
    int pendingCount() const;

private:
    Result<QStringList> answer() const;

    QString m_source;
    mutable QMutex m_mutex;
    QStringList m_segments;
    std::optional<QString> m_failure;
    bool m_held = false;
    QList<Call> m_calls;
    QList<std::shared_ptr<QPromise<Result<QStringList>>>> m_pending;
};

// A scripted speech engine: loads give FakeSpeechModels (or the configured failure), at once
// or when released.
class FakeSpeechEngine : public SpeechEngine
{
public:
    QFuture<Result<std::shared_ptr<SpeechModel>>> loadModel(QString modelFile) override;
    // Every file passes, of no known shape.
    Result<ModelShape> checkModelFile(const QString &) const override { return ModelShape {}; }
    // Nothing of its own runs on a worker.
    bool shutDown(std::chrono::milliseconds) override { return true; }

    void setFailure(std::optional<QString> reason);
    void hold();
    void release();

    QStringList loadedFiles() const;
    // The models handed out, in order.
    QList<std::shared_ptr<FakeSpeechModel>> models() const;
    // Called for every new model before it is handed out, to script it.
    void setModelSetup(std::function<void(FakeSpeechModel &)> setup);

private:
    Result<std::shared_ptr<SpeechModel>> answer(const QString &modelFile);

    mutable QMutex m_mutex;
    std::optional<QString> m_failure;
    bool m_held = false;
    QStringList m_loadedFiles;
    QList<std::shared_ptr<FakeSpeechModel>> m_models;
    std::function<void(FakeSpeechModel &)> m_setup;
    QList<std::pair<QString, std::shared_ptr<QPromise<Result<std::shared_ptr<SpeechModel>>>>>> m_pending;
};
