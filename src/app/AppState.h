#pragma once

#include "app/ModelErrorViews.h"

#include "platform/audioinputs/AudioInputList.h"
#include "platform/core/Result.h"
#include "platform/tasks/TaskHandle.h"
#include "platform/windowsystem/RunningApplication.h"
#include "services/audio/KeptRecordings.h"
#include "services/model/HUDOverlayStyle.h"
#include "services/model/Language.h"
#include "services/model/TextInjectionMethod.h"
#include "services/model/TranscriptionRecord.h"
#include "services/model/WhisperModelSize.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class AudioRecorder;
class TranscriptionEngine;
class TextInjector;
class PermissionsManager;
class HistoryStore;
class HUDWindowController;
class KeptRecordingHandOver;
class TaskbarPresence;
class Updater;

// The single observable state of the running application, through which the tray menu, the
// overlay and the windows see and steer a dictation.
//
// Every setter stores the value and emits the property's change signal unless the new value
// equals the old one (a level that is not a number never equals anything). Service references
// and the audio-input list always notify, and so does every in-place change of a list or text.
// The persisted settings write their key on every assignment, also when nothing changed.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording WRITE setIsRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing WRITE setIsTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(bool isDoneShowingResult READ isDoneShowingResult WRITE setIsDoneShowingResult NOTIFY
            isDoneShowingResultChanged)
    Q_PROPERTY(bool isModelLoading READ isModelLoading WRITE setIsModelLoading NOTIFY isModelLoadingChanged)
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon WRITE setHideDockIcon NOTIFY hideDockIconChanged)
    Q_PROPERTY(Language selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(TextInjectionMethod textInjectionMethod READ textInjectionMethod WRITE setTextInjectionMethod NOTIFY
            textInjectionMethodChanged)
    Q_PROPERTY(
        HUDOverlayStyle hudOverlayStyle READ hudOverlayStyle WRITE setHudOverlayStyle NOTIFY hudOverlayStyleChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(QString liveTranscriptionStableText READ liveTranscriptionStableText WRITE setLiveTranscriptionStableText
            NOTIFY liveTranscriptionStableTextChanged)
    Q_PROPERTY(QString liveTranscriptionNewText READ liveTranscriptionNewText WRITE setLiveTranscriptionNewText NOTIFY
            liveTranscriptionNewTextChanged)
    Q_PROPERTY(QString lastTranscribedText READ lastTranscribedText WRITE setLastTranscribedText NOTIFY
            lastTranscribedTextChanged)
    Q_PROPERTY(QString previousWindowResult READ previousWindowResult WRITE setPreviousWindowResult NOTIFY
            previousWindowResultChanged)

public:
    static constexpr double liveWindowSeconds = 15.0;
    static constexpr int amplitudeHistoryLength = 60;

    // Reads "hideDockIcon", "selectedLanguage" and "hudOverlayStyle"; writes nothing.
    AppState(TaskbarPresence &taskbar, AudioInputList &audioInputs, QObject *parent = nullptr);
    ~AppState() override;

    bool isRecording() const { return m_isRecording; }
    void setIsRecording(bool value);
    bool isTranscribing() const { return m_isTranscribing; }
    void setIsTranscribing(bool value);
    bool isDoneShowingResult() const { return m_isDoneShowingResult; }
    void setIsDoneShowingResult(bool value);
    const std::optional<RunningApplication> &recordingTargetApp() const { return m_recordingTargetApp; }
    void setRecordingTargetApp(std::optional<RunningApplication> value);
    bool isModelLoading() const { return m_isModelLoading; }
    void setIsModelLoading(bool value);

    bool hideDockIcon() const { return m_hideDockIcon; }
    // Writes "hideDockIcon" and applies the activation policy, on every assignment.
    void setHideDockIcon(bool value);
    Language selectedLanguage() const { return m_selectedLanguage; }
    // Writes "selectedLanguage" on every assignment.
    void setSelectedLanguage(Language value);
    TextInjectionMethod textInjectionMethod() const { return m_textInjectionMethod; }
    void setTextInjectionMethod(TextInjectionMethod value);
    HUDOverlayStyle hudOverlayStyle() const { return m_hudOverlayStyle; }
    // Writes "hudOverlayStyle" on every assignment.
    void setHudOverlayStyle(HUDOverlayStyle value);

    const QList<AudioInput> &availableAudioInputs() const { return m_availableAudioInputs; }
    void setAvailableAudioInputs(QList<AudioInput> value);
    // Lists the capture devices and stores the first one's id under "selectedAudioInputID"
    // while that key is absent. Never waits for the sound server: before its first answer the
    // list is empty, and the refresh runs again once the answer has arrived.
    void refreshAudioInputs();

    const QList<TranscriptionRecord> &transcriptions() const { return m_transcriptions; }
    void setTranscriptions(QList<TranscriptionRecord> value);

    const std::optional<QString> &lastError() const { return m_lastError; }
    void setLastError(std::optional<QString> value);
    bool showError() const { return m_showError; }
    void setShowError(bool value);
    // The last error is a failed model load that a view in front of the user showed itself when
    // it was reported (see modelErrorViews); any other error clears it.
    bool isLastErrorShownInView() const { return m_lastErrorShownInView; }
    // The views that show failed model loads themselves.
    ModelErrorViews &modelErrorViews() { return m_modelErrorViews; }

    const QList<float> &amplitudeHistory() const { return m_amplitudeHistory; }
    void setAmplitudeHistory(QList<float> value);
    void appendAmplitude(float level);
    void removeFirstAmplitude();

    const QString &liveTranscriptionStableText() const { return m_liveTranscriptionStableText; }
    void setLiveTranscriptionStableText(QString value);
    void appendToLiveTranscriptionStableText(const QString &text);
    const QString &liveTranscriptionNewText() const { return m_liveTranscriptionNewText; }
    void setLiveTranscriptionNewText(QString value);
    const QString &lastTranscribedText() const { return m_lastTranscribedText; }
    void setLastTranscribedText(QString value);
    const QString &previousWindowResult() const { return m_previousWindowResult; }
    void setPreviousWindowResult(QString value);

    const std::optional<TaskHandle> &liveTranscriptionTask() const { return m_liveTranscriptionTask; }
    void setLiveTranscriptionTask(std::optional<TaskHandle> value);
    const std::optional<TaskHandle> &modelLoadTask() const { return m_modelLoadTask; }
    void setModelLoadTask(std::optional<TaskHandle> value);
    std::optional<WhisperModelSize> modelLoadTaskSize() const { return m_modelLoadTaskSize; }
    void setModelLoadTaskSize(std::optional<WhisperModelSize> value);
    // Why the last load ended without a model ready: the engine's error text, kept also when a
    // quiet load hid a network failure from the engine. None from the start of every load and
    // after a load that did not fail.
    const std::optional<QString> &modelLoadFailure() const { return m_modelLoadFailure; }
    void setModelLoadFailure(std::optional<QString> value);

    const std::shared_ptr<AudioRecorder> &audioRecorder() const { return m_audioRecorder; }
    void setAudioRecorder(std::shared_ptr<AudioRecorder> value);
    const std::shared_ptr<TranscriptionEngine> &transcriptionEngine() const { return m_transcriptionEngine; }
    void setTranscriptionEngine(std::shared_ptr<TranscriptionEngine> value);
    const std::shared_ptr<TextInjector> &textInjector() const { return m_textInjector; }
    void setTextInjector(std::shared_ptr<TextInjector> value);
    const std::shared_ptr<PermissionsManager> &permissionsManager() const { return m_permissionsManager; }
    void setPermissionsManager(std::shared_ptr<PermissionsManager> value);
    const std::shared_ptr<HistoryStore> &historyStore() const { return m_historyStore; }
    void setHistoryStore(std::shared_ptr<HistoryStore> value);
    const std::shared_ptr<HUDWindowController> &hudController() const { return m_hudController; }
    void setHudController(std::shared_ptr<HUDWindowController> value);
    const std::shared_ptr<Updater> &updater() const { return m_updater; }
    void setUpdater(std::shared_ptr<Updater> value);

    // Recording pipeline (app/pipeline). All run on the main thread and never throw; failures
    // end up in `lastError` with `showError` set.
    //
    // Begins a dictation: remembers the target application, starts the recorder, shows the
    // overlay and starts the live preview. Refused while recording or transcribing, and when
    // no model is ready.
    void startRecording();
    // Ends the capture and transcribes the recording into inserted text and a history record.
    void stopRecording();
    // Ends the capture and drops the dictation; the recording's file is kept.
    void cancelRecording();
    // Restarts the capture and the live preview within the running dictation.
    void resetRecording();
    // Hands one microphone level to the main thread, where it joins `amplitudeHistory`.
    // Safe to call from the capture thread.
    void handleAudioLevel(float level);
    // Clears the live texts and starts the live-preview task.
    void startLiveTranscription();
    // Transcribes the stopped recording at `recordingPath` and delivers the text; removes the
    // file at every end. A recording that ended by itself (`interruption` names why) is not
    // inserted: its text is kept in the history and the user is told that the recording stopped.
    QCoro::Task<> finishTranscription(QString recordingPath, std::optional<QString> interruption = std::nullopt);

    // Quitting (app/pipeline). A recording still running is abandoned as by cancel (its file
    // stays for the start-up sweep). The words of a stopped recording are the user's: a final
    // pass still running from here on only puts its words into the history, without typing or
    // showing them. Results on display lose their files at once.
    void prepareForQuit();
    // True while a final pass runs whose words are not in the history yet.
    bool hasFinalPassRunning() const { return !m_finalPasses.isEmpty(); }
    // For the end of a quit that could not wait for the running final passes: a recording with a
    // kept copy leaves the temporary folder, the copy waits for the next launch; one without a
    // copy stays where it is, and the user is told.
    void abandonFinalPasses();
    // Transcribes the kept recordings (see KeptRecordings) into the history with the ready
    // model, oldest first, each on its own, and removes each once its words are in the history
    // (or once it turned out to hold none). One that cannot be transcribed is tried again at later
    // launches, counted once a launch, and given up, with a notice, after the last. A call while
    // one runs does nothing.
    QCoro::Task<> transcribeKeptRecordings();
    // Tells the user when recordings kept from an earlier session wait because no model is ready.
    void announceKeptRecordingsWaitingForAModel();

    // Model management (app/models).
    //
    // The size stored under "selectedModelSize": small when absent or not a size's raw value.
    // The write stores the key on every assignment and notifies nobody.
    WhisperModelSize storedModelSize() const;
    void setStoredModelSize(WhisperModelSize size);
    // Loads `size` (the stored size when none) through the engine, one load at a time; a
    // request for the size being loaded waits for that load. Returns when the load it started or
    // waited for has ended. A quiet load hides network failures.
    QCoro::Task<> loadModel(std::optional<WhisperModelSize> size = std::nullopt, bool quiet = false);
    void cancelModelLoad();
    // Deletes the size's files and drops it from "downloadedModels".
    void removeDownloadedModel(WhisperModelSize size);
    // The load at launch: up to three quiet attempts, 5 s and then 10 s apart, while the
    // failures are network failures.
    QCoro::Task<> autoLoadModel();
    // Adds the sizes whose folders exist in the download location to "downloadedModels".
    void syncDownloadedModels();

Q_SIGNALS:
    void isRecordingChanged();
    void isTranscribingChanged();
    void isDoneShowingResultChanged();
    void recordingTargetAppChanged();
    void isModelLoadingChanged();
    void hideDockIconChanged();
    void selectedLanguageChanged();
    void textInjectionMethodChanged();
    void hudOverlayStyleChanged();
    void availableAudioInputsChanged();
    void transcriptionsChanged();
    void lastErrorChanged();
    void showErrorChanged();
    void amplitudeHistoryChanged();
    void liveTranscriptionStableTextChanged();
    void liveTranscriptionNewTextChanged();
    void lastTranscribedTextChanged();
    void previousWindowResultChanged();
    void liveTranscriptionTaskChanged();
    void modelLoadTaskChanged();
    void modelLoadTaskSizeChanged();
    void modelLoadFailureChanged();
    void audioRecorderChanged();
    void transcriptionEngineChanged();
    void textInjectorChanged();
    void permissionsManagerChanged();
    void historyStoreChanged();
    void hudControllerChanged();
    void updaterChanged();
    // A final pass has ended (see hasFinalPassRunning).
    void finalPassEnded();
    // Something the user has to learn that is no error of a dictation (already logged).
    void noticeRequested(const QString &message);

private:
    // Stores `value`; emits `changed` unless it equals what was stored.
    template<typename T> void assign(T &member, T value, void (AppState::*changed)());

    TaskbarPresence &m_taskbar;
    AudioInputList &m_audioInputs;
    // A refresh ran before the sound server's first answer.
    bool m_audioInputsPending = false;

    bool m_isRecording = false;
    bool m_isTranscribing = false;
    bool m_isDoneShowingResult = false;
    std::optional<RunningApplication> m_recordingTargetApp;
    bool m_isModelLoading = false;
    bool m_hideDockIcon = false;
    Language m_selectedLanguage = Language::english;
    TextInjectionMethod m_textInjectionMethod = TextInjectionMethod::automatic;
    QList<AudioInput> m_availableAudioInputs;
    HUDOverlayStyle m_hudOverlayStyle = HUDOverlayStyle::system;
    QList<TranscriptionRecord> m_transcriptions;
    std::optional<QString> m_lastError;
    bool m_showError = false;
    bool m_lastErrorShownInView = false;
    ModelErrorViews m_modelErrorViews;
    QList<float> m_amplitudeHistory;
    QString m_liveTranscriptionStableText;
    QString m_liveTranscriptionNewText;
    QString m_lastTranscribedText;
    std::optional<TaskHandle> m_liveTranscriptionTask;
    std::optional<TaskHandle> m_modelLoadTask;
    std::optional<WhisperModelSize> m_modelLoadTaskSize;
    std::optional<QString> m_modelLoadFailure;
    std::shared_ptr<AudioRecorder> m_audioRecorder;
    std::shared_ptr<TranscriptionEngine> m_transcriptionEngine;
    std::shared_ptr<TextInjector> m_textInjector;
    std::shared_ptr<PermissionsManager> m_permissionsManager;
    std::shared_ptr<HistoryStore> m_historyStore;
    std::shared_ptr<HUDWindowController> m_hudController;
    std::shared_ptr<Updater> m_updater;
    QString m_previousWindowResult;

    // Pipeline internals.
    QCoro::Task<> runLivePreview(quint64 dictation, CancellationToken token);
    bool isCurrentDictation(quint64 dictation) const { return m_dictation == dictation; }
    void publishLiveWindow(const QString &windowText);
    void appendLevel(float level);
    Status startCapture();
    // The capture of the running dictation ended by itself (lost sound server or input, full
    // disk, a server that never answered): the dictation stops as a failure at once.
    void endInterruptedRecording(quint64 capture, const QString &reason, bool delivering);
    // Adds `record` to the history, whose words `copy` holds (none when no copy was kept), and
    // refreshes `transcriptions`; the copy goes once the history file holds the record (see
    // KeptRecordingHandOver). Fails with the reason when the history file could not be written;
    // the record is in memory then.
    Status addToHistory(const TranscriptionRecord &record, const std::optional<KeptRecordings::KeptRecording> &copy);
    // Tells the user that the history file could not take a change.
    void tellOfUnsavedHistory(const QString &reason);
    // Copies the stopped recording at `path` for the next launch (see KeptRecordings), naming
    // `recordId` as the record its words become; false, logged, when that failed.
    bool keepForTheNextLaunch(
        const QString &path, Language language, const QDateTime &stoppedAt, const QUuid &recordId);
    // The words of the recording at `path` could not be stored (`reason`). With a kept copy the
    // next launch stores them, and true is returned: the recording may go. Without one the
    // recording has to stay where it is, and the user is told.
    bool leaveWordsForLater(const QString &path, bool kept, const QString &reason);
    // Logs `message` and puts it in front of the user.
    void tell(const QString &message);
    // The transcription of the recording at `path` by `engine`; an exception from the pass comes
    // back as its failure.
    static QCoro::Task<Result<QString>> transcribe(
        std::shared_ptr<TranscriptionEngine> engine, QString path, Language language);
    // The recordings whose final pass runs: the language they are transcribed in, whether a copy
    // was kept for the next launch, and the id of the record their words become.
    struct FinalPass
    {
        Language language = Language::english;
        bool kept = false;
        QUuid recordId;
    };
    QHash<QString, FinalPass> m_finalPasses;
    // Whether a final pass of this session runs on the recording that `kept` is a copy of.
    bool isFinalPassRunningFor(const KeptRecordings::KeptRecording &kept) const;
    // Stores the records of kept recordings and lets their copies go.
    std::unique_ptr<KeptRecordingHandOver> m_keptHandOver;
    // Set while a dictation stores words that no copy holds: a failed save is told by the
    // dictation's own notice, which says where the recording is.
    bool m_unsavedWordsToldByDictation = false;
    // Kept recordings whose failed transcription this launch has counted already.
    QSet<QString> m_keptRecordingFailuresCounted;
    // The recordings whose result is on display; their files go when the display ends.
    QStringList m_shownRecordings;
    bool m_isQuitting = false;
    bool m_isTranscribingKeptRecordings = false;
    // Identity of the latest started capture, so that the end of an earlier one is ignored.
    quint64 m_capture = 0;
    // Cancels the live-preview task and forgets it.
    void cancelLiveTranscription();
    // Identity of the latest started dictation, so that a task of an earlier one publishes
    // nothing into a later one.
    quint64 m_dictation = 0;

    // Model management internals.
    QCoro::Task<> startLoad(WhisperModelSize size, bool quiet);
    // The latest load task until it has ended, also after `cancelModelLoad` dropped
    // `modelLoadTask`: the next load waits for it, so that the engine runs one load at a time.
    std::optional<TaskHandle> m_loadInFlight;
    // Counts `cancelModelLoad` calls: a request waiting behind a winding-down load is dropped
    // when a cancel comes while it waits.
    quint64 m_modelLoadCancels = 0;
};
