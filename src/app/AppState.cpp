/*
 * Holds the application's observable state: the constructor reads the persisted settings once
 * through SettingsStore, falling back to fixed defaults, and every setter stores its value and
 * then signals. Most setters go through assign, which emits only on a real change. The three
 * settings setters write their key and the service setters notify on every call. A change handler
 * on the audio-input list finishes a refresh that ran before the sound server's first answer, and
 * the destructor removes that handler. Replacing the history store moves its save-failure
 * connection over to the new store.
 */
#include "AppState.h"

#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/TaskbarPresence.h"
#include "services/history/HistoryStore.h"
#include "services/history/KeptRecordingHandOver.h"

#include <algorithm>

namespace {

// These texts are the persisted settings keys; renaming one makes the values stored under the old
// name unreadable, so the defaults apply again.
const QString hideDockIconKey = QStringLiteral("hideDockIcon");
const QString selectedLanguageKey = QStringLiteral("selectedLanguage");
const QString hudOverlayStyleKey = QStringLiteral("hudOverlayStyle");
const QString selectedAudioInputIdKey = QStringLiteral("selectedAudioInputID");

// Element by element: QList's own comparison takes two lists that share their data as equal
// without looking, but an element that is not a number must never equal anything.
template<typename T> bool elementsEqual(const QList<T> &a, const QList<T> &b)
{
    // The four-iterator form returns false when the lengths differ and otherwise compares each
    // pair with operator==.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

// An absent key reads as `fallbackText`, and a stored text that names no case of E gives
// `fallback`, so a damaged setting never stops start-up.
template<typename E> E storedCase(const QString &key, const QString &fallbackText, E fallback)
{
    return fromRawValue<E>(SettingsStore::stringValue(key).value_or(fallbackText)).value_or(fallback);
}

} // namespace

AppState::AppState(TaskbarPresence &taskbar, AudioInputList &audioInputs, QObject *parent)
    : QObject(parent)
    , m_taskbar(taskbar)
    , m_audioInputs(audioInputs)
    , m_hideDockIcon(SettingsStore::boolValue(hideDockIconKey))
    , m_selectedLanguage(storedCase(selectedLanguageKey, QStringLiteral("english"), Language::english))
    , m_hudOverlayStyle(storedCase(hudOverlayStyleKey, QStringLiteral("system"), HUDOverlayStyle::system))
    , m_amplitudeHistory(amplitudeHistoryLength, 0.0f)
    , m_keptHandOver(std::make_unique<KeptRecordingHandOver>())
{
    // The handler does work only while a refresh is pending, meaning it ran before the list was
    // known; later device changes reach availableAudioInputs only through another
    // refreshAudioInputs call.
    m_audioInputs.setChangeHandler([this] {
        if (m_audioInputsPending && m_audioInputs.isKnown())
            refreshAudioInputs();
    });
}

AppState::~AppState()
{
    // Clearing the handler keeps the list from calling a lambda that captured this after the
    // object is gone.
    m_audioInputs.setChangeHandler({});
}

template<typename T> void AppState::assign(T &member, T value, void (AppState::*changed)())
{
    // The comparison runs before the move, and the signal follows the store, so handlers already
    // read the new value.
    const bool differs = !(member == value);
    member = std::move(value);
    if (differs)
        Q_EMIT(this->*changed)();
}

void AppState::setIsRecording(bool value)
{
    assign(m_isRecording, value, &AppState::isRecordingChanged);
}

void AppState::setIsTranscribing(bool value)
{
    assign(m_isTranscribing, value, &AppState::isTranscribingChanged);
}

void AppState::setIsDoneShowingResult(bool value)
{
    assign(m_isDoneShowingResult, value, &AppState::isDoneShowingResultChanged);
}

void AppState::setRecordingTargetApp(std::optional<RunningApplication> value)
{
    assign(m_recordingTargetApp, std::move(value), &AppState::recordingTargetAppChanged);
}

void AppState::setIsModelLoading(bool value)
{
    assign(m_isModelLoading, value, &AppState::isModelLoadingChanged);
}

void AppState::setHideDockIcon(bool value)
{
    const bool differs = m_hideDockIcon != value;
    m_hideDockIcon = value;
    // Writing the setting and applying the policy happen even when the value is unchanged: true
    // selects accessory, false regular.
    SettingsStore::setBool(hideDockIconKey, value);
    m_taskbar.setActivationPolicy(value ? ActivationPolicy::accessory : ActivationPolicy::regular);
    if (differs)
        Q_EMIT hideDockIconChanged();
}

void AppState::setSelectedLanguage(Language value)
{
    const bool differs = m_selectedLanguage != value;
    m_selectedLanguage = value;
    SettingsStore::setString(selectedLanguageKey, rawValue(value));
    if (differs)
        Q_EMIT selectedLanguageChanged();
}

void AppState::setTextInjectionMethod(TextInjectionMethod value)
{
    assign(m_textInjectionMethod, value, &AppState::textInjectionMethodChanged);
}

void AppState::setHudOverlayStyle(HUDOverlayStyle value)
{
    const bool differs = m_hudOverlayStyle != value;
    m_hudOverlayStyle = value;
    SettingsStore::setString(hudOverlayStyleKey, rawValue(value));
    if (differs)
        Q_EMIT hudOverlayStyleChanged();
}

void AppState::setAvailableAudioInputs(QList<AudioInput> value)
{
    // No comparison here: every call notifies, even with an identical list.
    m_availableAudioInputs = std::move(value);
    Q_EMIT availableAudioInputsChanged();
}

void AppState::refreshAudioInputs()
{
    // Before the sound server's first answer the list is empty for want of it: the refresh is
    // completed when the answer arrives.
    m_audioInputsPending = !m_audioInputs.isKnown();
    setAvailableAudioInputs(m_audioInputs.inputs());
    // The first input is seeded only while the key is absent and the list is non-empty, so a
    // refresh that finds no devices leaves the key open for a later one.
    if (!SettingsStore::contains(selectedAudioInputIdKey) && !m_availableAudioInputs.isEmpty())
        SettingsStore::setString(selectedAudioInputIdKey, m_availableAudioInputs.first().id);
}

void AppState::setTranscriptions(QList<TranscriptionRecord> value)
{
    const bool differs = !elementsEqual(m_transcriptions, value);
    m_transcriptions = std::move(value);
    if (differs)
        Q_EMIT transcriptionsChanged();
}

void AppState::setLastError(std::optional<QString> value)
{
    // Every new error, none included, first clears the shown-in-view mark, so that mark only ever
    // describes the error just reported.
    m_lastErrorShownInView = false;
    assign(m_lastError, std::move(value), &AppState::lastErrorChanged);
}

void AppState::setShowError(bool value)
{
    assign(m_showError, value, &AppState::showErrorChanged);
}

void AppState::setAmplitudeHistory(QList<float> value)
{
    const bool differs = !elementsEqual(m_amplitudeHistory, value);
    m_amplitudeHistory = std::move(value);
    if (differs)
        Q_EMIT amplitudeHistoryChanged();
}

void AppState::appendAmplitude(float level)
{
    // The list grows by one and is not trimmed here; each call notifies.
    m_amplitudeHistory.append(level);
    Q_EMIT amplitudeHistoryChanged();
}

void AppState::removeFirstAmplitude()
{
    // Removing from an empty list is skipped, but the signal is still emitted.
    if (!m_amplitudeHistory.isEmpty())
        m_amplitudeHistory.removeFirst();
    Q_EMIT amplitudeHistoryChanged();
}

void AppState::setLiveTranscriptionStableText(QString value)
{
    assign(m_liveTranscriptionStableText, std::move(value), &AppState::liveTranscriptionStableTextChanged);
}

void AppState::appendToLiveTranscriptionStableText(const QString &text)
{
    // This always notifies, also for empty text.
    m_liveTranscriptionStableText += text;
    Q_EMIT liveTranscriptionStableTextChanged();
}

void AppState::setLiveTranscriptionNewText(QString value)
{
    assign(m_liveTranscriptionNewText, std::move(value), &AppState::liveTranscriptionNewTextChanged);
}

void AppState::setLastTranscribedText(QString value)
{
    assign(m_lastTranscribedText, std::move(value), &AppState::lastTranscribedTextChanged);
}

void AppState::setPreviousWindowResult(QString value)
{
    assign(m_previousWindowResult, std::move(value), &AppState::previousWindowResultChanged);
}

void AppState::setLiveTranscriptionTask(std::optional<TaskHandle> value)
{
    assign(m_liveTranscriptionTask, std::move(value), &AppState::liveTranscriptionTaskChanged);
}

void AppState::setModelLoadTask(std::optional<TaskHandle> value)
{
    assign(m_modelLoadTask, std::move(value), &AppState::modelLoadTaskChanged);
}

void AppState::setModelLoadTaskSize(std::optional<WhisperModelSize> value)
{
    assign(m_modelLoadTaskSize, value, &AppState::modelLoadTaskSizeChanged);
}

void AppState::setModelLoadFailure(std::optional<QString> value)
{
    assign(m_modelLoadFailure, std::move(value), &AppState::modelLoadFailureChanged);
}

void AppState::setAudioRecorder(std::shared_ptr<AudioRecorder> value)
{
    m_audioRecorder = std::move(value);
    Q_EMIT audioRecorderChanged();
}

void AppState::setTranscriptionEngine(std::shared_ptr<TranscriptionEngine> value)
{
    m_transcriptionEngine = std::move(value);
    Q_EMIT transcriptionEngineChanged();
}

void AppState::setTextInjector(std::shared_ptr<TextInjector> value)
{
    m_textInjector = std::move(value);
    Q_EMIT textInjectorChanged();
}

void AppState::setPermissionsManager(std::shared_ptr<PermissionsManager> value)
{
    m_permissionsManager = std::move(value);
    Q_EMIT permissionsManagerChanged();
}

void AppState::setHistoryStore(std::shared_ptr<HistoryStore> value)
{
    // All of the old store's saveFailed connections to this object are dropped, so its failures
    // stop reaching the user once it is replaced.
    if (m_historyStore)
        disconnect(m_historyStore.get(), &HistoryStore::saveFailed, this, nullptr);
    m_historyStore = std::move(value);
    // The hand-over receives the same store, null included, so both always work with one store.
    m_keptHandOver->setHistoryStore(m_historyStore);
    if (m_historyStore) {
        connect(m_historyStore.get(), &HistoryStore::saveFailed, this, [this](const QString &reason) {
            // While a dictation reports unsaved words itself, a save failure is not told twice.
            if (!m_unsavedWordsToldByDictation)
                tellOfUnsavedHistory(reason);
        });
    }
    Q_EMIT historyStoreChanged();
}

void AppState::tellOfUnsavedHistory(const QString &reason)
{
    // Both an error text and the showError flag are set, so the failure is displayed and not only
    // stored.
    setLastError(QStringLiteral("The history could not be saved: ") + reason);
    setShowError(true);
}

void AppState::setHudController(std::shared_ptr<HUDWindowController> value)
{
    m_hudController = std::move(value);
    Q_EMIT hudControllerChanged();
}

void AppState::setUpdater(std::shared_ptr<Updater> value)
{
    // Unlike the other service setters, this one compares pointer identity, so assigning the same
    // updater again emits nothing.
    const bool differs = m_updater != value;
    m_updater = std::move(value);
    if (differs)
        Q_EMIT updaterChanged();
}
