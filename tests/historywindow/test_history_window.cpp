/*
 * Checks the history window end to end: search and counts, deleting and clearing, exporting, row
 * layout and text cutting, date and duration formatting, and how its symbols and texts look under
 * each desktop scheme. Each test builds a Fixture (fake taskbar, fake audio inputs, an AppState
 * and a shared HistoryStore), fills the store, opens a HistoryView on the AppState and reads
 * results through child widgets found by object name. init removes the application data folder and
 * the per-user temporary folder and sets US English as default locale before every test, so
 * leftovers and locale changes do not carry over. Exports go through a SaveLocationDialog;
 * ScriptedSaveDialog holds the completion so a test decides when and how the question is answered.
 */
#include "DesktopLook.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "historywindow/ClampedText.h"
#include "historywindow/FileSaveLocationDialog.h"
#include "historywindow/HistoryFormat.h"
#include "historywindow/HistoryList.h"
#include "historywindow/HistoryListModel.h"
#include "historywindow/HistorySearch.h"
#include "historywindow/HistoryView.h"
#include "historywindow/SaveLocationDialog.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/history/HistoryStore.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {

// Answers the export's question when the test says so.
class ScriptedSaveDialog : public SaveLocationDialog
{
public:
    // Records who asked and the suggested name and keeps the completion uncalled, so the export
    // stays pending until answer runs; a second ask before an answer replaces the held completion.
    void ask(QWidget *parent, const QString &suggestedName, Completion done) override
    {
        parents << parent;
        suggestedNames << suggestedName;
        m_pending = std::move(done);
    }
    // True between ask and answer, while a completion is held.
    bool waiting() const { return bool(m_pending); }
    void answer(std::optional<QString> path)
    {
        // The completion is moved out and the member cleared before the call, so waiting() is
        // already false while the view handles the answer, and a completion that asks again can
        // store a fresh one; std::nullopt is how the tests answer as a cancel.
        auto done = std::move(m_pending);
        m_pending = nullptr;
        done(std::move(path));
    }

    // Every parent and suggested name passed to ask, in call order; tests compare them with the
    // view and with the files in the private temporary folder.
    QList<QWidget *> parents;
    QStringList suggestedNames;

private:
    Completion m_pending;
};

// Starts with an empty store and removes no file itself, since init has cleared the data folder;
// transcriptions are copied once here, and records added later reach the open view through the
// store.
struct Fixture
{
    Fixture()
    {
        appState.setHistoryStore(store);
        appState.setTranscriptions(store->records());
    }
    // Defaults give an English record of duration 1.25; tests pass a language or duration only
    // where the row's flag or meta text is checked.
    void add(const QString &text, Language language = Language::english, double duration = 1.25)
    {
        store->addRecord(TranscriptionRecord::make(
            text, language, QDateTime::currentDateTimeUtc(), duration, QStringLiteral("Standard")));
    }

    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState appState {taskbar, inputs};
    std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>();
};

// One folder per user id under the system temp path; the export's temporary file lands there,
// which is how exportFilesLeft sees files an export has not yet removed.
QString privateTemporaryFolder()
{
    return QDir::tempPath() + QStringLiteral("/quillvane-%1").arg(::getuid());
}

QStringList exportFilesLeft()
{
    return QDir(privateTemporaryFolder()).entryList(QDir::Files);
}

HistoryList *list(HistoryView &view)
{
    return view.findChild<HistoryList *>(QStringLiteral("historyList"));
}

// Declared ahead because shownTexts, defined before it, calls it.
QStringList texts(const QList<TranscriptionRecord> &records);

QStringList shownTexts(HistoryView &view)
{
    // shownRecords gives what the list shows after the search filter, in display order, newest
    // first.
    return texts(list(view)->shownRecords());
}

QStringList texts(const QList<TranscriptionRecord> &records)
{
    QStringList result;
    for (const TranscriptionRecord &record : records)
        result << record.text;
    return result;
}

QString countLine(HistoryView &view)
{
    return view.findChild<QLabel *>(QStringLiteral("countLabel"))->text();
}

QPushButton *button(QWidget &parent, const QString &name)
{
    return parent.findChild<QPushButton *>(name);
}

// Clears, then types one key at a time, so the field reacts per keystroke as to a user; an empty
// text only clears.
void search(HistoryView &view, const QString &text)
{
    auto *field = view.findChild<QLineEdit *>(QStringLiteral("searchField"));
    field->clear();
    QTest::keyClicks(field, text);
}

