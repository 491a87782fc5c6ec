#pragma once

#include "platform/clock/UpdatePacer.h"
#include "platform/core/Result.h"
#include "platform/modelhub/ModelHub.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/tasks/TaskHandle.h"
#include "services/model/Language.h"
#include "services/model/WhisperModelSize.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Loads one Whisper model size at a time (from disk, or downloaded from the model repository
// first) and transcribes recordings and live sample windows with it. A model file on disk that
// fails the model check (or is missing from its folder) is no cached model: its folder is
// removed and the model downloaded afresh.
//
// While a ready model is being replaced, the old one stays in use until the new one is ready
// (a hot swap); when the new one fails or is cancelled, the old one stays and `currentModelSize`
// names it again. A load that a newer load has superseded writes nothing more; a load whose
// token is cancelled stops (its download too) and only clears the loading state.
// Transcriptions are not serialised: each holds the model it started with.
//
// Setters store the value and notify unless it equals the old one; `speechPipeline` notifies
// on every write. Everything runs on the main thread.
class TranscriptionEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double loadProgress READ loadProgress WRITE setLoadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(bool isReady READ isReady WRITE setIsReady NOTIFY isReadyChanged)
    Q_PROPERTY(WhisperModelSize currentModelSize READ currentModelSize WRITE setCurrentModelSize NOTIFY
            currentModelSizeChanged)
    // The text of `loadError`; empty when there is none.
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)

public:
    // `loadProgress` when a download starts, before its first bytes have arrived.
    static constexpr double downloadStartProgress = 0.02;
    // A download reports every read from the network; `loadProgress` follows at most once per
    // this interval (always to the latest report), and at once at the download's end.
    static constexpr Clock::Duration downloadProgressInterval {100};

    TranscriptionEngine(
        std::shared_ptr<SpeechEngine> speechEngine, std::shared_ptr<ModelHub> modelHub, QObject *parent = nullptr);
    ~TranscriptionEngine() override;

    virtual bool isLoading() const { return m_isLoading; }
    virtual void setIsLoading(bool value);
    virtual double loadProgress() const { return m_loadProgress; }
    virtual void setLoadProgress(double value);
    virtual bool isReady() const { return m_isReady; }
    virtual void setIsReady(bool value);
    virtual WhisperModelSize currentModelSize() const { return m_currentModelSize; }
    virtual void setCurrentModelSize(WhisperModelSize value);
    virtual std::optional<QString> loadError() const { return m_loadError; }
    virtual void setLoadError(std::optional<QString> value);
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    std::shared_ptr<SpeechModel> speechPipeline() const { return m_speechPipeline; }
    // The size whose model `speechPipeline` holds: the model that transcribes now, which while a
    // switch runs is not `currentModelSize`. None without a model.
    virtual std::optional<WhisperModelSize> loadedModelSize() const { return m_pipelineSize; }
    void setSpeechPipeline(std::shared_ptr<SpeechModel> value);
    std::optional<TaskHandle> progressTimer() const { return m_progressTimer; }
    void setProgressTimer(std::optional<TaskHandle> value);

    // Loads `size`; never fails (the outcome is read from isReady and loadError afterwards).
    // Cancelling `token` stops the load, its download included.
    virtual QCoro::Task<> loadModel(WhisperModelSize size, CancellationToken token = {});
    // Stops the progress ticker and clears the loading state, progress and error; while a load
    // runs, `currentModelSize` returns to the size before it.
    virtual void cancelLoading();

    // The recognised text of a 16 kHz mono WAV file (the final transcription of a dictation),
    // or the failure's description ("No model loaded. ..." without a model).
    virtual QCoro::Task<Result<QString>> transcribeFile(QString path, Language language, CancellationToken token = {});
    // The recognised text of a window of 16 kHz mono samples (the live preview): empty for fewer
    // than 8000 samples, which never reach the speech engine.
    virtual QCoro::Task<Result<QString>> transcribeSamples(
        std::vector<float> samples, Language language, CancellationToken token = {});

    // The model folders (see ModelFolders).
    QStringList modelFolders() const;
    void prepareDownloadPaths(WhisperModelSize size);
    bool isModelDownloaded(WhisperModelSize size) const;
    virtual void deleteModelFiles(WhisperModelSize size);

    // The user-facing text of a load failure with the description `description`, and the
    // system's error number where the system reported the failure (0 otherwise).
    static QString mapLoadError(WhisperModelSize size, const QString &description, int systemError = 0);

    static constexpr size_t minimumSampleCount = 8000;

Q_SIGNALS:
    void isLoadingChanged();
    void loadProgressChanged();
    void isReadyChanged();
    void currentModelSizeChanged();
    void loadErrorChanged();
    void speechPipelineChanged();
    void progressTimerChanged();

private:
    // A variant that `isModelDownloaded` found, checked before it is loaded.
    struct CachedVariant
    {
        // The model file that passed the check, or why it cannot be loaded.
        Result<QString> file;
        // The download location's variant folder holds a file that fails the model check (or
        // none at all): no cached model, but one to remove and download afresh.
        bool damaged = false;
    };

    QCoro::Task<CachedVariant> takeFromDisk(WhisperModelSize size, CancellationToken token);
    // Removes the download location's variant folder of `size`, whose file `damage` describes.
    static Status removeDamagedVariant(WhisperModelSize size, const QString &damage);
    QCoro::Task<Result<QString>> locateVariant(WhisperModelSize size, CancellationToken token);
    ModelHubRequest hubRequest(WhisperModelSize size, const QString &location) const;
    void startProgressTimer();
    void stopProgressTimer();
    void finishLoad(std::shared_ptr<SpeechModel> model, WhisperModelSize size);
    void failLoad(bool hotSwap, std::shared_ptr<SpeechModel> previous, WhisperModelSize size,
        const QString &description, int systemError = 0);
    void endCancelledLoad();
    void restoreSizeBeforeLoad();
    ModelHub::Progress progressReporter(WhisperModelSize size, quint64 generation);
    // Whether a download report of `size` belongs to the load that runs.
    bool isCurrentDownload(WhisperModelSize size, quint64 generation) const;
    void showDownloadProgress(WhisperModelSize size, quint64 generation, double fraction);

    std::shared_ptr<SpeechEngine> m_speechEngine;
    std::shared_ptr<ModelHub> m_modelHub;

    bool m_isLoading = false;
    double m_loadProgress = 0.0;
    bool m_isReady = false;
    WhisperModelSize m_currentModelSize = WhisperModelSize::small;
    std::optional<QString> m_loadError;
    std::shared_ptr<SpeechModel> m_speechPipeline;
    std::optional<WhisperModelSize> m_pipelineSize;
    // The model in `m_speechPipeline` knows only English.
    bool m_pipelineEnglishOnly = false;
    std::optional<TaskHandle> m_progressTimer;
    UpdatePacer m_downloadProgress {downloadProgressInterval};
    quint64 m_loadGeneration = 0;
    // `currentModelSize` when the running load began (none when no load runs); a cancel
    // restores it.
    std::optional<WhisperModelSize> m_sizeBeforeLoad;
};
