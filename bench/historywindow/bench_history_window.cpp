// Prints how long the history window takes to open on a full history, to follow one more
// record, and to narrow the list by a search.
#include "TestSession.h"
#include "app/AppState.h"
#include "historywindow/HistoryView.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/history/HistoryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char *argv[])
{
    TestHome home;
    QApplication application(argc, argv);
    TestHome::configureApplication();

    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState appState(taskbar, inputs);
    auto store = std::make_shared<HistoryStore>();
    // Fills the store up to maxRecords through addRecord, so the window opens on a history that is
    // already at the limit.
    for (int i = 0; i < HistoryStore::maxRecords; ++i) {
        store->addRecord(TranscriptionRecord::make(
            QStringLiteral("Dictation number %1 with a sentence of ordinary length to wrap once.").arg(i),
            Language::english, QDateTime::currentDateTimeUtc(), 1.5, QStringLiteral("Standard")));
    }
    appState.setHistoryStore(store);

    // Covers construction, show and only one pass of the event loop, so layout or painting
    // deferred beyond that pass is not in the figure.
    QElapsedTimer timer;
    timer.start();
    HistoryView view(appState);
    view.show();
    QCoreApplication::processEvents();
    std::printf("open with %lld records: %lld ms\n", static_cast<long long>(HistoryStore::maxRecords),
        static_cast<long long>(timer.restart()));

    // restart() returns the time since the last restart and starts a new interval, so the printf
    // above is left out and each later print reports only the step just before it.
    timer.restart();
    (void)encodeRecords(store->records());
    std::printf("encoding the full history once: %lld ms\n", static_cast<long long>(timer.restart()));
    store->addRecord(TranscriptionRecord::make(QStringLiteral("one more"), Language::english,
        QDateTime::currentDateTimeUtc(), 1.5, QStringLiteral("Standard")));
    std::printf("one record added (store save included): %lld ms\n", static_cast<long long>(timer.restart()));
    // The new row's layout and paint run when events are processed, so they are timed apart from
    // the add itself.
    QCoreApplication::processEvents();
    std::printf("then the list lays out and paints: %lld ms\n", static_cast<long long>(timer.restart()));

    view.findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral("number 4"));
    // One event pass lets the filtering triggered by the new search text run before the time is
    // read.
    QCoreApplication::processEvents();
    std::printf("search narrowing: %lld ms\n", static_cast<long long>(timer.restart()));
    return 0;
}
