/*
 * Checks that `ErrorNotifier` turns each failure raised by `AppState` into exactly one notice and
 * one log line. Each `Fixture` wires an `AppState` to fake services, an engine double and a fake
 * audio capture. A log capture and the notifier's presenter callback gather what reaches the log
 * and the user. Each data row drives one failure through the state. The test then compares the
 * notices, the `[AppState]` log lines, `showError` and `lastError` against the row's expected
 * messages, in order.
 */
#include "TestMain.h"

#include "ServiceDoubles.h"

#include "app/AppState.h"
#include "app/shell/ErrorNotifier.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/logging/Logger.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/tasks/TaskHandle.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Each data row names one of these cases, and the switch in the test drives the matching failure.
enum class Failure { modelNotReady, noMicrophone, privateFolderRefused, resetThenStop, finalPass, modelLoad };

// Points the temporary folder somewhere private to the test for as long as it lives.
class ScopedTemporaryFolder
{
public:
    ScopedTemporaryFolder()
        : m_previous(qgetenv("TMPDIR"))
    {
        // `m_folder` is made under the previous `TMPDIR`; only after this line do temporary paths
        // resolve inside it.
        qputenv("TMPDIR", m_folder.path().toLocal8Bit());
    }
    // The destructor body runs before the members are destroyed, so `TMPDIR` is restored while the
    // folder still exists.
    ~ScopedTemporaryFolder() { qputenv("TMPDIR", m_previous); }
    // Copies are refused so that only one object restores the variable and owns the folder.
    ScopedTemporaryFolder(const ScopedTemporaryFolder &) = delete;
    ScopedTemporaryFolder &operator=(const ScopedTemporaryFolder &) = delete;

    QString path() const { return m_folder.path(); }

private:
    // Declared before `m_folder` so the old value is read before the folder is created.
    QByteArray m_previous;
    QTemporaryDir m_folder;
};

} // namespace

// `QTest::addColumn` and `QFETCH` need `Failure` registered as a metatype.
Q_DECLARE_METATYPE(Failure)

// Every failure on the road of a dictation or a model load reaches the user as a notification
// and the log as one line, also when the same failure comes twice.
class TestErrorNotifier : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        ManualClock clock;
        // Declared before the state and the notifier, so the manual clock stays installed until
        // they are destroyed.
        ScopedClock scopedClock {clock};
        ScopedTemporaryFolder temporaryFolder;
        // Non-owning pointer into the capture the recorder owns after the constructor moves it in;
        // it stays valid while `state` keeps that recorder.
        FakeAudioCapture *capture = nullptr;
        std::shared_ptr<EngineDouble> engine = std::make_shared<EngineDouble>();
        AppState state {taskbar, inputs};
        QStringList presented;
        QStringList logged;
        // Declared after `logged`, which its lambda appends to, so that list exists first and is
        // destroyed last.
        Logger::Capture logCapture {[this](const QString &line) { logged.append(line); }};
        // Every notice must carry the application title; only the message is kept for comparison.
        ErrorNotifier notifier {state, [this](const QString &title, const QString &message) {
                                    QCOMPARE(title, QStringLiteral("Quillvane"));
                                    presented.append(message);
                                }};

        Fixture()
        {
            auto owned = std::make_unique<FakeAudioCapture>();
            // The raw pointer is taken before `owned` is moved into the recorder.
            capture = owned.get();
            // Ready by default, so only the rows that clear readiness fail on the model.
            engine->setIsReady(true);
            state.setAudioRecorder(std::make_shared<AudioRecorder>(std::move(owned)));
            state.setTranscriptionEngine(engine);
            state.setHistoryStore(std::make_shared<HistoryDouble>());
            state.setHudController(std::make_shared<OverlayDouble>());
        }

        // Keeps only `AppState` lines, so log output from other components does not disturb the
        // comparison.
        QStringList errorLines() const
        {
            QStringList lines;
            for (const QString &line : logged) {
                if (line.startsWith(QStringLiteral("[AppState]")))
                    lines.append(line);
            }
            return lines;
        }
    };

