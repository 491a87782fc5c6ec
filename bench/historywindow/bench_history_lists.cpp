// Prints what the two history lists cost on a full history of long texts: opening the history
// window, and, with the settings window's History page shown, one finished dictation and one
// deletion. Then the same for a hand-made history far above the limit.
#include "TestSession.h"
#include "app/AppState.h"
#include "historywindow/HistorySearch.h"
#include "historywindow/HistoryView.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/history/HistoryStore.h"
#include "settings/SettingsView.h"
#include "settings/history/HistorySettingsTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

// A dictation-like text of `length` characters: words of a few letters, sentences, no repeats.
QString dictation(int length, QRandomGenerator &random)
{
    static const char *const words[] = {"the", "meeting", "report", "tomorrow", "send", "please", "about", "quarterly",
        "numbers", "look", "good", "and", "we", "should", "call", "Dana", "before", "Friday"};
    QString text;
    text.reserve(length + 16);
    while (text.size() < length) {
        text += QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
        text += random.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    text.truncate(length);
    return text;
}

TranscriptionRecord record(int length, QRandomGenerator &random)
{
    return TranscriptionRecord::make(
        dictation(length, random), Language::english, QDateTime::currentDateTimeUtc(), 1.5, QStringLiteral("Standard"));
}

// A store filled through its file, as a history of another size than the limit would be.
std::shared_ptr<HistoryStore> storeWith(int count, int length)
{
    QRandomGenerator random(7);
    QList<TranscriptionRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.append(record(length, random));
    QFile file(HistoryStore::historyFileURL());
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(*encodeRecords(records));
    file.close();
    return std::make_shared<HistoryStore>();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

long long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The median of `runs` timings of `step`, in milliseconds.
template<typename Step> double medianMilliseconds(int runs, Step step)
{
    QList<double> timings;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        timings.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(timings.begin(), timings.end());
    return timings.at(timings.size() / 2);
}

void measureWindowOpening(AppState &appState, int count, int length, int runs)
{
    appState.setHistoryStore(storeWith(count, length));
    const long long before = residentKilobytes();
    long long shown = before;
    const double opening = medianMilliseconds(runs, [&appState, &shown] {
        HistoryView view(appState);
        view.show();
        settle();
        shown = std::max(shown, residentKilobytes());
    });
    // Until every row is measured, in the batches between other events.
    QElapsedTimer timer;
    timer.start();
    {
        HistoryView view(appState);
        view.show();
        auto *list = view.findChild<QListView *>(QStringLiteral("historyList"));
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        while (count > 0 && !list->visualRect(last).isValid())
            QCoreApplication::processEvents();
    }
    std::printf("history window, %d records of %d characters: open %.1f ms (median of %d), every row measured "
                "%lld ms, %lld MB more memory while open\n",
        count, length, opening, runs, timer.elapsed(), (shown - before) / 1024);
    appState.setHistoryStore(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestHome home;
    QApplication application(argc, argv);
    TestHome::configureApplication();

    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState appState(taskbar, inputs);
    QRandomGenerator random(11);

    // Fonts, icons and styles load once per process: an opening before the figures.
    measureWindowOpening(appState, 10, 100, 1);
    for (int length : {2000, 5000, 20000})
        measureWindowOpening(appState, int(HistoryStore::maxRecords), length, 5);

    auto store = storeWith(int(HistoryStore::maxRecords), 5000);
    appState.setHistoryStore(store);
    constexpr int runs = 9;
    const auto addOne = [&] {
        store->addRecord(record(5000, random));
        settle();
    };
    const auto deleteOne = [&] {
        HistorySearch::deleteRecordsWithIds(*store, {store->records().at(3).id});
        settle();
    };
    const double addedAlone = medianMilliseconds(runs, addOne);
    const double deletedAlone = medianMilliseconds(runs, deleteOne);

    SettingsView settings(appState, SettingsPlatform::desktop(), SettingsTab::history);
    settings.show();
    settle();
    auto *page = qobject_cast<HistorySettingsTab *>(settings.currentTabView());
    const double addedShown = medianMilliseconds(runs, addOne);
    const double deletedShown = medianMilliseconds(runs, [&] {
        page->deleteHistoryRows({3});
        settle();
    });
    std::printf("one dictation added (file save included): %.1f ms with no list shown, %.1f ms with the History "
                "page shown\n",
        addedAlone, addedShown);
    std::printf("one row deleted (file save included): %.1f ms with no list shown, %.1f ms on the History page\n",
        deletedAlone, deletedShown);
    settings.close();
    appState.setHistoryStore(nullptr);
    store.reset();

    // "--limit-only" leaves out the long hand-made history.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--limit-only")))
        measureWindowOpening(appState, 100000, 200, 1);
    return 0;
}
