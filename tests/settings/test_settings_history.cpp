/*
 * Exercises the History settings tab against a SettingsFixture whose history store and app state
 * the tests fill. The cases cover empty states, case-insensitive search, shortened row text, the
 * details line and copy button, live updates as records are added or deleted, deletion by key, by
 * context menu and by Clear All, and export through a fake save dialog. Helpers find the tab's
 * widgets by object name in the current tab view. Records are added oldest first and shown newest
 * first. Export keeps a Quillvane_History_ temporary file while the dialog waits, and the tests
 * check that none is left once the dialog is answered or the tab is left.
 */
#include "TestMain.h"

#include "SettingsFixture.h"

#include "historywindow/HistoryList.h"
#include "historywindow/HistoryListModel.h"
#include "platform/paths/Paths.h"
#include "settings/history/HistorySettingsRow.h"
#include "settings/history/HistorySettingsTab.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

namespace {

HistorySettingsTab *historyTab(SettingsView &view)
{
    // Null when the current tab is not the history tab, as qobject_cast returns for another type.
    return qobject_cast<HistorySettingsTab *>(view.currentTabView());
}

HistoryList *historyList(SettingsView &view)
{
    return view.currentTabView()->findChild<HistoryList *>(QStringLiteral("historyList"));
}

QStringList texts(const QList<TranscriptionRecord> &records)
{
    QStringList result;
    for (const TranscriptionRecord &record : records)
        result << record.text;
    return result;
}

QStringList shownTexts(SettingsView &view)
{
    return texts(historyList(view)->shownRecords());
}

void search(SettingsView &view, const QString &text)
{
    auto *field = view.currentTabView()->findChild<QLineEdit *>(QStringLiteral("searchField"));
    field->clear();
    QTest::keyClicks(field, text);
}

// Page 0 of the stack is the list; any other page is the empty state, whose label text is
// returned.
QString emptyText(SettingsView &view)
{
    auto *stack = view.currentTabView()->findChild<QStackedWidget *>();
    if (stack->currentIndex() == 0)
        return {};
    return view.currentTabView()->findChild<QLabel *>(QStringLiteral("emptyText"))->text();
}

QStringList exportFilesLeft()
{
    const auto folder = Paths::privateTemporaryFolder();
    // Names of export temporaries still in the private temporary folder, or an empty list when no
    // such folder is available.
    return folder ? QDir(*folder).entryList({QStringLiteral("Quillvane_History_*")}, QDir::Files) : QStringList();
}

QMessageBox *clearAlert(SettingsView &view)
{
    return view.currentTabView()->findChild<QMessageBox *>(QStringLiteral("clearAlert"));
}

// Clicks the alert button with exactly this text, and fails the test if none matches.
void clickAlertButton(QMessageBox *alert, const QString &title)
{
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    QFAIL("no such button");
}

} // namespace

class TestSettingsHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        SettingsStore::clear();
        // Leftover export files are removed, so the counts in the export tests start at zero.
        for (const QString &file : exportFilesLeft())
            QFile::remove(*Paths::privateTemporaryFolder() + QLatin1Char('/') + file);
    }

    void emptyStates()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::history);
        view->show();
        QCOMPARE(emptyText(*view), QStringLiteral("No transcriptions yet"));
        search(*view, QStringLiteral("x"));
        // A search with no match switches the empty text, even though the history was already
        // empty.
        QCOMPARE(emptyText(*view), QStringLiteral("No matching results"));
    }

    void searchIsCaseInsensitiveAndKeepsTheOrder()
    {
        SettingsFixture f;
        f.addRecord(QStringLiteral("Hello World"));
        f.addRecord(QStringLiteral("nothing here"));
        f.addRecord(QStringLiteral("say HELLO again"));
        auto view = f.view(SettingsTab::history);
        view->show();
        // Records were added oldest first and are shown newest first.
        QCOMPARE(shownTexts(*view), (QStringList {"say HELLO again", "nothing here", "Hello World"}));
        search(*view, QStringLiteral("hello"));
        QCOMPARE(shownTexts(*view), (QStringList {"say HELLO again", "Hello World"}));
        QCOMPARE(texts(historyTab(*view)->filteredRecords()), (QStringList {"say HELLO again", "Hello World"}));
        // A new dictation shows at once, filtered like the rest.
        f.addRecord(QStringLiteral("hello from the newest"));
        f.addRecord(QStringLiteral("unrelated"));
        QCOMPARE(shownTexts(*view), (QStringList {"hello from the newest", "say HELLO again", "Hello World"}));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString eighty(80, QLatin1Char('a'));
        // Texts of up to 80 characters are kept whole; 81 characters are cut to 77 plus three
        // dots, 80 in all.
        QTest::newRow("80 characters") << eighty << eighty;
        QTest::newRow("81 characters") << eighty + QLatin1Char('b')
                                       << QString(77, QLatin1Char('a')) + QStringLiteral("...");
        // A flag is one character made of two code points of two UTF-16 units each.
        const QString flags = QString(80, QLatin1Char('x')).replace(0, 1, QStringLiteral("\U0001F1EB\U0001F1F7"));
        QTest::newRow("80 with an emoji") << flags << flags;
    }

    void rowTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(HistorySettingsRow::displayText(text), shown);
    }

    void detailsLineAndCopy()
    {
        SettingsFixture f;
        const QString longText = QString(120, QLatin1Char('w'));
        // 0.46 seconds is written with one decimal, as 0.5s.
        f.addRecord(longText, Language::french, 0.46);
        f.addRecord(QStringLiteral("two seconds"), Language::english, 2.0);
        auto view = f.view(SettingsTab::history);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        HistoryList *list = historyList(*view);
        QCOMPARE(list->shownCount(), 2);
        // Row 0 is the newest record, the two-second one, and its details line has a single part.
        QCOMPARE(list->rowLayout(0).metaParts.size(), 1);
        QVERIFY(list->rowLayout(0).metaParts.first().endsWith(QStringLiteral(" \u00B7 2.0s")));
        QVERIFY(list->rowLayout(1).metaParts.first().endsWith(QStringLiteral(" \u00B7 0.5s")));
        const HistoryRowDelegate::RowLayout row = list->rowLayout(1);
        QCOMPARE(row.flagText, flag(Language::french));
        // The shortened text on at most two lines.
        QCOMPARE(row.shownText, HistorySettingsRow::displayText(longText));
        QCOMPARE(row.lines, 2);

        // A tooltip request at the copy button's centre, sent straight to the viewport.
        QHelpEvent help(
            QEvent::ToolTip, row.copyButton.center(), list->viewport()->mapToGlobal(row.copyButton.center()));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Copy to clipboard"));
        QToolTip::hideText();
        // The pointing hand over the button only.
        QTest::mouseMove(list->viewport(), row.copyButton.center());
        QCOMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(list->viewport(), row.text.center());
        QCOMPARE(list->viewport()->cursor().shape(), Qt::ArrowCursor);
        // The click copies the full text, not the shortened text the row shows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.copyButton.center());
        QCOMPARE(QApplication::clipboard()->text(), longText);
    }

    void anOpenPageFollowsTheStoreRowByRow()
    {
        SettingsFixture f;
        // Fills the store to its limit, so the next dictation drops the oldest record.
        for (int i = 0; i < HistoryStore::maxRecords; ++i)
            f.addRecord(QStringLiteral("record %1").arg(i));
        auto view = f.view(SettingsTab::history);
        view->show();
        HistoryListModel &model = historyList(*view)->records();
        // The spies tell row-by-row changes apart from a full model reset.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // A dictation at the limit: one row at the top, the oldest row gone.
        f.addRecord(QStringLiteral("newest"));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        // After the insert at the top, the old last row sits at index maxRecords, and that is the
        // row removed.
        QCOMPARE(removed.first().at(1).toInt(), int(HistoryStore::maxRecords));
        QCOMPARE(shownTexts(*view).first(), QStringLiteral("newest"));
        // record 0 was the oldest and is gone.
        QCOMPARE(shownTexts(*view).last(), QStringLiteral("record 1"));
        // Deleting one shown row removes that row alone, and no reset happens at any point.
        historyTab(*view)->deleteHistoryRows({2});
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed.last().at(1).toInt(), 2);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(shownTexts(*view), texts(f.history->records()));
    }

    void deletingUnderASearchRemovesThatRecordOnly()
    {
        SettingsFixture f;
        // Added oldest first, so first is the newest record and fifth match the oldest.
        for (const char *text : {"fifth match", "fourth", "third match", "second", "first"})
            f.addRecord(QString::fromLatin1(text));
        auto view = f.view(SettingsTab::history);
        view->show();
        search(*view, QStringLiteral("match"));
        QCOMPARE(shownTexts(*view), (QStringList {"third match", "fifth match"}));
        // Row 0 under the search is third match; only that record leaves the store and the app
        // state.
        historyTab(*view)->deleteHistoryRows({0});
        QCOMPARE(texts(f.history->records()), (QStringList {"first", "second", "fourth", "fifth match"}));
        QCOMPARE(texts(f.appState.transcriptions()), texts(f.history->records()));
        QCOMPARE(shownTexts(*view), QStringList {"fifth match"});
    }

    void deleteKeyRemovesTheSelectedRows()
    {
        SettingsFixture f;
        // Shown as a, b, c, so row 1 is b.
        for (const char *text : {"c", "b", "a"})
            f.addRecord(QString::fromLatin1(text));
        auto view = f.view(SettingsTab::history);
        view->show();
        HistoryList *list = historyList(*view);
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(texts(f.history->records()), (QStringList {"a", "c"}));
        // Several rows at once, with Backspace.
        f.addRecord(QStringLiteral("d"));
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(texts(f.history->records()), QStringList {"a"});
        QCOMPARE(texts(f.appState.transcriptions()), QStringList {"a"});
    }

    void contextMenuDeletesTheRowUnderTheMouse()
    {
        SettingsFixture f;
        for (const char *text : {"c", "b", "a"})
            f.addRecord(QString::fromLatin1(text));
        auto view = f.view(SettingsTab::history);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        HistoryList *list = historyList(*view);
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // The menu's one entry, picked with the keyboard once it is up.
        QString entry;
        // Queued before the menu opens, so it runs while the event below is still being handled;
        // Down then Return picks the menu's first entry.
        QTimer::singleShot(0, list, [&entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            entry = menu->actions().first()->text();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Over a row outside the selection: that row alone is what the menu deletes.
        const QPoint onSecond = list->visualRect(list->model()->index(1, 0)).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onSecond, list->viewport()->mapToGlobal(onSecond));
        QCoreApplication::sendEvent(list->viewport(), &menuEvent);
        QCOMPARE(entry, QStringLiteral("Delete"));
        // b is gone and a is kept, even though a was the selection.
        QCOMPARE(texts(f.history->records()), (QStringList {"a", "c"}));
        QCOMPARE(texts(f.appState.transcriptions()), (QStringList {"a", "c"}));
    }

    void clearAllAsksFirst()
    {
        SettingsFixture f;
        f.addRecord(QStringLiteral("one"));
        f.addRecord(QStringLiteral("two"));
        auto view = f.view(SettingsTab::history);
        view->show();
        auto *clear = view->currentTabView()->findChild<QPushButton *>(QStringLiteral("clearAllButton"));
        clear->click();
        QMessageBox *alert = clearAlert(*view);
        // Both the alert widget and the tab's flag show that the alert is open.
        QVERIFY(alert && historyTab(*view)->showClearAlert());
        QCOMPARE(alert->text(), QStringLiteral("Clear All History?"));
        QCOMPARE(alert->informativeText(), QStringLiteral("This action cannot be undone."));
        clickAlertButton(alert, QStringLiteral("Cancel"));
        // QTRY waits, because the flag may clear only after the click returns.
        QTRY_VERIFY(!historyTab(*view)->showClearAlert());
        QCOMPARE(f.history->records().size(), 2);

        clear->click();
        // Clear All empties the store and the app state and brings back the empty text.
        clickAlertButton(clearAlert(*view), QStringLiteral("Clear All"));
        QVERIFY(f.history->records().isEmpty());
        QVERIFY(f.appState.transcriptions().isEmpty());
        QCOMPARE(emptyText(*view), QStringLiteral("No transcriptions yet"));
    }

    void withoutAStoreNothingBreaks()
    {
        SettingsFixture f;
        // With no store, the stale record in the app state is not shown, export opens no dialog,
        // and clearing still empties the app state.
        f.appState.setHistoryStore(nullptr);
        f.appState.setTranscriptions({TranscriptionRecord::make(QStringLiteral("stale"), Language::english,
            QDateTime::currentDateTimeUtc(), 1, QStringLiteral("Standard"))});
        auto view = f.view(SettingsTab::history);
        view->show();
        QCOMPARE(emptyText(*view), QStringLiteral("No transcriptions yet"));
        historyTab(*view)->exportHistory();
        QVERIFY(!f.saveDialog);
        historyTab(*view)->confirmClearHistory();
        QVERIFY(f.appState.transcriptions().isEmpty());
    }

    void exportCopiesToTheChosenPlaceAndLeavesNoTemporaryFile()
    {
        SettingsFixture f;
        f.addRecord(QStringLiteral("exported"));
        auto view = f.view(SettingsTab::history);
        view->show();
        QTemporaryDir target;
        // A file already there is replaced (the dialog asked).
        const QString chosen = target.filePath(QStringLiteral("mine.json"));
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        view->currentTabView()->findChild<QPushButton *>(QStringLiteral("exportButton"))->click();
        // The fake dialog is open and waiting, with a suggested name of the form
        // Quillvane_History_*.json.
        QVERIFY(f.saveDialog && f.saveDialog->waiting());
        QVERIFY(f.saveDialog->suggestedNames.first().startsWith(QStringLiteral("Quillvane_History_")));
        QVERIFY(f.saveDialog->suggestedNames.first().endsWith(QStringLiteral(".json")));
        // The temporary export file exists while the dialog waits.
        QCOMPARE(exportFilesLeft().size(), 1);
        // Answering copies the export to the chosen path and removes the temporary file.
        f.saveDialog->answer(chosen);
        QFile written(chosen);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonArray records = QJsonDocument::fromJson(written.readAll()).array();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("exported"));
        QVERIFY(exportFilesLeft().isEmpty());
    }

    void cancelledOrEmptyExport()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::history);
        view->show();
        // An empty history still exports: an empty array.
        historyTab(*view)->exportHistory();
        QVERIFY(f.saveDialog->waiting());
        // nullopt stands for a cancelled dialog; the temporary file is removed all the same.
        f.saveDialog->answer(std::nullopt);
        QVERIFY(exportFilesLeft().isEmpty());

        QTemporaryDir target;
        historyTab(*view)->exportHistory();
        f.saveDialog->answer(target.filePath(QStringLiteral("empty.json")));
        QFile written(target.filePath(QStringLiteral("empty.json")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The written file parses as a JSON array.
        QVERIFY(QJsonDocument::fromJson(written.readAll()).isArray());
        QVERIFY(exportFilesLeft().isEmpty());
    }

    void leavingTheTabWithTheDialogOpenRemovesTheTemporaryFile()
    {
        SettingsFixture f;
        f.addRecord(QStringLiteral("pending"));
        auto view = f.view(SettingsTab::history);
        view->show();
        historyTab(*view)->exportHistory();
        QCOMPARE(exportFilesLeft().size(), 1);
        // Switching pages while the dialog waits removes the temporary file.
        view->selectSettingsTab(SettingsTab::general);
        QVERIFY(exportFilesLeft().isEmpty());
    }
};

QUILLVANE_TEST_MAIN(TestSettingsHistory)
#include "test_settings_history.moc"