private Q_SLOTS:
    // Runs before every row, so settings stored by one row never reach the next.
    void init() { SettingsStore::clear(); }

    // Messages are listed in the order they must appear; the reset row expects two, one from the
    // reset and one from the stop that follows it.
    void eachFailureIsNotifiedAndLogged_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("model not ready") << Failure::modelNotReady
                                         << QStringList {
                                                QStringLiteral("Model is not ready. Please download a model in "
                                                               "Settings first."),
                                                QStringLiteral("Model is not ready. Please download a model in "
                                                               "Settings first.")};
        QTest::newRow("no microphone") << Failure::noMicrophone
                                       << QStringList {
                                              QStringLiteral("Failed to start recording: No microphone was found.")};
        QTest::newRow("private temporary folder refused")
            << Failure::privateFolderRefused
            << QStringList {QStringLiteral("Failed to start recording: The recording file could not be created: no "
                                           "private temporary folder is available.")};
        QTest::newRow("reset, then stop without a recording")
            << Failure::resetThenStop
            << QStringList {QStringLiteral("Failed to reset recording: The microphone is gone."),
                   QStringLiteral("Failed to save recording.")};
        QTest::newRow("final transcription")
            << Failure::finalPass << QStringList {QStringLiteral("Transcription failed: failed to decode the audio")};
        QTest::newRow("model load") << Failure::modelLoad
                                    << QStringList {QStringLiteral("Model loading failed: 404 Not Found")};
    }

    void eachFailureIsNotifiedAndLogged()
    {
        QFETCH(Failure, failure);
        QFETCH(QStringList, messages);
        Fixture f;
        switch (failure) {
        case Failure::modelNotReady:
            // Twice: the second, identical error is shown again.
            f.engine->setIsReady(false);
            f.state.startRecording();
            f.state.startRecording();
            break;
        case Failure::noMicrophone:
            f.capture->openFailure = QStringLiteral("No microphone was found.");
            f.state.startRecording();
            break;
        case Failure::privateFolderRefused: {
            // A link planted under the private folder's name is refused.
            const QString privateFolder = f.temporaryFolder.path() + QStringLiteral("/quillvane-%1").arg(::getuid());
            // The link points back at the temporary folder itself, so the name exists but not as a
            // real folder.
            QVERIFY(QFile::link(f.temporaryFolder.path(), privateFolder));
            f.state.startRecording();
            break;
        }
        case Failure::resetThenStop:
            f.state.startRecording();
            QVERIFY(f.state.isRecording());
            // Set only after the start succeeded, so the reset's reopen is what fails, and the
            // stop then finds no recording to save.
            f.capture->openFailure = QStringLiteral("The microphone is gone.");
            f.state.resetRecording();
            f.state.stopRecording();
            break;
        case Failure::finalPass:
            f.state.startRecording();
            f.state.stopRecording();
            QVERIFY(f.state.isTranscribing());
            // The stop handed the recording to the engine; its latest file call is failed, and
            // `settle` runs the pending work so the error is delivered.
            f.engine->fileCalls.last()->fail(QStringLiteral("failed to decode the audio"));
            ManualClock::settle();
            break;
        case Failure::modelLoad: {
            f.engine->setIsReady(false);
            // The load is awaited inside a task so this test body continues while the load waits
            // on `pendingLoad`.
            TaskHandle::start([state = &f.state](CancellationToken) -> QCoro::Task<> {
                co_await state->loadModel(WhisperModelSize::small);
            });
            QVERIFY(f.engine->pendingLoad());
            f.engine->pendingLoad()->fail(QStringLiteral("404 Not Found"));
            ManualClock::settle();
            break;
        }
        }

        QCOMPARE(f.presented, messages);
        QStringList expectedLines;
        for (const QString &message : messages)
            expectedLines.append(QStringLiteral("[AppState] ⚠️ ") + message);
        QCOMPARE(f.errorLines(), expectedLines);
        // The error is reported by notice and log only, while `lastError` still holds the newest
        // message.
        QVERIFY(!f.state.showError());
        QCOMPARE(f.state.lastError(), messages.last());
    }

    void successfulDictationNotifiesNothing()
    {
        Fixture f;
        f.state.startRecording();
        f.state.stopRecording();
        f.engine->fileCalls.last()->complete(QStringLiteral("hello"));
        // Advancing four seconds lets timed steps after the result run, so any late notice would
        // be caught.
        f.clock.advance(4s);
        QVERIFY(f.presented.isEmpty());
        QVERIFY(f.errorLines().isEmpty());
    }
};

QUILLVANE_TEST_MAIN(TestErrorNotifier)
#include "test_error_notifier.moc"