// Clicks the shown row at `offset` of `list` at `point` of its layout.
void clickRow(HistoryList *list, const QPoint &point)
{
    // Clicks on the viewport, in the same coordinates as the rectangles rowLayout reports.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
}

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // What the application sets up; a platform without a desktop theme (offscreen) also
        // needs to be shown where the icon themes are.
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
            QIcon::setThemeName(QStringLiteral("breeze"));
        }
    }

    void init()
    {
        // Both folders go recursively, so each test starts with no saved history and no leftover
        // export files; a missing folder counts as removed.
        QDir(Paths::applicationDataFolder()).removeRecursively();
        QDir(privateTemporaryFolder()).removeRecursively();
        // US English fixes the count wording and date formats; tests that set another locale are
        // undone by the next init.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void isAFixedWindowAboveOthers()
    {
        Fixture fixture;
        HistoryView view(fixture.appState);
        QVERIFY(view.isWindow());
        QVERIFY(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Equal minimum and maximum sizes fix the window at 480 by 500.
        QCOMPARE(view.minimumSize(), QSize(480, 500));
        QCOMPARE(view.maximumSize(), QSize(480, 500));
        QCOMPARE(view.windowTitle(), QStringLiteral("Transcription History"));
    }

    void emptyHistoryShowsTheEmptyState()
    {
        Fixture fixture;
        HistoryView view(fixture.appState);
        // With no search hiding records the count has no "of" part; "N of M" appears only while a
        // search is active.
        QCOMPARE(countLine(view), QStringLiteral("0 entries"));
        QCOMPARE(
            view.findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("No transcriptions yet"));
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("emptyMessage"))->isHidden());
        QVERIFY(!button(view, QStringLiteral("clearAllButton"))->isEnabled());
        // Export stays enabled with nothing to export, while Clear All does not.
        QVERIFY(button(view, QStringLiteral("exportButton"))->isEnabled());
        QDir().mkpath(QStringLiteral(QUILLVANE_SCREENSHOT_DIR));
        // The view is grabbed without being shown; the screenshot folder is made first so the save
        // cannot fail on a missing folder.
        QVERIFY(view.grab().save(QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/history-window-empty.png")));
    }

    void searchNarrowsCaseInsensitivelyAndTheCountFollowsIt()
    {
        Fixture fixture;
        for (const char *text : {"Hello World", "another note", "say HELLO again", "nothing"})
            fixture.add(QString::fromUtf8(text));
        HistoryView view(fixture.appState);
        QCOMPARE(shownTexts(view).size(), 4);

        search(view, QStringLiteral("hello"));
        // "say HELLO again" comes first because it was added after "Hello World"; the view's
        // filteredRecords must match what the list shows.
        QCOMPARE(shownTexts(view), (QStringList {QStringLiteral("say HELLO again"), QStringLiteral("Hello World")}));
        QCOMPARE(texts(view.filteredRecords()), shownTexts(view));
        QCOMPARE(countLine(view), QStringLiteral("2 of 4 entries"));
        auto *clearSearch = view.findChild<QToolButton *>(QStringLiteral("clearSearchButton"));
        QVERIFY(!clearSearch->isHidden());

        // Canonically equivalent text matches: a precomposed é finds a decomposed one.
        fixture.add(QStringLiteral("Cafe\u0301 order"));
        // Searched again after the add, so the new record is filtered under the new query.
        search(view, QStringLiteral("CAFÉ"));
        QCOMPARE(shownTexts(view), QStringList {QStringLiteral("Cafe\u0301 order")});

        search(view, QStringLiteral("zebra"));
        QVERIFY(shownTexts(view).isEmpty());
        // The total still counts all five records: the search narrows only what is shown.
        QCOMPARE(countLine(view), QStringLiteral("0 of 5 entries"));
        // With a search that finds nothing, the empty state changes its title and hides the
        // message used for an empty history, and Clear All stays disabled.
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("No results found"));
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("emptyMessage"))->isHidden());
        QVERIFY(!button(view, QStringLiteral("clearAllButton"))->isEnabled());
        QVERIFY(button(view, QStringLiteral("exportButton"))->isEnabled());

        // Clicking the clear button empties the field and hides the button again, bringing all
        // five rows back.
        QTest::mouseClick(clearSearch, Qt::LeftButton);
        QVERIFY(view.searchText().isEmpty());
        QVERIFY(clearSearch->isHidden());
        QCOMPARE(shownTexts(view).size(), 5);
        QCOMPARE(countLine(view), QStringLiteral("5 entries"));
    }

    void deletingTheFirstShownRowUnderASearchRemovesExactlyThatRecord()
    {
        Fixture fixture;
        // Ten records with "match" only at 3 and 7; shown newest first, the search lists match 7
        // above match 3.
        for (int i = 0; i < 10; ++i)
            fixture.add(i == 3 || i == 7 ? QStringLiteral("match %1").arg(i) : QStringLiteral("other %1").arg(i));
        HistoryView view(fixture.appState);
        view.show();
        search(view, QStringLiteral("MATCH"));
        QCOMPARE(shownTexts(view), (QStringList {QStringLiteral("match 7"), QStringLiteral("match 3")}));

        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents(); // the list lays out its rows

        // Select the first shown row by clicking its text, then press Delete.
        clickRow(list(view), list(view)->rowLayout(0).text.center());
        // Offsets count within the shown rows, so offset 0 is "match 7", which sits elsewhere in
        // the store; Delete must map the shown offset back to that one record.
        QCOMPARE(list(view)->selectedShownOffsets(), QList<qsizetype> {0});
        QTest::keyClick(list(view), Qt::Key_Delete);

        // Exactly one record goes, the right one, and AppState's transcriptions follow the store.
        QCOMPARE(fixture.store->records().size(), 9);
        QVERIFY(!texts(fixture.store->records()).contains(QStringLiteral("match 7")));
        QVERIFY(texts(fixture.store->records()).contains(QStringLiteral("match 3")));
        QCOMPARE(fixture.appState.transcriptions(), fixture.store->records());
        QCOMPARE(shownTexts(view), QStringList {QStringLiteral("match 3")});
        QCOMPARE(countLine(view), QStringLiteral("1 of 9 entries"));
    }

    void clearAllAsksFirstAndThenEmptiesTheStoreDespiteTheSearch()
    {
        Fixture fixture;
        fixture.add(QStringLiteral("alpha"));
        fixture.add(QStringLiteral("beta"));
        fixture.add(QStringLiteral("alphabet"));
        HistoryView view(fixture.appState);
        view.show();
        search(view, QStringLiteral("alpha"));

        // The click returns with the alert open, so it is found afterwards by its object name and
        // answered by the test.
        const auto openAlert = [&view]() -> QMessageBox * {
            QTest::mouseClick(button(view, QStringLiteral("clearAllButton")), Qt::LeftButton);
            return view.findChild<QMessageBox *>(QStringLiteral("clearAlert"));
        };
        // Buttons are matched by visible text; a renamed label leaves press clicking nothing, and
        // the test then fails on the counts.
        const auto press = [](QMessageBox *alert, const QString &label) {
            for (QAbstractButton *choice : alert->buttons()) {
                if (choice->text() == label)
                    QTest::mouseClick(choice, Qt::LeftButton);
            }
        };

        QMessageBox *alert = openAlert();
        QVERIFY(alert);
        // showClearAlert reports whether the alert is up; after a choice it is polled with
        // QTRY_VERIFY, since it may only turn false once events have run.
        QVERIFY(view.showClearAlert());
        QCOMPARE(alert->text(), QStringLiteral("Clear All History?"));
        QCOMPARE(alert->informativeText(),
            QStringLiteral("All transcription records will be permanently deleted. This cannot be undone."));
        QCOMPARE(fixture.store->records().size(), 3); // asking deletes nothing
        press(alert, QStringLiteral("Cancel"));
        QTRY_VERIFY(!view.showClearAlert());
        QCOMPARE(fixture.store->records().size(), 3);

        // The search for "alpha" hides "beta", yet Clear All empties the whole store and AppState,
        // and the count drops to "0 entries".
        press(openAlert(), QStringLiteral("Clear All"));
        QTRY_VERIFY(!view.showClearAlert());
        QVERIFY(fixture.store->records().isEmpty());
        QVERIFY(fixture.appState.transcriptions().isEmpty());
        QCOMPARE(countLine(view), QStringLiteral("0 entries"));
    }

    void exportCopiesToTheChosenPlaceAndRemovesTheTemporaryFile_data()
    {
        // An empty target stands for a cancelled dialog, existing content is written to the target
        // beforehand, and copied says whether the export must land there; the last row names a
        // folder that does not exist, so the copy cannot be written.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("copied");
        QTest::newRow("cancelled") << QString() << QByteArray() << false;
        QTest::newRow("new file") << QStringLiteral("export.json") << QByteArray() << true;
        QTest::newRow("replaces an existing file")
            << QStringLiteral("export.json") << QByteArray("old content") << true;
        QTest::newRow("unwritable place") << QStringLiteral("missing-folder/export.json") << QByteArray() << false;
    }

    void exportCopiesToTheChosenPlaceAndRemovesTheTemporaryFile()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, existing);
        QFETCH(bool, copied);
        Fixture fixture;
        fixture.add(QStringLiteral("first"));
        fixture.add(QStringLiteral("second"));
        HistoryView view(fixture.appState);
        // The view takes ownership of the dialog; the raw pointer stays valid while the view lives
        // and lets the test answer.
        auto dialog = std::make_unique<ScriptedSaveDialog>();
        ScriptedSaveDialog *scripted = dialog.get();
        view.setSaveLocationDialog(std::move(dialog));
        search(view, QStringLiteral("first")); // the export holds every record anyway

        QTemporaryDir place;
        // QTemporaryDir removes its folder and files when it goes out of scope.
        const QString path = target.isEmpty() ? QString() : place.filePath(target);
        if (!existing.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }

        // Export writes the temporary file before it asks: the dialog is waiting, its parent is
        // the view, and the private folder holds exactly one file named as suggested.
        QTest::mouseClick(button(view, QStringLiteral("exportButton")), Qt::LeftButton);
        QVERIFY(scripted->waiting());
        QCOMPARE(scripted->parents, QList<QWidget *> {&view});
        QVERIFY(scripted->suggestedNames.first().startsWith(QStringLiteral("Quillvane_History_")));
        QCOMPARE(exportFilesLeft(), scripted->suggestedNames);

        QStringList log;
        {
            // Logger::Capture collects log lines only inside this block, so just the answer's
            // logging is checked.
            Logger::Capture capture([&log](const QString &line) { log << line; });
            scripted->answer(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        }
        // Whatever the answer, cancelled, copied or failed, the temporary file is gone afterwards.
        QVERIFY(exportFilesLeft().isEmpty());
        if (copied) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // decodeRecords yields a value that tests false when the bytes do not decode; the file
            // holds both records, newest first, though the search showed only "first".
            const auto records = decodeRecords(file.readAll());
            QVERIFY(records);
            QCOMPARE(texts(*records), (QStringList {QStringLiteral("second"), QStringLiteral("first")}));
            QVERIFY(log.isEmpty());
        } else if (!path.isEmpty()) {
            QCOMPARE(log.size(), 1);
            QVERIFY(log.first().startsWith(QStringLiteral("[HistoryView] Export copy failed: ")));
        }
        // The target folder holds one file when the copy landed or a file was there before, none
        // otherwise; for the unwritable row the target lies in a missing subfolder, which
        // entryList of the top folder cannot list.
        QCOMPARE(QDir(place.path()).entryList(QDir::Files).size(), copied || !existing.isEmpty() ? 1 : 0);
    }

    void exportUsesASaveDialogOfTheWindow()
    {
        Fixture fixture;
        fixture.add(QStringLiteral("kept"));
        HistoryView view(fixture.appState);
        view.show();
        QTest::mouseClick(button(view, QStringLiteral("exportButton")), Qt::LeftButton);
        // Without a scripted dialog the view opens a QFileDialog as its own child, found right
        // after the click returns.
        auto *dialog = view.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &view);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList {QStringLiteral("JSON (*.json)")});
        // The preselected name is the temporary file's, the only file in the private folder.
        QCOMPARE(dialog->selectedFiles().first().section(QLatin1Char('/'), -1), exportFilesLeft().first());

        QTemporaryDir place;
        const QString path = place.filePath(QStringLiteral("chosen"));
        // The chosen name has no suffix, and the export is read from chosen.json: the dialog adds
        // the .json suffix.
        dialog->selectFile(path);
        // QFileDialog declares accept protected; calling it through QDialog reaches the same
        // override by virtual dispatch.
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(exportFilesLeft().isEmpty());
        QFile file(path + QStringLiteral(".json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(texts(*decodeRecords(file.readAll())), QStringList {QStringLiteral("kept")});
    }

    // The save dialog starts in the user's documents, or at home when there are none: never in
    // the folder the application was launched from.
    void exportDialogStartsInTheDocumentsFolder_data()
    {
        QTest::addColumn<bool>("hasDocuments");
        QTest::newRow("documents") << true;
        QTest::newRow("home without documents") << false;
    }

    void exportDialogStartsInTheDocumentsFolder()
    {
        QFETCH(bool, hasDocuments);
        const QString documents = Paths::documentsFolder();
        // The two rows test different things only if documents and home differ; the first row
        // ensures the folder exists, the second that it does not.
        QVERIFY(documents != QDir::homePath());
        if (hasDocuments)
            QVERIFY(QDir().mkpath(documents));
        else
            QVERIFY(!QDir(documents).exists() || QDir(documents).removeRecursively());
        // The working directory moves to a fresh folder so a dialog starting in the launch folder
        // would show there; the scope guard moves it back even when a check returns early.
        QTemporaryDir launchFolder;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(launchFolder.path()));
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });

        QWidget owner;
        // The dialog is asked with a completion that does nothing, then found as a child of owner.
        FileSaveLocationDialog().ask(&owner, QStringLiteral("Quillvane_History.json"), [](std::optional<QString>) {});
        auto *dialog = owner.findChild<QFileDialog *>();
        QVERIFY(dialog);
        const QString expected = hasDocuments ? documents : QDir::homePath();
        // Directory and preselected file's folder are both compared by canonical path, so a folder
        // reached through a symlink still matches.
        QCOMPARE(
            QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        const QString chosenFolder = QFileInfo(dialog->selectedFiles().value(0)).absolutePath();
        QCOMPARE(QFileInfo(chosenFolder).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        // Rejecting closes the dialog without choosing a path.
        dialog->reject();
    }

    void closingTheWindowDuringAnExportRemovesTheTemporaryFile()
    {
        Fixture fixture;
        // On the heap so it can be destroyed while the export still waits: the scripted dialog
        // never answers.
        auto view = std::make_unique<HistoryView>(fixture.appState);
        view->setSaveLocationDialog(std::make_unique<ScriptedSaveDialog>());
        // exportHistory writes the temporary file and asks; destroying the view must delete that
        // file.
        view->exportHistory();
        QCOMPARE(exportFilesLeft().size(), 1);
        view.reset();
        QVERIFY(exportFilesLeft().isEmpty());
    }

    void aRecordAddedWhileOpenAppearsAtTheTop()
    {
        Fixture fixture;
        fixture.add(QStringLiteral("older note"));
        HistoryView view(fixture.appState);
        view.show();
        search(view, QStringLiteral("note"));
        // Added while "note" is searched: "newest note" matches and goes on top, "hidden by the
        // search" stays hidden but raises the total to 3.
        fixture.add(QStringLiteral("newest note"));
        QCOMPARE(shownTexts(view), (QStringList {QStringLiteral("newest note"), QStringLiteral("older note")}));
        fixture.add(QStringLiteral("hidden by the search"));
        QCOMPARE(shownTexts(view).size(), 2);
        QCOMPARE(countLine(view), QStringLiteral("2 of 3 entries"));
    }

    void rowsFollowEveryChangeOfTheStoreRowByRow()
    {
        // A store whose whole list can be replaced, as a reload would.
        class ReplaceableStore : public HistoryStore
        {
        public:
            using HistoryStore::setRecords;
        };
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState appState(taskbar, inputs);
        auto store = std::make_shared<ReplaceableStore>();
        appState.setHistoryStore(store);
        for (const char *text : {"one", "two", "three", "four", "five"})
            store->addRecord(TranscriptionRecord::make(
                QString::fromUtf8(text), Language::english, QDateTime::currentDateTimeUtc(), 1, QString()));
        HistoryView view(appState);
        HistoryListModel &model = list(view)->records();
        // The spies count the model's row signals, telling a row-by-row update from a reset.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // rowsInserted and rowsRemoved carry parent, first and last; span takes first and last of
        // one emission.
        const auto span = [](const QSignalSpy &spy, int at) {
            return std::pair {spy.at(at).at(1).toInt(), spy.at(at).at(2).toInt()};
        };

        // A dictation is one row at the top; the rows already shown stay as they are.
        store->addRecord(TranscriptionRecord::make(
            QStringLiteral("six"), Language::english, QDateTime::currentDateTimeUtc(), 1, QString()));
        QCOMPARE(shownTexts(view), texts(store->records()));
        QCOMPARE(inserted.size(), 1);
        // The new record is row 0, inserted alone.
        QCOMPARE(span(inserted, 0), std::pair(0, 0));

        // Deleting two apart removes those two rows.
        store->deleteRecords({1, 3});
        QCOMPARE(shownTexts(view), (QStringList {"six", "four", "two", "one"}));
        QCOMPARE(removed.size(), 2);
        QCOMPARE(span(removed, 0), std::pair(3, 3));
        QCOMPARE(span(removed, 1), std::pair(1, 1));

        // A record changed in place is one changed row.
        QList<TranscriptionRecord> edited = store->records();
        // Row 2 holds "two" after the deletion.
        edited[2].text = QStringLiteral("two, edited");
        store->setRecords(edited);
        QCOMPARE(shownTexts(view), (QStringList {"six", "four", "two, edited", "one"}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        // Only dataChanged for row 2 was sent, with no reset.
        QCOMPARE(reset.size(), 0);

        // A new order is the one change that lists everything again.
        QList<TranscriptionRecord> reordered = store->records();
        // "six, four, two, edited, one" reversed and missing its second entry gives "one, four,
        // six"; only the shown texts are compared here, not the signals.
        std::reverse(reordered.begin(), reordered.end());
        reordered.removeAt(1);
        store->setRecords(reordered);
        QCOMPARE(shownTexts(view), texts(reordered));

        // Records that share an id (a hand-edited file) are all shown.
        QList<TranscriptionRecord> twins = store->records();
        // The first record is appended again, so two rows share its id; dropping the first copy
        // must leave the other shown.
        twins.append(twins.first());
        store->setRecords(twins);
        QCOMPARE(shownTexts(view), texts(twins));
        store->setRecords(twins.mid(1));
        QCOMPARE(shownTexts(view), texts(twins.mid(1)));
    }

    void withoutAStoreTheWindowIsEmptyAndOnlyResetsTranscriptions()
    {
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState appState(taskbar, inputs);
        // No store is set: the stale transcription on AppState is not listed, and the window
        // counts 0 entries.
        appState.setTranscriptions({TranscriptionRecord::make(
            QStringLiteral("stale"), Language::english, QDateTime::currentDateTimeUtc(), 1, QString())});
        HistoryView view(appState);
        auto dialog = std::make_unique<ScriptedSaveDialog>();
        ScriptedSaveDialog *scripted = dialog.get();
        view.setSaveLocationDialog(std::move(dialog));
        QCOMPARE(countLine(view), QStringLiteral("0 entries"));
        // Without a store, export never reaches the dialog, and deleting row 0 only empties
        // AppState's transcriptions.
        view.exportHistory();
        QVERIFY(!scripted->waiting());
        view.deleteHistoryRows({0});
        QVERIFY(appState.transcriptions().isEmpty());

        // A store handed over later is listed at once.
        auto store = std::make_shared<HistoryStore>();
        store->addRecord(TranscriptionRecord::make(
            QStringLiteral("late"), Language::french, QDateTime::currentDateTimeUtc(), 1, QString()));
        appState.setHistoryStore(store);
        QCOMPARE(shownTexts(view), QStringList {QStringLiteral("late")});
    }

    void rowShowsTheTextPlainAndCutToThreeLinesAndCopiesItWhole()
    {
        Fixture fixture;
        // The text begins with markup and has twelve lines, each ending in a break, far more than
        // the three a row shows.
        QString longText = QStringLiteral("<b>not bold</b> ");
        for (int i = 0; i < 12; ++i)
            longText += QStringLiteral("line %1 of a long dictation\n").arg(i);
        fixture.add(longText, Language::german);
        HistoryView view(fixture.appState);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // rowLayout reports how row 0 was laid out: the text shown, its line count, and the
        // rectangles of text, copy button, meta line and flag.
        const HistoryRowDelegate::RowLayout row = list(view)->rowLayout(0);
        // Plain text: markup is shown as typed.
        QVERIFY(row.shownText.startsWith(QStringLiteral("<b>not bold</b>")));
        QVERIFY(row.shownText.endsWith(QStringLiteral("…")));
        QVERIFY(row.shownText.count(QLatin1Char('\n')) <= 2);
        QCOMPARE(row.lines, 3);
        QFont textFont = list(view)->font();
        textFont.setPixelSize(12);
        // The text box may be three line spacings of a 12-pixel font plus 2 pixels of slack, and
        // must lie inside the row's visual rectangle.
        QVERIFY(row.text.height() <= 3 * QFontMetrics(textFont).lineSpacing() + 2);
        QVERIFY(list(view)->visualRect(list(view)->model()->index(0, 0)).contains(row.text));
        QCOMPARE(row.flagText, flag(Language::german));
        QVERIFY(!row.flagPicture.isNull());

        // Set to something else first, so the compare after the click proves the copy; the
        // clipboard then holds the whole twelve-line text, not the cut one.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        // A ToolTip help event at the button's centre, with its matching global position, makes
        // the viewport show the button's tip.
        QHelpEvent help(
            QEvent::ToolTip, row.copyButton.center(), list(view)->viewport()->mapToGlobal(row.copyButton.center()));
        QCoreApplication::sendEvent(list(view)->viewport(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Copy to clipboard"));
        QToolTip::hideText();
        clickRow(list(view), row.copyButton.center());
        QCOMPARE(QGuiApplication::clipboard()->text(), longText);
        // The button is no part of the row: the selection stays as it was.
        QVERIFY(list(view)->selectedShownOffsets().isEmpty());
    }

    void cutToLinesKeepsShortTextWholeAndLongTextCheap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one short line") << QStringLiteral("short") << 1;
        QTest::newRow("three lines") << QStringLiteral("a\nb\nc") << 3;
        QTest::newRow("four lines") << QStringLiteral("a\nb\nc\nd") << 3;
        // lineCount is called with a limit of 3 and returns 3 for four lines, so counting stops at
        // the limit.
        QTest::newRow("long text") << QStringLiteral("word ").repeated(2000) << 3;
        // Marks without width make a long text short on screen.
        QTest::newRow("long text of marks") << QStringLiteral("a") + QString(3000, QChar(0x0301)) << 1;
    }

    void cutToLinesKeepsShortTextWholeAndLongTextCheap()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFont font;
        font.setPixelSize(12);
        QCOMPARE(ClampedText::lineCount(text, font, 300, 3), lines);
        const QString cut = ClampedText::cutToLines(text, font, 300, 3);
        // A text kept whole comes back unchanged: fewer than three lines, or three lines made by
        // its own two breaks. Otherwise the cut ends in an ellipsis and, counted with room for
        // four, fills exactly three lines; for example "a\nb\nc\nd" counts 3 and becomes
        // "a\nb\nc…".
        if (lines < 3 || text.count(QLatin1Char('\n')) == 2) {
            QCOMPARE(cut, text);
        } else {
            QVERIFY(cut.endsWith(QStringLiteral("…")));
            QCOMPARE(ClampedText::lineCount(cut, font, 300, 4), 3);
        }
    }

    // A cut keeps the text's line breaks: the last shown line ends at its own break, and the
    // ellipsis says that lines follow.
    void cutToLinesKeepsTheLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("cut");
        QTest::newRow("four lines in three") << QStringLiteral("a\nb\nc\nd") << 3 << QStringLiteral("a\nb\nc…");
        QTest::newRow("three lines in two")
            << QStringLiteral("Line one\nLine two\nLine three") << 2 << QStringLiteral("Line one\nLine two…");
        // Text that fits exactly gets no ellipsis.
        QTest::newRow("two lines in two")
            << QStringLiteral("Line one\nLine two") << 2 << QStringLiteral("Line one\nLine two");
    }

    void cutToLinesKeepsTheLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(QString, cut);
        QFont font;
        font.setPixelSize(12);
        QCOMPARE(ClampedText::cutToLines(text, font, 300, lines), cut);
    }

    void mediumDateFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("MMM d, yyyy");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("d. MMM yyyy");
    }

    void mediumDateFormat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QCOMPARE(HistoryFormat::mediumDateFormat(locale), format);
    }

    void searchFoldsCaseUnderTheUserLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        QTest::newRow("plain letters") << english << "Hello World"
                                       << "hELLO" << true;
        QTest::newRow("dotted capital I, English") << english << "İstanbul trip"
                                                   << "istanbul" << true;
        QTest::newRow("dotted capital I searched, English") << english << "istanbul trip"
                                                            << "İSTANBUL" << true;
        QTest::newRow("dotted capital I, Turkish") << turkish << "İstanbul trip"
                                                   << "istanbul" << true;
        QTest::newRow("dotless capital I, Turkish") << turkish << "ISPARTA"
                                                    << "ısparta" << true;
        QTest::newRow("capital I is not dotted i, Turkish") << turkish << "ISPARTA"
                                                            << "isparta" << false;
        QTest::newRow("Cyrillic") << english << "Привет, МИР"
                                  << "мир" << true;
        QTest::newRow("no match") << english << "Hello"
                                  << "help" << false;
    }

    void searchFoldsCaseUnderTheUserLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, found);
        // Applied before the fixture and the view exist; the search is checked twice, on the store
        // through HistorySearch and through the view's field set with setText.
        QLocale::setDefault(locale);
        Fixture fixture;
        fixture.add(QStringLiteral("unrelated"));
        fixture.add(text);
        QCOMPARE(texts(HistorySearch::filteredRecords(fixture.store.get(), search)),
            found ? QStringList {text} : QStringList());
        HistoryView view(fixture.appState);
        view.findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(search);
        QCOMPARE(texts(view.filteredRecords()), found ? QStringList {text} : QStringList());
    }

    void creationTimeShowsHoursAndMinutesOnly_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("C") << QLocale::c() << "7 Mar 2025, 14:05";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 7, 2025, 2:05 PM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "7. März 2025, 14:05";
    }

    void creationTimeShowsHoursAndMinutesOnly()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        // 14:05:09 local time; every expected text drops the seconds, C and de_DE in 24 hours,
        // en_US in 12 hours with PM.
        const QDateTime createdAt(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::LocalTime);
        QCOMPARE(HistoryFormat::creationTimeText(createdAt, locale), shown);
    }

    void durationShowsAPointUnderAGermanLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Also switch the C library to German number formatting where the locale can be built;
        // the C library's locale and where it finds locales are as they were afterwards.
        const bool localePathWasSet = qEnvironmentVariableIsSet("LOCPATH");
        const QByteArray localePath = qgetenv("LOCPATH");
        // Queried with nullptr and copied into a QByteArray, because the returned pointer may be
        // overwritten by the next setlocale call.
        const QByteArray numericLocale = std::setlocale(LC_NUMERIC, nullptr);
        const auto restoreLocale = qScopeGuard([localePathWasSet, localePath, numericLocale] {
            std::setlocale(LC_NUMERIC, numericLocale.constData());
            if (localePathWasSet)
                qputenv("LOCPATH", localePath);
            else
                qunsetenv("LOCPATH");
        });
        QTemporaryDir locales;
        // localedef builds a German UTF-8 locale into the temporary folder; on success LOCPATH
        // points the C library there and setlocale switches numbers to it. The comma operator runs
        // qputenv for its effect and tests only setlocale's non-null result; if any step fails the
        // check runs under the German QLocale only.
        const bool libcGerman = QProcess::execute(QStringLiteral("localedef"),
                                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                        QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))})
                == 0
            && (qputenv("LOCPATH", QFile::encodeName(locales.path())), std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
        if (libcGerman) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
            // The C library now writes a decimal comma, so the view's "0.5s" below cannot come
            // from plain printf formatting.
            QCOMPARE(QByteArray(buffer), QByteArray("0,5")); // what a plain snprintf would show
        } else {
            qWarning("no German C library locale: checking under the German QLocale only");
        }

        Fixture fixture;
        fixture.add(QStringLiteral("short"), Language::english, 0.5);
        fixture.add(QStringLiteral("rounded"), Language::english, 1.25);
        HistoryView view(fixture.appState);
        // Added short then rounded, so newest first puts "rounded" at row 0 and "short" at row 1.
        const QStringList shortMeta = list(view)->rowLayout(1).metaParts;
        const QStringList roundedMeta = list(view)->rowLayout(0).metaParts;
        // The meta parts were read while German numbers were active; C is restored before the
        // compares, as the scope guard would on return.
        std::setlocale(LC_NUMERIC, "C");
        // mid(1) skips the first part; 0.5 shows with a point, and 1.25 shows as "1.2s", one
        // decimal.
        QCOMPARE(shortMeta.mid(1), (QStringList {"·", "0.5s", "·", "Standard"}));
        QCOMPARE(roundedMeta.at(2), QStringLiteral("1.2s"));
    }

    // Under the Adwaita icon theme every symbol of the window is a glyph tinted like its texts:
    // the copy buttons show outlined sheets as the settings' History page does, not Adwaita's
    // full-colour "edit-copy" (two pale filled squares on a dark palette); so do the search
    // glass, the empty state's bubble and the bar's buttons. The clear-search symbol is a disc
    // with a cross cut out: one colour, but filled by design.
    void symbolsUnderAdwaitaAreGlyphs_data() { DesktopLook::addSchemeRows(); }

    void symbolsUnderAdwaitaAreGlyphs()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        // Set after the scheme, so every symbol below is drawn from Adwaita.
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        Fixture fixture;
        fixture.add(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        HistoryView view(fixture.appState);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList problems;
        // Classifies one area against its surface colour: a blob unless filled by design, then
        // more than one colour, then nothing drawn. isBlob reports coverage through the pointer,
        // and 0 after it means the symbol left no ink.
        const auto check = [&problems](const QImage &image, const QRect &area, const QString &name) {
            double coverage = 0;
            const QColor surface = DesktopLook::surfaceOf(image, area);
            const bool filledByDesign = name == QLatin1String("clear search");
            if (DesktopLook::isBlob(image, area, surface, &coverage) && !filledByDesign)
                problems << QStringLiteral("%1 is a blob (%2 of its box)").arg(name).arg(coverage);
            else if (!DesktopLook::isOneColour(image, area, surface))
                problems << name + QStringLiteral(" is a full-colour picture");
            else if (coverage == 0)
                problems << name + QStringLiteral(" shows nothing");
        };
        // An icon as a button shows it, on the button's colour.
        const auto checkIcon = [&check, &view](const QIcon &icon, const QString &name) {
            // Each icon is drawn at the size it really has for 18 by 14, at device ratio 1, at 9,9
            // in a 32 by 32 square filled with the button colour, so it is judged on the surface
            // it shows on.
            QImage onButton(32, 32, QImage::Format_ARGB32);
            onButton.fill(view.palette().color(QPalette::Button));
            QPainter(&onButton).drawPixmap(9, 9, icon.pixmap(icon.actualSize(QSize(18, 14)), 1.0));
            check(onButton, onButton.rect(), name);
        };

        // The search keeps the one row with its copy button in view and brings up the clear-search
        // button.
        search(view, QStringLiteral("dentist"));
        QImage image = view.grab().toImage();
        HistoryList *rows = list(view);
        const QRect copyButton = rows->rowLayout(0).copyButton;
        check(image, DesktopLook::placeIn(image, &view, rows->viewport(), copyButton), QStringLiteral("copy"));
        // The search glass is the first label found inside the frame named searchBar.
        auto *glass = view.findChild<QFrame *>(QStringLiteral("searchBar"))->findChild<QLabel *>();
        check(image, DesktopLook::placeIn(image, &view, glass), QStringLiteral("search glass"));
        checkIcon(
            view.findChild<QToolButton *>(QStringLiteral("clearSearchButton"))->icon(), QStringLiteral("clear search"));
        checkIcon(button(view, QStringLiteral("exportButton"))->icon(), QStringLiteral("export"));
        checkIcon(button(view, QStringLiteral("clearAllButton"))->icon(), QStringLiteral("clear all"));

        // A search that finds nothing shows the empty state; its bubble is taken as the first of
        // its labels with empty text.
        search(view, QStringLiteral("nothing like it"));
        image = view.grab().toImage();
        auto *empty = view.findChild<QWidget *>(QStringLiteral("emptyState"));
        const auto labels = empty->findChildren<QLabel *>();
        auto *bubble
            = *std::find_if(labels.cbegin(), labels.cend(), [](QLabel *label) { return label->text().isEmpty(); });
        check(image, DesktopLook::placeIn(image, &view, bubble), QStringLiteral("empty state"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // The red of "Clear All" reads as body text (4.5:1) on its button and is still red, on the
    // dark palettes (Adwaita-dark, qt6ct's) as on the light one.
    void clearAllReadsOnLightAndDark_data() { DesktopLook::addLookRows(); }

    void clearAllReadsOnLightAndDark()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        Fixture fixture;
        fixture.add(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        HistoryView view(fixture.appState);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.grab().toImage();
        QPushButton *clearAll = button(view, QStringLiteral("clearAllButton"));
        QVERIFY(clearAll->isEnabled());
        // The text right of the icon, clear of the button's frame.
        const QRect text = DesktopLook::textArea(image, &view, clearAll, clearAll->text(), clearAll->font())
                               .translated(int(10 * image.devicePixelRatio()), 0);
        const double ratio = DesktopLook::inkContrast(image, text);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio)));
        const QColor ink = DesktopLook::strongestInk(image, text, DesktopLook::surfaceOf(image, text));
        // keepsItsColour compares the ink with the alert red, and the hue must also lie within 15
        // degrees either side of 0.
        QVERIFY2(Look::keepsItsColour(ink, Look::alertRed()) && (ink.hsvHue() <= 15 || ink.hsvHue() >= 345),
            qPrintable(ink.name()));
    }

    // The window's secondary texts read as body text (4.5:1) in each look: the count line, the
    // rows' dates, "No results found", and the empty history's two lines.
    void secondaryTextsReadInEachLook_data() { DesktopLook::addLookRows(); }

    void secondaryTextsReadInEachLook()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        Fixture fixture;
        fixture.add(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        HistoryView view(fixture.appState);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents(); // the list lays out its rows
        QStringList problems;
        QImage image = view.grab().toImage();
        // Three states are grabbed in turn: a shown row, no results, and an empty history; in the
        // first, the dates of row 0 are also measured against 4.5:1.
        problems << DesktopLook::unreadableTexts(image, &view, view.findChildren<QLabel *>());
        const QRect dates = DesktopLook::placeIn(image, &view, list(view)->viewport(), list(view)->rowLayout(0).meta);
        if (const double ratio = DesktopLook::inkContrast(image, dates); ratio < 4.5)
            problems << QStringLiteral("dates at %1:1").arg(ratio, 0, 'f', 2);

        search(view, QStringLiteral("zebra"));
        image = view.grab().toImage();
        problems << DesktopLook::unreadableTexts(image, &view, view.findChildren<QLabel *>());

        search(view, QString());
        // Emptying the store leaves the window in its empty-history state, with the message shown.
        fixture.store->clearAll();
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("emptyMessage"))->isVisible());
        image = view.grab().toImage();
        problems << DesktopLook::unreadableTexts(image, &view, view.findChildren<QLabel *>());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Under Adwaita, whose symbols fill their whole square, the bar's symbols keep a gap before
    // their titles.
    void barSymbolsStandApartFromTheirTitles()
    {
        // Only the dark scheme is checked here.
        const DesktopLook::ScopedScheme desktop(DesktopLook::Scheme::dark);
        Fixture fixture;
        fixture.add(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        HistoryView view(fixture.appState);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const QString name : {QStringLiteral("exportButton"), QStringLiteral("clearAllButton")}) {
            QPushButton *bar = button(view, name);
            const QImage image = bar->grab().toImage();
            // The columns with ink across the content's middle, inside the frame.
            const qreal ratio = image.devicePixelRatio();
            // An 8-pixel-high band around the button's middle, 4 pixels in from each side, all in
            // device pixels.
            const QRect content(int(4 * ratio), int(bar->height() / 2 * ratio - 4 * ratio),
                image.width() - int(8 * ratio), int(8 * ratio));
            const QColor surface = DesktopLook::surfaceOf(image, content);
            QList<bool> inked;
            // A column counts as inked when any pixel of the band reaches contrast 1.5 with the
            // surface.
            for (int x = content.left(); x <= content.right(); ++x) {
                bool ink = false;
                for (int y = content.top(); y <= content.bottom() && !ink; ++y)
                    ink = Look::contrast(image.pixelColor(x, y), surface) >= 1.5;
                inked << ink;
            }
            // The title ends the content: its first ink lies about its width left of the last.
            const qsizetype lastInk = inked.lastIndexOf(true);
            const int titleWidth = int(QFontMetrics(bar->font()).horizontalAdvance(bar->text()) * ratio);
            const qsizetype titleStart = inked.indexOf(true, std::max<qsizetype>(0, lastInk - titleWidth));
            // Ink must lie left of the title, or there is no symbol to measure the gap from.
            QVERIFY2(lastInk > titleWidth && titleStart > 0, qPrintable(name));
            // At least three clear columns between the symbol and the title.
            qsizetype clear = 0;
            // Counts clear columns walking left from the title until ink; clear less than
            // titleStart proves the symbol's ink was reached before column 0.
            for (qsizetype x = titleStart - 1; x >= 0 && !inked.at(x); --x)
                ++clear;
            QVERIFY2(clear >= int(3 * ratio) && clear < titleStart,
                qPrintable(name + QStringLiteral(": %1 clear columns").arg(clear)));
        }
    }

    void screenshot()
    {
        Fixture fixture;
        // Dated from two days back, each sample 37 minutes after the last: 37, 74, 111, 148 and
        // 185 minutes past the base.
        const QDateTime base = QDateTime::currentDateTime().addDays(-2);
        const struct
        {
            const char *text;
            Language language;
            double duration;
            const char *model;
        } samples[] = {
            {"Remind me to send the quarterly report to Dana before Friday's meeting.", Language::english, 1.4,
                "Standard"},
            {"Transcription en français : la réunion commence à neuf heures précises.", Language::french, 2.1, "Pro"},
            {"Bitte denk daran, die Heizung im Büro auszuschalten, bevor du gehst. Morgen früh kommt der "
             "Techniker, um die Leitungen zu prüfen, und danach müssen wir alle Räume lüften, damit die Farbe "
             "trocknet und der Geruch verschwindet, bevor die Kunden am Nachmittag kommen.",
                Language::german, 3.7, "Turbo"},
            {"中文转录测试：今天的天气很好。", Language::chinese, 0.5, "Standard"},
            {"Short note.", Language::spanish, 0.8, "Lite"},
        };
        int minutes = 0;
        for (const auto &sample : samples) {
            fixture.store->addRecord(TranscriptionRecord::make(QString::fromUtf8(sample.text), sample.language,
                base.addSecs(60 * (minutes += 37)), sample.duration, QString::fromUtf8(sample.model)));
        }
        HistoryView view(fixture.appState);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QDir().mkpath(QStringLiteral(QUILLVANE_SCREENSHOT_DIR));
        const QString file = QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/history-window.png");
        QVERIFY(view.grab().save(file));
        qInfo("screenshot: %s", qPrintable(file));

        HistoryList *rows = list(view);
        // Row 2, newest first, is the German sample.
        rows->selectionModel()->select(rows->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
        const QImage selected = view.grab().toImage();
        QVERIFY(selected.save(QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/history-window-selected-row.png")));
        // The selected row is drawn highlighted behind its flag, the others are not.
        const auto backgroundAt = [&](int row) {
            const QRect rect = rows->visualRect(rows->model()->index(row, 0));
            const QPoint inRow = rows->viewport()->mapTo(&view, QPoint(rect.left() + 4, rect.center().y()));
            return selected.pixelColor(inRow * selected.devicePixelRatio());
        };
        QCOMPARE(backgroundAt(2).rgb(), rows->palette().color(QPalette::Active, QPalette::Highlight).rgb());
        QVERIFY(backgroundAt(1).rgb() != backgroundAt(2).rgb());

        // The copy button under the mouse is drawn raised, like a tool button.
        const QRect button = rows->rowLayout(0).copyButton;
        // Grabs just the copy button of row 0, mapped from viewport to view coordinates.
        const auto buttonPicture = [&] {
            return view.grab(QRect(rows->viewport()->mapTo(&view, button.topLeft()), button.size())).toImage();
        };
        const QImage resting = buttonPicture();
        QTest::mouseMove(rows->viewport(), button.center());
        const QImage hovered = buttonPicture();
        QVERIFY(hovered != resting);
        QVERIFY(view.grab().save(QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/history-window-copy-hovered.png")));
        // Moving onto the row's text leaves the button, which must return exactly to its resting
        // picture.
        QTest::mouseMove(rows->viewport(), rows->rowLayout(0).text.center());
        QCOMPARE(buttonPicture(), resting);

        search(view, QStringLiteral("zzz"));
        QVERIFY(view.grab().save(QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/history-window-no-results.png")));
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this .cpp file.
QUILLVANE_TEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
