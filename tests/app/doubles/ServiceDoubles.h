#pragma once

#include "Gate.h"

#include "overlay/HUDWindowController.h"
#include "platform/audio/FakeAudioCapture.h"
#include "services/audio/AudioRecorder.h"
#include "services/history/HistoryStore.h"
#include "services/insertion/TextInjector.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Test doubles of the services that the dictation pipeline and model management drive.

// Hands out a fresh (real, empty) file per recording so that the tests can see it removed.
class RecorderDouble : public AudioRecorder
{
public:
    explicit RecorderDouble(QString folder)
        : AudioRecorder(std::make_unique<FakeAudioCapture>())
        , m_folder(std::move(folder))
    { }

    Status startRecording(LevelHandler handler, float gain, EndHandler ended) override
    {
        gains.append(gain);
        if (startFailure)
            return Status::failure(*startFailure);
        levelHandler = std::move(handler);
        endHandler = std::move(ended);
        recording = true;
        currentFile = m_folder + QStringLiteral("/zadu_recording_%1.wav").arg(++m_count);
        QFile file(currentFile);
        file.open(QIODevice::WriteOnly);
        return Status::success();
    }

    std::optional<QString> stopRecording() override
    {
        ++stopCalls;
        if (!recording)
            return std::nullopt;
        recording = false;
        return currentFile;
    }

    std::vector<float> liveAudioBufferCopy() const override
    {
        ++bufferCopies;
        return buffer;
    }

    bool recording = false;
    std::optional<QString> startFailure;
    QList<float> gains;
    LevelHandler levelHandler;
    // Ends the recording by itself, as a lost microphone does (the pipeline's handler).
    EndHandler endHandler;
    QString currentFile;
    int stopCalls = 0;
    mutable int bufferCopies = 0;
    std::vector<float> buffer;

private:
    QString m_folder;
    int m_count = 0;
};

class InjectorDouble : public TextInjector
{
public:
    InjectorDouble()
        : TextInjector(nullptr, nullptr, nullptr, nullptr)
    { }

    void rememberTargetApp() override { remembered = frontmost; }
    std::optional<RunningApplication> previousApp() const override { return remembered; }
    void insertText(const QString &text, TextInjectionMethod method, CopyCallback) override
    {
        inserted.append(text);
        methods.append(method);
    }

    std::optional<RunningApplication> frontmost;
    std::optional<RunningApplication> remembered;
    QStringList inserted;
    QList<TextInjectionMethod> methods;
};

// Keeps the records in memory; the real store's file is not the subject here.
class HistoryDouble : public HistoryStore
{
public:
    const QList<TranscriptionRecord> &records() const override { return m_list; }
    void addRecord(TranscriptionRecord record) override
    {
        m_list.prepend(std::move(record));
        save();
    }
    void deleteRecords(const QSet<qsizetype> &offsets) override
    {
        QList<TranscriptionRecord> kept;
        for (qsizetype i = 0; i < m_list.size(); ++i) {
            if (!offsets.contains(i))
                kept.append(m_list.at(i));
        }
        m_list = std::move(kept);
        save();
    }

    // The records as the history file holds them at the start of a launch.
    void load(QList<TranscriptionRecord> records)
    {
        m_list = records;
        file = std::move(records);
    }

    // Set: every save fails with this reason, as the real store's would on a full disk.
    std::optional<QString> saveFailure;
    // What the history file holds: the records as of the last save that succeeded.
    QList<TranscriptionRecord> file;

private:
    void save()
    {
        if (saveFailure) {
            Q_EMIT saveFailed(*saveFailure);
        } else {
            file = m_list;
            Q_EMIT saved();
        }
    }

    QList<TranscriptionRecord> m_list;
};

class OverlayDouble : public HUDWindowController
{
public:
    OverlayDouble()
        : HUDWindowController(nullptr)
    { }
    void showHUD() override { calls.append(QStringLiteral("show")); }
    void hideHUD() override { calls.append(QStringLiteral("hide")); }
    void refreshContent() override { calls.append(QStringLiteral("refresh")); }

    QStringList calls;
};

// Transcriptions and loads wait until the test completes them.
class EngineDouble : public TranscriptionEngine
{
public:
    EngineDouble()
        : TranscriptionEngine(nullptr, nullptr)
    { }

    struct Transcription
    {
        QString path;
        std::vector<float> samples;
        Language language = Language::english;
        CancellationToken token;
        std::shared_ptr<Gate<Result<QString>>> gate = std::make_shared<Gate<Result<QString>>>();

        void complete(const QString &text) { gate->open(Result<QString>(text)); }
        void fail(const QString &error) { gate->open(Result<QString>::failure(error)); }
        bool isPending() const { return !gate->isOpen(); }
    };

    // How a load ends: ready with its size, failed with an error text, or cancelled.
    struct LoadOutcome
    {
        std::optional<QString> error;
        bool cancelled = false;
    };
    struct Load
    {
        WhisperModelSize size;
        std::shared_ptr<Gate<LoadOutcome>> gate = std::make_shared<Gate<LoadOutcome>>();

        void succeed() { gate->open({}); }
        void fail(const QString &error) { gate->open({error, false}); }
        bool isPending() const { return !gate->isOpen(); }
    };

    QCoro::Task<Result<QString>> transcribeFile(QString path, Language language, CancellationToken) override
    {
        auto call = std::make_shared<Transcription>();
        call->path = path;
        call->language = language;
        fileCalls.append(call);
        co_return co_await call->gate;
    }

    QCoro::Task<Result<QString>> transcribeSamples(
        std::vector<float> samples, Language language, CancellationToken token) override
    {
        auto call = std::make_shared<Transcription>();
        call->samples = std::move(samples);
        call->language = language;
        call->token = token;
        sampleCalls.append(call);
        co_return co_await call->gate;
    }

    QCoro::Task<> loadModel(WhisperModelSize size, CancellationToken) override
    {
        auto load = std::make_shared<Load>();
        load->size = size;
        loads.append(load);
        ++running;
        maxRunning = std::max(maxRunning, running);
        setIsLoading(true);
        setCurrentModelSize(size);
        setLoadError(std::nullopt);
        const LoadOutcome outcome = co_await load->gate;
        --running;
        if (outcome.cancelled)
            co_return;
        setIsLoading(false);
        if (outcome.error)
            setLoadError(outcome.error); // a ready engine keeps its previous model
        else
            setIsReady(true);
    }

    void cancelLoading() override
    {
        ++cancelCalls;
        setIsLoading(false);
        setLoadError(std::nullopt);
        // The running load notices the cancellation when the test lets it (finishCancelled).
    }

    void deleteModelFiles(WhisperModelSize size) override { deleted.append(size); }
    std::optional<WhisperModelSize> loadedModelSize() const override { return loadedSize; }

    // Ends every load that is still pending as cancelled.
    void finishCancelled()
    {
        for (const auto &load : loads) {
            if (load->isPending())
                load->gate->open({std::nullopt, true});
        }
    }

    std::shared_ptr<Load> pendingLoad() const
    {
        for (const auto &load : loads) {
            if (load->isPending())
                return load;
        }
        return nullptr;
    }

    QList<std::shared_ptr<Transcription>> fileCalls;
    QList<std::shared_ptr<Transcription>> sampleCalls;
    QList<std::shared_ptr<Load>> loads;
    QList<WhisperModelSize> deleted;
    std::optional<WhisperModelSize> loadedSize;
    int running = 0;
    int maxRunning = 0;
    int cancelCalls = 0;
};
