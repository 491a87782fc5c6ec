/*
 * Drives the settings page's Models tab end to end, with a real TranscriptionEngine over a
 * scripted speech engine and model hub and under a manual clock. Each test builds a Fixture,
 * clicks row buttons found by object name, then calls settle() so queued and clock-driven work
 * finishes before it checks the rows' state areas, the loading banner, the red error line, the
 * alert and what SettingsStore recorded. hold() and release() on the fakes freeze a load partway
 * so its in-between states can be inspected. init() wipes settings and the download folder before
 * each test, so no test sees another's models.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "app/shell/ErrorNotifier.h"
#include "app/traymenu/TrayMenu.h"
#include "historywindow/ClampedText.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/logging/Logger.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/TranscriptionEngine.h"
#include "settings/models/CapsuleButton.h"
#include "settings/models/LanguagePanel.h"
#include "settings/models/LanguageQualityCell.h"
#include "settings/models/ModelRatingBar.h"
#include "settings/models/ModelRowView.h"
#include "settings/models/ModelsTab.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using StateArea = ModelRowView::StateArea;

namespace {

// Settings key holding the list of model sizes whose files are on disk; tests read it through
// downloaded().
const QString downloadedKey = QStringLiteral("downloadedModels");
// Settings key holding the user's chosen size, written as the size's lower-case name such as
// "medium".
const QString selectedKey = QStringLiteral("selectedModelSize");
// Exact error text the tab shows when the active size's files are removed;
// deletingTheActiveSizesFilesShowsTheAlert compares both the error line and the alert against it.
const QString filesDeleted = QStringLiteral("Model files deleted. Please download the model again.");

// Runs the clock and the event loop in turns until the app is idle enough to be checked.
void settle()
{
    // Several rounds are needed because handling one event or timer can post more work; a single
    // pass could leave a load's last state change unapplied when a test checks it.
    for (int i = 0; i < 4; ++i) {
        ManualClock::settle();
        QCoreApplication::processEvents();
    }
}

QStringList downloaded()
{
    // Sorted so comparisons do not depend on the order in which downloads were recorded.
    QStringList list = SettingsStore::stringList(downloadedKey);
    list.sort();
    return list;
}

// The Models tab over a real engine whose speech engine and model hub are scripted.
struct Fixture
{
    // Declared before scopedClock, which is built from it; members are built in declaration order.
    ManualClock clock;
    ScopedClock scopedClock {clock};
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    // speech and hub must come before engine, whose initializer takes both pointers, so tests can
    // script the fakes the engine uses.
    std::shared_ptr<FakeSpeechEngine> speech = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<FakeModelHub> hub = std::make_shared<FakeModelHub>();
    std::shared_ptr<TranscriptionEngine> engine = std::make_shared<TranscriptionEngine>(speech, hub);
    // The tab is destroyed first, being the last member, so it never outlives the state it was
    // built on.
    AppState state {taskbar, inputs};
    std::unique_ptr<ModelsTab> tab;

    // Passing false leaves AppState without an engine, the case checked by
    // withoutAnEngineNothingLoads.
    explicit Fixture(bool withEngine = true)
    {
        if (withEngine)
            state.setTranscriptionEngine(engine);
        tab = std::make_unique<ModelsTab>(state);
        // A fixed size keeps layout-dependent checks repeatable, such as the two-line limit in
        // offlineErrorKeepsToTwoWholeLines.
        tab->resize(490, 540);
        // The tab must be shown: button(), errorLine() and bannerVisible() go by isVisible(),
        // which stays false for widgets in a hidden window.
        tab->show();
    }

    ModelRowView *row(WhisperModelSize size) const { return tab->row(size); }
    QAbstractButton *button(WhisperModelSize size, const char *name) const
    {
        // Looks the button up by object name anywhere under the row.
        auto *found = row(size)->findChild<QAbstractButton *>(QString::fromLatin1(name));
        // A hidden button counts as absent, so tap() fails on a button the row's current state
        // does not show, such as a download button on a cached row.
        return found && found->isVisible() ? found : nullptr;
    }
    void tap(WhisperModelSize size, const char *name)
    {
        QAbstractButton *target = button(size, name);
        // The button's name doubles as the failure message.
        QVERIFY2(target, name);
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }
    // Downloads and loads `size` through its row, the hub answering at once.
    void downloadThroughRow(WhisperModelSize size)
    {
        tap(size, "downloadButton");
        settle();
    }
    // Rows reporting isWorking, listed in allCases order so they can be compared against a literal
    // list.
    QList<WhisperModelSize> workingRows() const
    {
        QList<WhisperModelSize> list;
        for (const WhisperModelSize size : allCases<WhisperModelSize>()) {
            if (row(size)->isWorking())
                list << size;
        }
        return list;
    }
    QString errorLine() const
    {
        // An empty string means no error is on screen, which is why tests compare against
        // QString() rather than checking the text itself.
        return tab->findChild<QWidget *>(QStringLiteral("errorLine"))->isVisible() ? tab->errorLineText() : QString();
    }
    bool bannerVisible() const { return tab->findChild<QWidget *>(QStringLiteral("loadingBanner"))->isVisible(); }
};

} // namespace

class TestModelsTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test: cleared settings and no model folder give each test the fresh
    // catalogue freshCatalogue describes.
    void init()
    {
        SettingsStore::clear();
        QDir(ModelFolders::downloadLocation()).removeRecursively();
    }

    void freshCatalogue()
    {
        Fixture f;
        QList<QString> names;
        int previousTop = -1;
        for (const WhisperModelSize size : allCases<WhisperModelSize>()) {
            ModelRowView *row = f.row(size);
            // Each row sits strictly below the one before it, so the rows appear in allCases
            // order.
            QVERIFY(row->geometry().top() > previousTop);
            previousTop = row->geometry().top();
            // The first QLabel under a row is taken to be its display name.
            names << row->findChild<QLabel *>()->text();
            QCOMPARE(row->stateArea(), StateArea::download);
            // An idle row's header is transparent; a working row's gets a faint tint, checked in
            // downloadShowsProgressThenTheActiveMark.
            QCOMPARE(row->headerBackground(), QColor(Qt::transparent));
        }
        // Fixes the display name shown for each size in allCases order, for example tiny is Nano
        // and medium is Pro.
        QCOMPARE(names, (QList<QString> {"Nano", "Lite", "Standard", "Pro", "Ultra", "Turbo", "Express"}));
        QVERIFY(!f.bannerVisible());
        QCOMPARE(f.errorLine(), QString());
        QVERIFY(!f.tab->errorAlert());
    }

    void downloadShowsProgressThenTheActiveMark()
    {
        Fixture f;
        // The hub reports half its work done and then, being held, stops there until release().
        f.hub->setProgressSteps({0.5});
        f.hub->hold();
        f.tap(WhisperModelSize::medium, "downloadButton");
        QCOMPARE(f.tab->downloadingModel(), WhisperModelSize::medium);
        QCOMPARE(f.workingRows(), QList<WhisperModelSize> {WhisperModelSize::medium});
        QVERIFY(f.bannerVisible());
        QCOMPARE(f.tab->bannerText(), QStringLiteral("Downloading Pro..."));
        // The hub's half becomes 0.02 + 0.5 × 0.78 of the whole load.
        QVERIFY(qAbs(f.engine->loadProgress() - 0.41) < 1e-9);
        // The row shows the engine's overall load progress as it is, not the hub's own fraction.
        QCOMPARE(f.row(WhisperModelSize::medium)->progress(), f.engine->loadProgress());
        QCOMPARE(f.row(WhisperModelSize::medium)->stateArea(), StateArea::progress);
        // While working, the header tint is about 3 percent opaque.
        QVERIFY(qAbs(f.row(WhisperModelSize::medium)->headerBackground().alphaF() - 0.03) < 0.001);

        f.hub->release();
        settle();
        // downloadingModel is empty once the load is over.
        QVERIFY(!f.tab->downloadingModel());
        QVERIFY(!f.bannerVisible());
        QVERIFY(f.workingRows().isEmpty());
        ModelRowView *pro = f.row(WhisperModelSize::medium);
        QVERIFY(pro->isActive() && pro->isCached());
        QCOMPARE(pro->stateArea(), StateArea::active);
        QVERIFY(pro->findChild<QWidget *>(QStringLiteral("activeBadge"))->isVisible());
        // Finishing a download both records the size as downloaded and stores it as the chosen
        // size.
        QCOMPARE(downloaded(), QStringList {"medium"});
        QCOMPARE(SettingsStore::stringValue(selectedKey), QStringLiteral("medium"));
        QCOMPARE(f.errorLine(), QString());
    }

    // Percentages are cut, not rounded: 0.999 gives 99.9, shown as 99%, and 100% appears only at
    // exactly 1.
    void bannerPercentageDropsTheFraction_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0%";
        QTest::newRow("0.25") << 0.25 << "25%";
        QTest::newRow("0.999") << 0.999 << "99%";
        QTest::newRow("1") << 1.0 << "100%";
    }
    void bannerPercentageDropsTheFraction()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        Fixture f;
        f.hub->hold();
        f.tap(WhisperModelSize::small, "downloadButton");
        // Sets progress directly on the engine, bypassing the held hub, so the banner and the row
        // format exactly this value.
        f.engine->setLoadProgress(progress);
        settle();
        QCOMPARE(f.tab->bannerPercentage(), text);
        QCOMPARE(f.row(WhisperModelSize::small)->percentageText(), text);
        // Lets the held download finish so nothing is still loading when the fixture is torn down.
        f.hub->release();
        settle();
    }

    void setActiveSwitchesAndStoresTheSize()
    {
        Fixture f;
        // Each downloadThroughRow loads its size too, so after these two base is active and tiny
        // is only cached.
        f.downloadThroughRow(WhisperModelSize::tiny);
        f.downloadThroughRow(WhisperModelSize::base);
        QVERIFY(f.row(WhisperModelSize::base)->isActive());
        QCOMPARE(f.row(WhisperModelSize::tiny)->stateArea(), StateArea::cached);

        // During the switch the new size is current and the engine stays ready with the old model.
        f.speech->hold();
        f.tap(WhisperModelSize::tiny, "setActiveButton");
        // The choice is stored at the moment of the tap, before the held load finishes.
        QCOMPARE(SettingsStore::stringValue(selectedKey), QStringLiteral("tiny"));
        QVERIFY(f.row(WhisperModelSize::tiny)->isActive());
        QVERIFY(f.row(WhisperModelSize::tiny)->isWorking());
        QCOMPARE(f.row(WhisperModelSize::tiny)->stateArea(), StateArea::progress);
        QVERIFY(f.row(WhisperModelSize::tiny)->findChild<QWidget *>(QStringLiteral("activeBadge"))->isVisible());
        QVERIFY(f.bannerVisible());
        // The banner says Loading rather than Downloading because tiny's files are already on
        // disk.
        QCOMPARE(f.tab->bannerText(), QStringLiteral("Loading Nano..."));

        f.speech->release();
        settle();
        QCOMPARE(f.row(WhisperModelSize::tiny)->stateArea(), StateArea::active);
        QCOMPARE(f.row(WhisperModelSize::base)->stateArea(), StateArea::cached);
        QVERIFY(!f.bannerVisible());
    }

    void setActiveStoresTheChoiceEvenWhenTheLoadFails()
    {
        Fixture f;
        f.downloadThroughRow(WhisperModelSize::tiny);
        f.downloadThroughRow(WhisperModelSize::base);
        // The speech engine now fails every load with this text.
        f.speech->setFailure(QStringLiteral("the model file is damaged"));
        f.tap(WhisperModelSize::tiny, "setActiveButton");
        settle();
        // The failed load does not undo the stored choice.
        QCOMPARE(SettingsStore::stringValue(selectedKey), QStringLiteral("tiny"));
        QVERIFY(f.engine->loadError());
        // The red line shows the engine's error text word for word.
        QCOMPARE(f.errorLine(), *f.engine->loadError());
        QVERIFY(f.tab->errorAlert());
    }

    void cancelStopsWhateverLoadRuns()
    {
        Fixture f;
        f.hub->hold();
        f.tap(WhisperModelSize::largeV3, "downloadButton");
        QVERIFY(f.bannerVisible());
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        settle();
        QVERIFY(!f.state.isModelLoading());
        QVERIFY(!f.tab->downloadingModel());
        QVERIFY(!f.bannerVisible());
        QVERIFY(f.workingRows().isEmpty());
        QCOMPARE(f.row(WhisperModelSize::largeV3)->stateArea(), StateArea::download);
        QCOMPARE(f.errorLine(), QString());
        QVERIFY(downloaded().isEmpty());
    }

    // Cancelling a switch from Nano to Lite leaves Nano named where Nano transcribes: the tray's
    // ready line and the active mark; removing Lite's files then leaves the engine ready.
    void cancelledSwitchNamesTheModelThatTranscribes()
    {
        Fixture f;
        // The tray reads the same AppState, so its status line shows which model the app reports
        // as transcribing.
        TrayMenu tray(f.state, {});
        f.downloadThroughRow(WhisperModelSize::base);
        f.downloadThroughRow(WhisperModelSize::tiny);
        QVERIFY(f.row(WhisperModelSize::tiny)->isActive());
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Ready — Nano"));

        f.speech->hold();
        f.tap(WhisperModelSize::base, "setActiveButton");
        // The switch makes base current as soon as the tap happens; the cancel must then undo
        // that.
        QCOMPARE(f.engine->currentModelSize(), WhisperModelSize::base);
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        settle();
        // Checked three times: right after the cancel, after the cancelled load finishes in the
        // background, and after base's files are removed.
        const auto namesNano = [&] {
            QCOMPARE(f.engine->currentModelSize(), WhisperModelSize::tiny);
            QVERIFY(f.engine->isReady());
            QCOMPARE(tray.statusAction()->text(), QStringLiteral("Ready — Nano"));
            QVERIFY(f.row(WhisperModelSize::tiny)->isActive());
            QVERIFY(!f.row(WhisperModelSize::base)->isActive());
            QCOMPARE(f.errorLine(), QString());
            QVERIFY(!f.state.lastError());
        };
        namesNano();
        f.speech->release(); // the cancelled load winds down
        settle();
        namesNano();
        // Fake models are counted in load order, so index 1 is the one made for Nano's load after
        // Lite's at index 0; the pipeline still holds it, not the cancelled third load.
        QCOMPARE(f.engine->speechPipeline(), std::shared_ptr<SpeechModel>(f.speech->models().at(1)));

        // Removing the files of the size whose switch was cancelled raises no load error, because
        // that size is not the one transcribing.
        f.state.removeDownloadedModel(WhisperModelSize::base);
        settle();
        QVERIFY(!f.engine->loadError());
        namesNano();
    }

    // A switch that fails (a download while offline, a damaged file) leaves the model that
    // transcribes named everywhere: the engine's size, the tray's ready line and the active row.
    void failedSwitchNamesTheModelThatTranscribes_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("download while offline") << true;
        QTest::newRow("damaged file") << false;
    }

    void failedSwitchNamesTheModelThatTranscribes()
    {
        QFETCH(bool, offline);
        Fixture f;
        TrayMenu tray(f.state, {});
        QStringList log;
        // Collects every log line for the whole test, so the restore message can be looked for
        // afterwards.
        const Logger::Capture capture([&log](const QString &line) { log << line; });
        if (!offline)
            f.downloadThroughRow(WhisperModelSize::base);
        f.downloadThroughRow(WhisperModelSize::tiny);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Ready — Nano"));

        if (offline) {
            f.hub->setFailure(QStringLiteral("Could not connect to the server: the computer may be offline."));
            f.tap(WhisperModelSize::base, "downloadButton");
        } else {
            f.speech->setFailure(QStringLiteral("whisper.cpp could not read ggml-base.bin: the file is damaged."));
            f.tap(WhisperModelSize::base, "setActiveButton");
        }
        settle();
        QMessageBox *alert = f.tab->errorAlert();
        QVERIFY(alert && alert->isVisible());
        // Dismisses the alert before the checks, so they describe the tab after the user has seen
        // the error.
        QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
        settle();

        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Ready — Nano"));
        QCOMPARE(f.row(WhisperModelSize::tiny)->stateArea(), StateArea::active);
        QVERIFY(f.row(WhisperModelSize::tiny)->isActive());
        QVERIFY(!f.row(WhisperModelSize::base)->isActive());
        QVERIFY(f.engine->isReady());
        QCOMPARE(f.engine->currentModelSize(), WhisperModelSize::tiny);
        // The offline case never got base's files, so its row offers a download again; the damaged
        // case keeps base's files cached.
        QCOMPARE(f.row(WhisperModelSize::base)->stateArea(), offline ? StateArea::download : StateArea::cached);
        QVERIFY(log.contains(QStringLiteral("[TranscriptionEngine] ↩️ Restored previous model after failure")));
        // Only the offline case checks the choice: a setActive tap stores its size even when the
        // load fails, as setActiveStoresTheChoiceEvenWhenTheLoadFails shows.
        if (offline)
            QCOMPARE(SettingsStore::stringValue(selectedKey), QStringLiteral("tiny"));
    }

    // A request that waits behind a cancelled load still winding down shows a load, and a
    // second cancel reaches it: it never starts.
    void secondCancelReachesTheWaitingRequest()
    {
        Fixture f;
        TrayMenu tray(f.state, {});
        f.downloadThroughRow(WhisperModelSize::tiny);
        f.downloadThroughRow(WhisperModelSize::base);
        f.speech->hold();
        f.tap(WhisperModelSize::tiny, "setActiveButton");
        // Cancels the held switch to tiny, but the held speech load keeps running until release().
        f.state.cancelModelLoad();
        settle();
        QVERIFY(!f.state.isModelLoading());

        const TaskHandle waiting
            = TaskHandle::start([&f](CancellationToken) { return f.state.loadModel(WhisperModelSize::medium, false); });
        settle();
        // The waiting request already counts as loading while it waits for the cancelled load to
        // finish.
        QVERIFY(f.state.isModelLoading());
        QVERIFY(tray.statusAction()->text().startsWith(QStringLiteral("Loading model")));

        f.state.cancelModelLoad();
        settle();
        QVERIFY(!f.state.isModelLoading());
        f.speech->release();
        settle();
        QVERIFY(waiting.isFinished());
        // The two hub requests are the tiny and base downloads.
        QCOMPARE(f.hub->requests().size(), 2); // medium's download never started
        // Three speech loads: tiny, base and the cancelled switch back to tiny; medium never
        // reaches the speech engine.
        QCOMPARE(f.speech->loadedFiles().size(), 3);
        QVERIFY(!f.state.isModelLoading());
        QVERIFY(!f.engine->isLoading());
        // base was active before the cancelled switch and stays current.
        QCOMPARE(f.engine->currentModelSize(), WhisperModelSize::base);
    }

    void aLoadStartedElsewhereIsShownUnderTheStoredChoice()
    {
        Fixture f;
        f.hub->hold();
        // The launch-time load of the stored choice, Standard.
        TaskHandle automatic
            = TaskHandle::start([&f](CancellationToken) { return f.state.loadModel(std::nullopt, true); });
        settle();
        QVERIFY(f.bannerVisible());
        QCOMPARE(f.tab->bannerText(), QStringLiteral("Downloading Standard..."));
        QCOMPARE(f.workingRows(), QList<WhisperModelSize> {WhisperModelSize::small});

        // Download on Pro: Pro shows Standard's progress and waits for it.
        f.tap(WhisperModelSize::medium, "downloadButton");
        // Only Pro shows as working; it takes over Standard's progress while its own request
        // waits.
        QCOMPARE(f.workingRows(), QList<WhisperModelSize> {WhisperModelSize::medium});
        QCOMPARE(f.tab->bannerText(), QStringLiteral("Downloading Pro..."));
        // Pro's download is still queued behind Standard's, so the hub has received only one
        // request.
        QCOMPARE(f.hub->requests().size(), 1);

        f.hub->release();
        settle();
        QVERIFY(automatic.isFinished());
        // Standard is done, Pro's own load runs now (the hub is free again).
        QCOMPARE(f.hub->requests().size(), 2);
        QVERIFY(f.row(WhisperModelSize::medium)->isActive());
        QCOMPARE(f.row(WhisperModelSize::small)->stateArea(), StateArea::cached);
        QVERIFY(!f.bannerVisible());
    }

    void deleteRemovesTheFiles()
    {
        Fixture f;
        f.downloadThroughRow(WhisperModelSize::tiny);
        f.downloadThroughRow(WhisperModelSize::base);
        // Folder that holds tiny's files inside the download location.
        const QString tinyFolder
            = ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::tiny);
        QVERIFY(QFileInfo::exists(tinyFolder));
        // tiny is not the active size, since base was loaded last, so deleting its files raises no
        // error.
        f.tap(WhisperModelSize::tiny, "deleteButton");
        QVERIFY(!QFileInfo::exists(tinyFolder));
        QCOMPARE(downloaded(), QStringList {"base"});
        QCOMPARE(f.row(WhisperModelSize::tiny)->stateArea(), StateArea::download);
        QCOMPARE(f.errorLine(), QString());
        QVERIFY(!f.tab->errorAlert());
    }

    void deletingTheActiveSizesFilesShowsTheAlert()
    {
        Fixture f;
        f.downloadThroughRow(WhisperModelSize::base);
        // Deletes through the tab's method rather than a row button, on base, the active size.
        f.tab->deleteModelFiles(WhisperModelSize::base);
        settle();
        QVERIFY(!f.row(WhisperModelSize::base)->isActive());
        QCOMPARE(f.row(WhisperModelSize::base)->stateArea(), StateArea::download);
        QCOMPARE(f.errorLine(), filesDeleted);
        QMessageBox *alert = f.tab->errorAlert();
        QVERIFY(alert && alert->isVisible());
        QCOMPARE(alert->windowTitle(), QStringLiteral("Model Error"));
        QCOMPARE(alert->informativeText(), filesDeleted);

        // Dismissing the alert clears the engine's load error as well, and the red line with it.
        QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
        settle();
        QVERIFY(!f.engine->loadError());
        QCOMPARE(f.errorLine(), QString());
        QVERIFY(!f.tab->errorAlert());
    }

    void loadErrorsAreShownUntilCleared()
    {
        Fixture f;
        f.hub->setFailure(QStringLiteral("HTTP 404 for ggml-medium.bin"));
        f.tap(WhisperModelSize::medium, "downloadButton");
        settle();
        const std::optional<QString> error = f.engine->loadError();
        QVERIFY(error);
        QCOMPARE(f.errorLine(), *error);
        // The error line and the tab's model error message carry the same text.
        QCOMPARE(f.tab->modelErrorMessage(), *error);
        QVERIFY(f.tab->errorAlert());
        // A failed download leaves the row offering a download again.
        QCOMPARE(f.row(WhisperModelSize::medium)->stateArea(), StateArea::download);
        // The error's words come from servers and files: never read as markup.
        const QList<QLabel *> labels = f.tab->errorAlert()->findChildren<QLabel *>();
        const auto shown
            = std::find_if(labels.cbegin(), labels.cend(), [&](QLabel *label) { return label->text() == *error; });
        QVERIFY(shown != labels.cend());
        QCOMPARE((*shown)->textFormat(), Qt::PlainText);

        // A new load clears it; the alert goes with it.
        f.hub->setFailure(std::nullopt);
        f.tap(WhisperModelSize::medium, "downloadButton");
        settle();
        QCOMPARE(f.errorLine(), QString());
        QVERIFY(!f.tab->errorAlert());
        QVERIFY(f.row(WhisperModelSize::medium)->isActive());
    }

    // A download that fails while the page is in front of the user is reported there once, by
    // the alert, with the red line that stays; no desktop notice repeats it. Away from the page,
    // the notice is what reaches the user.
    void aFailedLoadIsReportedOnceWhereTheUserIs()
    {
        Fixture f;
        QStringList notices;
        // Records the message of every desktop notice the notifier would send; the title is
        // ignored.
        ErrorNotifier notifier(f.state, [&notices](const QString &, const QString &message) { notices << message; });
        // The tab must be the active window for the failure to count as happening in front of the
        // user.
        QVERIFY(QTest::qWaitForWindowActive(f.tab.get()));
        f.hub->setFailure(QStringLiteral("HTTP 404 for ggml-medium.bin"));
        f.tap(WhisperModelSize::medium, "downloadButton");
        settle();
        QVERIFY(f.tab->errorAlert() && f.tab->errorAlert()->isVisible());
        QVERIFY(!f.errorLine().isEmpty());
        QCOMPARE(notices, QStringList());
        QTest::mouseClick(f.tab->errorAlert()->buttons().constFirst(), Qt::LeftButton);
        settle();

        QWidget elsewhere;
        elsewhere.show();
        // With another window active, the tab no longer counts as being in front of the user.
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // Calls the tab directly, since the tab's own buttons are not clicked while another window
        // is active.
        f.tab->downloadModel(WhisperModelSize::medium);
        settle();
        // Away from the tab, the desktop notice carries exactly the state's last error.
        QCOMPARE(notices, QStringList {*f.state.lastError()});
        // The red line is shown in both cases.
        QVERIFY(!f.errorLine().isEmpty());
    }

    // An offline failure is among the longest errors the tab shows: its line keeps to two whole
    // lines inside the tab, with one full stop where the error's sentence meets the advice.
    void offlineErrorKeepsToTwoWholeLines()
    {
        Fixture f;
        f.hub->setFailure(QStringLiteral(
            "Could not connect to the server: the host huggingface.co was not found; the computer may be offline."));
        f.tap(WhisperModelSize::medium, "downloadButton");
        settle();
        const QString error = f.errorLine();
        // The hub's text comes back with a "Network error: " prefix.
        QVERIFY(error.startsWith(QStringLiteral("Network error: ")));
        // A doubled full stop would show that the error's own ending and the added advice both
        // ended the sentence.
        QVERIFY2(!error.contains(QStringLiteral("..")), qPrintable(error));

        // The widget that draws the text, and what it draws.
        QWidget *text = nullptr;
        // Finds the child of the error line whose text property holds the whole error.
        for (QWidget *child : f.tab->findChild<QWidget *>(QStringLiteral("errorLine"))->findChildren<QWidget *>()) {
            if (child->property("text").toString() == error)
                text = child;
        }
        QVERIFY(text);
        // If the widget exposes a shownText property, that is the clipped text it draws; otherwise
        // the whole error is drawn.
        const QVariant cut = text->property("shownText");
        const QString shown = cut.isValid() ? cut.toString() : error;
        const int width = text->contentsRect().width();
        // Counts the lines the drawn text needs at the widget's contents width.
        const int lines = ClampedText::lineCount(shown, text->font(), width, 10);
        QVERIFY2(lines <= 2, qPrintable(QStringLiteral("%1 lines: %2").arg(lines).arg(shown)));
        // The widget must be tall enough for every counted line, so none is cut off.
        QVERIFY(text->contentsRect().height() >= lines * QFontMetrics(text->font()).lineSpacing());
        // The text widget lies wholly inside the tab's rectangle.
        QVERIFY(f.tab->rect().contains(QRect(text->mapTo(f.tab.get(), QPoint(0, 0)), text->size())));
        // The whole text is a hover away.
        QCOMPARE(text->toolTip(), error);
    }

    void withoutAnEngineNothingLoads()
    {
        Fixture f(false);
        // With no engine the tap changes nothing: no download starts and no error appears.
        f.tap(WhisperModelSize::small, "downloadButton");
        QVERIFY(!f.tab->downloadingModel());
        QVERIFY(f.workingRows().isEmpty());
        QVERIFY(!f.bannerVisible());
        QCOMPARE(f.errorLine(), QString());
    }

    void englishOnlyRow()
    {
        Fixture f;
        for (const WhisperModelSize size : allCases<WhisperModelSize>()) {
            auto *badge = f.row(size)->findChild<QWidget *>(QStringLiteral("englishOnlyBadge"));
            // Exactly one row carries the English-only badge: Express, the distilLargeV3 size.
            QCOMPARE(badge != nullptr, size == WhisperModelSize::distilLargeV3);
        }
        ModelRowView *express = f.row(WhisperModelSize::distilLargeV3);
        QCOMPARE(express->findChild<QLabel *>(QStringLiteral("description"))->text(),
            QStringLiteral("~750 MB · Fast & sharp · English only"));
        // The language panel is built on the first toggle, so it is only available afterwards.
        express->toggleLanguageInfo();
        LanguagePanel *panel = express->languagePanel();
        QVERIFY(panel);
        // The first two rating bars' words for Express.
        QCOMPARE(panel->ratingBars()[0]->word(), QStringLiteral("Fast"));
        QCOMPARE(panel->ratingBars()[1]->word(), QStringLiteral("Great"));
        int lit = 0;
        for (LanguageQualityCell *cell : panel->cells()) {
            // A cell with a quality level above zero is lit; only English may be lit, and at level
            // 5.
            if (cell->qualityLevel() > 0) {
                ++lit;
                QCOMPARE(cell->name(), QStringLiteral("English"));
                QCOMPARE(cell->qualityLevel(), 5);
            } else {
                QVERIFY(!cell->supported());
                // Unsupported languages show a dash after the name in their tooltip.
                QVERIFY(cell->toolTip().endsWith(QStringLiteral(": —")));
            }
        }
        // Exactly one lit cell: English.
        QCOMPARE(lit, 1);
    }

    // Pictures of the page for a person to look at: rows in each state with the banner, a row's
    // language panel, and the error line.
    void screenshots()
    {
        // The output folder comes from the build as the QUILLVANE_SCREENSHOT_DIR macro.
        const QString folder = QStringLiteral(QUILLVANE_SCREENSHOT_DIR);
        QVERIFY(QDir().mkpath(folder));
        Fixture f;
        f.downloadThroughRow(WhisperModelSize::tiny);
        f.downloadThroughRow(WhisperModelSize::base);
        f.hub->hold();
        f.tap(WhisperModelSize::medium, "downloadButton");
        // Leaves Pro's held download at 42 percent, so the first picture shows a cached row, an
        // active row and a row in progress with the banner.
        f.engine->setLoadProgress(0.42);
        settle();
        QVERIFY(f.tab->grab().save(folder + QStringLiteral("/models_tab.png")));

        f.row(WhisperModelSize::small)->toggleLanguageInfo();
        settle();
        QVERIFY(f.tab->grab().save(folder + QStringLiteral("/models_tab_language_panel.png")));
        // Closes the panel again before the next picture.
        f.row(WhisperModelSize::small)->toggleLanguageInfo();

        f.hub->release();
        settle();
        // Once released, Pro is the active size, so deleting its files brings up the error line
        // and the alert for the last two pictures.
        f.tab->deleteModelFiles(WhisperModelSize::medium);
        settle();
        f.row(WhisperModelSize::distilLargeV3)->toggleLanguageInfo();
        settle();
        QVERIFY(f.tab->grab().save(folder + QStringLiteral("/models_tab_error.png")));
        QMessageBox *alert = f.tab->errorAlert();
        QVERIFY(alert);
        QVERIFY(alert->grab().save(folder + QStringLiteral("/models_tab_alert.png")));
    }
};

QUILLVANE_TEST_MAIN(TestModelsTab)
#include "test_models_tab.moc"
