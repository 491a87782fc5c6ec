/*
 * Tests an AppState built over a fake taskbar and a fake audio-input list: its defaults, how
 * stored setting texts are read, when setters write to the store and when they emit change
 * signals, how the dock-icon setting reaches the taskbar, and how audio inputs are refreshed. The
 * two fakes are fields shared by every state that makeState builds, so a test can change
 * inputs.devices or inputs.known and then read taskbar.calls after acting on the state. init
 * resets the store and both fakes before each test, so no test depends on another's leftovers.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"

#include <QSignalSpy>

#include <cmath>

class TestAppState : public QObject
{
    Q_OBJECT

    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;

    // Call this only after seeding the store: storedSettingsAreRead shows that settings are taken
    // at construction, not on each read.
    std::unique_ptr<AppState> makeState() { return std::make_unique<AppState>(taskbar, inputs); }

private Q_SLOTS:
    // Clears the recorded taskbar calls and the fake's devices, and marks the list known again, so
    // a test that sets inputs.known to false or triggers policies leaves nothing for the next
    // test.
    void init()
    {
        SettingsStore::clear();
        taskbar.calls.clear();
        inputs.devices.clear();
        inputs.known = true;
    }

    void emptyStoreGivesDefaults()
    {
        const auto state = makeState();
        QCOMPARE(state->hideDockIcon(), false);
        QCOMPARE(state->selectedLanguage(), Language::english);
        QCOMPARE(state->hudOverlayStyle(), HUDOverlayStyle::system);
        QCOMPARE(state->textInjectionMethod(), TextInjectionMethod::automatic);
        // The level history starts full, as 60 zeros rather than empty; notificationRules relies
        // on that size coming back to 60 after one append and one removal.
        QCOMPARE(state->amplitudeHistory(), QList<float>(60, 0.0f));
        QCOMPARE(AppState::liveWindowSeconds, 15.0);
        QVERIFY(!state->transcriptionEngine() && !state->historyStore() && !state->updater());
        QVERIFY(!state->liveTranscriptionTask() && !state->modelLoadTask() && !state->modelLoadTaskSize());
        QVERIFY(!state->lastError());
        // Construction writes nothing and leaves the taskbar alone.
        QVERIFY(!SettingsStore::contains(QStringLiteral("selectedLanguage")));
        QVERIFY(taskbar.calls.isEmpty());
    }

    void storedSettingsAreRead_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("hideDockIcon");
        QTest::addColumn<Language>("expectedLanguage");
        QTest::addColumn<HUDOverlayStyle>("expectedStyle");
        QTest::addColumn<bool>("expectedHide");
        // Lowercase keys and "true" are read as the matching values.
        QTest::newRow("valid") << "german"
                               << "dark"
                               << "true" << Language::german << HUDOverlayStyle::dark << true;
        // "English" and "false" give the defaults anyway, so this row mainly shows that the
        // capitalised "Dark" is not read as dark and the style falls back to system.
        QTest::newRow("display names") << "English"
                                       << "Dark"
                                       << "false" << Language::english << HUDOverlayStyle::system << false;
        // An empty language, a style with a leading space and "maybe" all fall back to the
        // defaults.
        QTest::newRow("garbage") << ""
                                 << " light"
                                 << "maybe" << Language::english << HUDOverlayStyle::system << false;
    }
    void storedSettingsAreRead()
    {
        QFETCH(QString, language);
        QFETCH(QString, style);
        QFETCH(QString, hideDockIcon);
        SettingsStore::setString(QStringLiteral("selectedLanguage"), language);
        SettingsStore::setString(QStringLiteral("hudOverlayStyle"), style);
        SettingsStore::setString(QStringLiteral("hideDockIcon"), hideDockIcon);
        const auto state = makeState();
        QTEST(state->selectedLanguage(), "expectedLanguage");
        QTEST(state->hudOverlayStyle(), "expectedStyle");
        QTEST(state->hideDockIcon(), "expectedHide");
        // Unusable texts stay in the store until the property is written.
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedLanguage")), language);
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("hudOverlayStyle")), style);
    }

    void persistedSettingsWriteOnEveryAssignment()
    {
        SettingsStore::setString(QStringLiteral("selectedLanguage"), QStringLiteral("English"));
        const auto state = makeState();
        QSignalSpy languageSpy(state.get(), &AppState::selectedLanguageChanged);
        state->setSelectedLanguage(Language::english);
        QCOMPARE(languageSpy.count(), 0);
        // Assigning the current value emits nothing but still writes, replacing the stored
        // "English" with the canonical "english".
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedLanguage")), QStringLiteral("english"));
        state->setSelectedLanguage(Language::french);
        QCOMPARE(languageSpy.count(), 1);
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedLanguage")), QStringLiteral("french"));

        QSignalSpy styleSpy(state.get(), &AppState::hudOverlayStyleChanged);
        // No style was stored, so assigning the default system emits nothing yet still writes
        // "system".
        state->setHudOverlayStyle(HUDOverlayStyle::system);
        QCOMPARE(styleSpy.count(), 0);
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("hudOverlayStyle")), QStringLiteral("system"));
    }

    void hideDockIconReappliesThePolicy()
    {
        SettingsStore::setBool(QStringLiteral("hideDockIcon"), true);
        const auto state = makeState();
        QSignalSpy spy(state.get(), &AppState::hideDockIconChanged);
        state->setHideDockIcon(true);
        QCOMPARE(spy.count(), 0);
        // Construction sends no policy, so the single accessory entry comes from the equal
        // assignment, which reapplies the policy without emitting.
        QCOMPARE(taskbar.calls, QList<ActivationPolicy> {ActivationPolicy::accessory});
        state->setHideDockIcon(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(taskbar.calls.last(), ActivationPolicy::regular);
        QCOMPARE(SettingsStore::boolValue(QStringLiteral("hideDockIcon")), false);
        // Through the generic property path the write behaves the same.
        QVERIFY(state->setProperty("hideDockIcon", true));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(taskbar.calls.last(), ActivationPolicy::accessory);
    }

    void notificationRules()
    {
        const auto state = makeState();
        auto sameStore = std::shared_ptr<HistoryStore>();
        QSignalSpy storeSpy(state.get(), &AppState::historyStoreChanged);
        state->setHistoryStore(sameStore);
        state->setHistoryStore(sameStore);
        // The history store setter emits on every call, even for the same null pointer: two calls
        // give two signals.
        QCOMPARE(storeSpy.count(), 2);

        const auto record = TranscriptionRecord::make(
            QStringLiteral("hi"), Language::english, QDateTime::currentDateTimeUtc(), 1, QStringLiteral("Standard"));
        QSignalSpy recordsSpy(state.get(), &AppState::transcriptionsChanged);
        state->setTranscriptions({record});
        state->setTranscriptions(QList<TranscriptionRecord> {record});
        // Record lists compare by value, so the second, equal list emits nothing.
        QCOMPARE(recordsSpy.count(), 1);

        QSignalSpy levelsSpy(state.get(), &AppState::amplitudeHistoryChanged);
        state->setAmplitudeHistory(QList<float>(60, 0.0f));
        QCOMPARE(levelsSpy.count(), 0);
        QList<float> withNan(60, 0.0f);
        withNan[3] = std::nanf("");
        // A list holding NaN never equals itself, because NaN != NaN, so both assignments emit.
        // The append and the removal then emit once each, taking the count from 2 to 4 and the
        // size from 60 to 61 and back to 60.
        state->setAmplitudeHistory(withNan);
        state->setAmplitudeHistory(withNan);
        QCOMPARE(levelsSpy.count(), 2);
        state->appendAmplitude(0.5f);
        state->removeFirstAmplitude();
        QCOMPARE(levelsSpy.count(), 4);
        QCOMPARE(state->amplitudeHistory().size(), 60);

        QSignalSpy textSpy(state.get(), &AppState::liveTranscriptionStableTextChanged);
        // Setting empty text over empty text emits nothing, but appending an empty string still
        // emits.
        state->setLiveTranscriptionStableText(QString());
        QCOMPARE(textSpy.count(), 0);
        state->appendToLiveTranscriptionStableText(QString());
        QCOMPARE(textSpy.count(), 1);

        QSignalSpy errorSpy(state.get(), &AppState::lastErrorChanged);
        // nullopt over nullopt is silent; an empty string differs from nullopt and emits once, and
        // its repeat does not.
        state->setLastError(std::nullopt);
        state->setLastError(QString());
        state->setLastError(QString());
        QCOMPARE(errorSpy.count(), 1);

        QSignalSpy sizeSpy(state.get(), &AppState::modelLoadTaskSizeChanged);
        // The first small emits, the repeat is silent, and clearing to nullopt emits the second
        // signal.
        state->setModelLoadTaskSize(WhisperModelSize::small);
        state->setModelLoadTaskSize(WhisperModelSize::small);
        state->setModelLoadTaskSize(std::nullopt);
        QCOMPARE(sizeSpy.count(), 2);

        QSignalSpy taskSpy(state.get(), &AppState::modelLoadTaskChanged);
        const auto task = TaskHandle::start([](CancellationToken) -> QCoro::Task<> { co_return; });
        // The same handle twice emits once; a newly started task counts as different even though
        // it does the same work, so the count is 2.
        state->setModelLoadTask(task);
        state->setModelLoadTask(task);
        state->setModelLoadTask(TaskHandle::start([](CancellationToken) -> QCoro::Task<> { co_return; }));
        QCOMPARE(taskSpy.count(), 2);

        QSignalSpy targetSpy(state.get(), &AppState::recordingTargetAppChanged);
        // Two equal application values given one after the other emit only once.
        state->setRecordingTargetApp(
            RunningApplication {42, 7, QStringLiteral("mousepad"), QStringLiteral("Mousepad")});
        state->setRecordingTargetApp(
            RunningApplication {42, 7, QStringLiteral("mousepad"), QStringLiteral("Mousepad")});
        QCOMPARE(targetSpy.count(), 1);
    }

    void refreshAudioInputsStoresTheFirstOnce()
    {
        const auto state = makeState();
        QSignalSpy spy(state.get(), &AppState::availableAudioInputsChanged);
        // A refresh emits even when nothing changed, so the four refreshes here leave the count at
        // 4. An empty list stores no selected input.
        state->refreshAudioInputs();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!SettingsStore::contains(QStringLiteral("selectedAudioInputID")));

        inputs.devices
            = {{QStringLiteral("mic-a"), QStringLiteral("Built-in")}, {QStringLiteral("mic-b"), QStringLiteral("USB")}};
        state->refreshAudioInputs();
        QCOMPARE(state->availableAudioInputs(), inputs.devices);
        // The first non-empty list stores its first id as the selection.
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), QStringLiteral("mic-a"));

        // With mic-a gone, refreshes keep the stored selection and do not move it to mic-b.
        inputs.devices.removeFirst();
        state->refreshAudioInputs();
        state->refreshAudioInputs();
        QCOMPARE(spy.count(), 4);
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), QStringLiteral("mic-a"));
    }

    // A refresh before the sound server's first answer shows no inputs and is completed by the
    // answer; later changes wait for the next refresh.
    void refreshBeforeTheSoundServerAnswersIsCompletedByTheAnswer()
    {
        // The list is marked not yet known, so the first refresh emits and shows no inputs.
        inputs.known = false;
        const auto state = makeState();
        QSignalSpy spy(state.get(), &AppState::availableAudioInputsChanged);
        state->refreshAudioInputs();
        QCOMPARE(spy.count(), 1);
        QVERIFY(state->availableAudioInputs().isEmpty());

        const QList<AudioInput> answer {{QStringLiteral("mic-a"), QStringLiteral("Built-in")}};
        // The answer reaches the state without another refresh: it emits, takes the list and
        // stores the first id, as a refresh would.
        inputs.change(answer);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state->availableAudioInputs(), answer);
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), QStringLiteral("mic-a"));

        // The count stays 2 and the list still holds mic-a, because only the first answer is taken
        // this way.
        inputs.change({});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state->availableAudioInputs(), answer);
    }
};

QUILLVANE_TEST_MAIN(TestAppState)
#include "test_app_state.moc"
