/*
 * Tests HistoryStore against its real file in the application data folder. Before each test, init
 * empties that folder and the private temporary folder, so every store starts with no history.
 * Tests seed the folder with writeFile and encodeRecords, build a store, act on it, and then check
 * the file bytes, a reloaded store, log lines caught by LogLines, recordsChanged and saveFailed
 * signals, or file modes. The crash tests run the separate history writer with a preloaded library
 * that kills it mid-save, then load the result in this process. initTestCase fixes the time zone
 * so export names are predictable.
 */
#include "SmallFileSystem.h"
#include "TestMain.h"

#include "platform/clock/ManualClock.h"
#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"
#include "services/history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

namespace {

// Collects the log lines written while it lives.
class LogLines
{
public:
    // Every line the capture callback receives is appended to lines. The lambda captures this, so
    // a LogLines must stay where it was built while it captures.
    LogLines()
        : m_capture([this](const QString &line) { lines << line; })
    { }
    // Keeps the order the lines were logged in. Tests count the lines with a given prefix, such as
    // "[HistoryStore] Load failed: ", to check a failure is logged exactly once.
    QStringList starting(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
    QStringList lines;

private:
    Logger::Capture m_capture;
};

QString historyFile()
{
    // Worked out on every call rather than kept, so it follows XDG_DATA_HOME when the full-disk
    // test points it at the small file system.
    return Paths::applicationDataFolder() + QStringLiteral("/history.json");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Creates the parent folders first, so seeding works right after init has removed the data
    // folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed check here marks the test failed but returns only from this helper, and the calling
    // test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// A record made at a time with a fractional second, which the file does not keep.
TranscriptionRecord record(const QString &text, double duration = 1.25)
{
    // 480 ms past the second; a reload gives back 14:25:01 exactly, which
    // fileIsCompactInRecordOrderAndReadsBack relies on.
    const QDateTime at(QDate(2025, 3, 7), QTime(14, 25, 1, 480), Qt::UTC);
    // Every record is German with model "Standard"; the unknown-language row swaps "german" in the
    // encoded bytes.
    return TranscriptionRecord::make(text, Language::german, at, duration, QStringLiteral("Standard"));
}

QStringList texts(const QList<TranscriptionRecord> &records)
{
    // Keeps the order of records, so comparisons also check the newest-first order.
    QStringList result;
    for (const TranscriptionRecord &r : records)
        result << r.text;
    return result;
}

// "r0" newest … "r<count-1>" oldest.
QList<TranscriptionRecord> numberedRecords(int count)
{
    QList<TranscriptionRecord> records;
    // Encoded in list order, r0 comes first in the file and so loads as the newest record.
    for (int i = 0; i < count; ++i)
        records << record(QStringLiteral("r%1").arg(i));
    return records;
}

QStringList unreadableCopies()
{
    // Dirs and System are included so an entry that is not a regular file, such as a FIFO kept
    // aside, is counted too.
    return QDir(Paths::applicationDataFolder())
        .entryList({QStringLiteral("history.json.unreadable-*")},
            QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed local time zone two hours east of UTC, so the export name shows local time.
        qputenv("TZ", "XST-2");
        // tzset makes the C library read the new TZ now, before any local time is computed.
        tzset();
    }

    void init()
    {
        // Runs before every test, so no test sees records, copies kept aside or permissions left
        // by another.
        QDir(Paths::applicationDataFolder()).removeRecursively();
        // The private temporary folder is the temp path plus "quillvane-" and the user id, as
        // exports expect it.
        const QString privateTemp = QDir::tempPath() + QStringLiteral("/quillvane-%1").arg(::getuid());
        QDir(privateTemp).removeRecursively();
        // failedExportIsLoggedAndReturnsNothing leaves a plain file under that name, which
        // removeRecursively does not remove.
        QFile::remove(privateTemp);
    }

    void startsEmptyWithoutAFile()
    {
        LogLines log;
        HistoryStore store;
        QVERIFY(store.records().isEmpty());
        // Constructing the store creates the data folder, yet no save happens until there is
        // something to save.
        QVERIFY(QFileInfo(Paths::applicationDataFolder()).isDir());
        QVERIFY(!QFile::exists(historyFile()));
        QVERIFY(log.lines.isEmpty());
    }

    void fileIsCompactInRecordOrderAndReadsBack()
    {
        HistoryStore store;
        const TranscriptionRecord a = record(QStringLiteral("first \"quoted\"\nline"));
        const TranscriptionRecord b = record(QStringLiteral("second"));
        store.addRecord(a);
        store.addRecord(b);
        // records() lists the newest first: b, added last, comes before a.
        QCOMPARE(texts(store.records()), (QStringList {b.text, a.text}));

        const QByteArray file = readFile(historyFile());
        // JSON escapes the quote and newline as \" and \n, so the raw string doubles the
        // backslashes for the regular expression. The id is matched as 36 uppercase hex digits and
        // dashes, and createdAt has whole seconds only.
        const QRegularExpression shape(QStringLiteral(
            R"(^\[\{"id":"[0-9A-F-]{36}","text":"second","language":"german","createdAt":"2025-03-07T14:25:01Z",)"
            R"("durationSeconds":1.25,"modelUsed":"Standard"\},\{"id":"%1","text":"first \\"quoted\\"\\nline",)")
                                           .arg(uuidString(a.id)));
        QVERIFY2(shape.match(QString::fromUtf8(file)).hasMatch(), file.constData());
        // The file is compact: no newline anywhere, since the newline inside a text is escaped.
        QVERIFY(!file.contains('\n'));

        HistoryStore reloaded;
        QCOMPARE(reloaded.records().size(), 2);
        QCOMPARE(reloaded.records().at(0).id, b.id);
        QCOMPARE(reloaded.records().at(1).text, a.text);
        // The fractional second is gone, so the read-back record is not the saved one.
        QCOMPARE(reloaded.records().at(1).createdAt, QDateTime(QDate(2025, 3, 7), QTime(14, 25, 1), Qt::UTC));
        // Same id and text, but createdAt lost 480 ms, so the records compare unequal.
        QVERIFY(!(reloaded.records().at(1) == a));
        // Encoding the reloaded records gives the same bytes, so once seconds are whole the format
        // round-trips exactly.
        QCOMPARE(readFile(historyFile()), *encodeRecords(reloaded.records()));
    }

    void additionKeepsAtMostFiveHundred_data()
    {
        // Records in the seeded file, and the expected number of recordsChanged signals for one
        // addition.
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("notifications");
        // 499 plus 1 makes exactly 500, nothing to trim, so one signal.
        QTest::newRow("499 loaded") << 499 << 1;
        // 500 plus 1 makes 501, trimmed back to 500; the test expects a second signal for the
        // trimming.
        QTest::newRow("exactly 500") << 500 << 2;
        // Loading keeps all 600; the next addition trims 601 down to 500.
        QTest::newRow("600 loaded whole") << 600 << 2;
    }

    void additionKeepsAtMostFiveHundred()
    {
        QFETCH(int, loaded);
        QFETCH(int, notifications);
        writeFile(historyFile(), *encodeRecords(numberedRecords(loaded)));
        HistoryStore store;
        QCOMPARE(store.records().size(), loaded);

        QSignalSpy changed(&store, &HistoryStore::recordsChanged);
        store.addRecord(record(QStringLiteral("new")));
        QCOMPARE(changed.count(), notifications);
        // The new record plus r0 to r498 make 500; r499 and older are dropped.
        QCOMPARE(store.records().size(), 500);
        QCOMPARE(store.records().first().text, QStringLiteral("new"));
        QCOMPARE(store.records().at(1).text, QStringLiteral("r0"));
        QCOMPARE(store.records().last().text, QStringLiteral("r498"));
        // A fresh store reads back the trimmed list, so the trimming was saved.
        QCOMPARE(HistoryStore().records().size(), 500);
    }

    void deleteRemovesTheRecordsAtValidOffsets()
    {
        writeFile(historyFile(), *encodeRecords(numberedRecords(5)));
        HistoryStore store;
        QSignalSpy changed(&store, &HistoryStore::recordsChanged);
        // Offsets 0 and 3 exist among r0 to r4; 7 and -1 are out of range and skipped. One call
        // gives one signal: r0 and r3 go, leaving r1, r2, r4.
        store.deleteRecords({0, 3, 7, -1});
        QCOMPARE(changed.count(), 1);
        const QStringList expected {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r4")};
        QCOMPARE(texts(store.records()), expected);
        QCOMPARE(texts(HistoryStore().records()), expected);
    }

    void clearAllNotifiesAndWritesAnEmptyArray()
    {
        HistoryStore store;
        QSignalSpy changed(&store, &HistoryStore::recordsChanged);
        // Clearing an already empty store still signals and writes the file.
        store.clearAll();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(readFile(historyFile()), QByteArray("[]"));

        store.addRecord(record(QStringLiteral("one")));
        store.clearAll();
        QVERIFY(store.records().isEmpty());
        QCOMPARE(readFile(historyFile()), QByteArray("[]"));
    }

    void unreadableFileIsKeptAsideAndTheStoreStartsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Every "german" in the encoded bytes becomes a language the decoder does not know, while
        // the JSON stays valid.
        QByteArray unknownLanguage = *encodeRecords(numberedRecords(3));
        unknownLanguage.replace("\"german\"", "\"klingon\"");
        const QByteArray whole = *encodeRecords(numberedRecords(3));
        // Each row fails at a different stage: bytes that are not JSON, an unknown language value,
        // an object instead of an array, and an array cut in half.
        QTest::newRow("not JSON") << QByteArray("\x01\x02 not json {");
        QTest::newRow("unknown language") << unknownLanguage;
        QTest::newRow("object, not array") << QByteArray(R"({"id":"x"})");
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
    }

    void unreadableFileIsKeptAsideAndTheStoreStartsEmpty()
    {
        QFETCH(QByteArray, content);
        writeFile(historyFile(), content);
        LogLines log;
        HistoryStore store;
        QVERIFY(store.records().isEmpty());
        // Exactly one load failure is logged, whatever the cause.
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Load failed: ")).size(), 1);

        const QStringList copies = unreadableCopies();
        QCOMPARE(copies.size(), 1);
        const QString copy = Paths::applicationDataFolder() + QLatin1Char('/') + copies.first();
        // The copy kept aside holds the original bytes unchanged.
        QCOMPARE(readFile(copy), content);

        store.addRecord(record(QStringLiteral("after")));
        QCOMPARE(texts(HistoryStore().records()), QStringList {QStringLiteral("after")});
        // Saving the new history does not touch the copy kept aside.
        QCOMPARE(readFile(copy), content);
    }

    // The history is private: the file is the owner's alone, in a folder only the owner can enter,
    // and a file or folder left open by an earlier version is closed by the next save.
    void historyFileIsPrivate_data()
    {
        QTest::addColumn<bool>("existingOpenFile");
        QTest::newRow("new file") << false;
        QTest::newRow("existing world-readable file") << true;
    }
    void historyFileIsPrivate()
    {
        QFETCH(bool, existingOpenFile);
        // Returns the permission bits including setuid, setgid and sticky (07777), or -1 when stat
        // fails.
        const auto mode = [](const QString &path) {
            struct stat info = {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        // Opens up the file (0644) and the folder (0755) before the store is built, as a file left
        // open would be.
        if (existingOpenFile) {
            writeFile(historyFile(), *encodeRecords(numberedRecords(2)));
            QVERIFY(::chmod(QFile::encodeName(historyFile()).constData(), 0644) == 0);
            QVERIFY(::chmod(QFile::encodeName(Paths::applicationDataFolder()).constData(), 0755) == 0);
        }
        HistoryStore store;
        // The folder is 0700 as soon as the store exists; the file's 0600 is checked only after a
        // save.
        QCOMPARE(mode(Paths::applicationDataFolder()), 0700);
        store.addRecord(record(QStringLiteral("private")));
        QCOMPARE(mode(historyFile()), 0600);
        QCOMPARE(mode(Paths::applicationDataFolder()), 0700);
        // Two seeded records plus the new one when a file existed, else just the new one.
        QCOMPARE(HistoryStore().records().size(), existingOpenFile ? 3 : 1);
    }

    // Something other than a regular file under the history's name (a FIFO would block the
    // read forever) is not read: it is logged, kept aside, and the store starts empty at once.
    void historyNameTakenByAFifoIsNotRead()
    {
        QDir().mkpath(Paths::applicationDataFolder());
        const QByteArray fifo = QFile::encodeName(historyFile());
        // Opening a FIFO for reading blocks until a writer appears, so a plain read would hang
        // forever.
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        LogLines log;
        // Loading runs on another thread so this thread can give up after 10 s instead of hanging
        // with it.
        auto loading = std::async(std::launch::async, [] { return HistoryStore().records().size(); });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Release the blocked reader before failing, so the test ends.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            // The future from std::async blocks in its destructor until the task ends, so the
            // reader must be released before failing.
            loading.wait();
            QFAIL("Loading the history blocked on a FIFO");
        }
        QCOMPARE(loading.get(), 0);
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Load failed: ")).size(), 1);
        QCOMPARE(unreadableCopies().size(), 1);

        HistoryStore store;
        store.addRecord(record(QStringLiteral("after")));
        // With the FIFO kept aside the name is free, and the save makes a regular file there.
        QVERIFY(QFileInfo(historyFile()).isFile());
        QCOMPARE(texts(HistoryStore().records()), QStringList {QStringLiteral("after")});
    }

    // history.json as a link whose target is not there yet (a file not yet created, a drive
    // not yet mounted) is an empty history, not an unreadable one: the link stays, and the
    // first save that can reach the target creates it through the link.
    void danglingHistoryLinkIsAnEmptyHistory_data()
    {
        QTest::addColumn<QString>("target"); // below a folder outside the data folder
        QTest::addColumn<bool>("relative"); // the link names its target relative to its folder
        QTest::addColumn<bool>("folderMissing"); // the target's folder is not there yet
        QTest::newRow("file not yet created") << QStringLiteral("history.json") << false << false;
        QTest::newRow("relative link, file not yet created") << QStringLiteral("history.json") << true << false;
        QTest::newRow("drive not yet mounted") << QStringLiteral("drive/Quillvane/history.json") << false << true;
    }

    void danglingHistoryLinkIsAnEmptyHistory()
    {
        QFETCH(QString, target);
        QFETCH(bool, relative);
        QFETCH(bool, folderMissing);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        // The target lives outside the data folder; in the third row its folder does not exist
        // yet.
        const QString targetPath = elsewhere.filePath(target);
        QDir().mkpath(Paths::applicationDataFolder());
        QVERIFY(QFile::link(
            relative ? QDir(Paths::applicationDataFolder()).relativeFilePath(targetPath) : targetPath, historyFile()));
        const auto isLink = [] { return QFileInfo(historyFile()).isSymLink(); };

        LogLines log;
        HistoryStore store;
        QVERIFY(store.records().isEmpty());
        // A dangling link is neither logged as a load failure nor kept aside as an unreadable
        // file.
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Load failed: ")), QStringList());
        QCOMPARE(unreadableCopies(), QStringList());
        QVERIFY(isLink());

        if (folderMissing) {
            // Not mounted yet: the save fails, and the link is not replaced by a plain file.
            QSignalSpy failed(&store, &HistoryStore::saveFailed);
            store.addRecord(record(QStringLiteral("before the drive")));
            QCOMPARE(failed.count(), 1);
            QVERIFY(isLink());
            QVERIFY(QDir().mkpath(QFileInfo(targetPath).path())); // the drive is mounted
        }
        // With the target's folder in place, the save writes through the link: the link stays, and
        // the target becomes a regular file.
        store.addRecord(record(QStringLiteral("first")));
        QVERIFY(isLink());
        QVERIFY(QFileInfo(targetPath).isFile());
        // A fresh store reads the same history back through the link.
        QCOMPARE(texts(HistoryStore().records()), texts(store.records()));
        QCOMPARE(unreadableCopies(), QStringList());
    }

    void secondUnreadableFileGetsItsOwnName()
    {
        ManualClock clock;
        // Both stores keep aside an unreadable file while the same ManualClock is in scope; both
        // copies must remain.
        ScopedClock scoped(clock);
        LogLines log;
        writeFile(historyFile(), "broken one");
        HistoryStore first;
        writeFile(historyFile(), "broken two");
        HistoryStore second;
        QCOMPARE(unreadableCopies().size(), 2);
    }

    void failedSaveKeepsTheListInMemory()
    {
        HistoryStore store;
        // A folder under the file's name makes the save fail.
        QDir().mkpath(historyFile()); // a folder where the file should go
        LogLines log;
        store.addRecord(record(QStringLiteral("kept")));
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Save failed: ")).size(), 1);
        // After the failed save, the record is still in memory.
        QCOMPARE(texts(store.records()), QStringList {QStringLiteral("kept")});
    }

    // A save onto a full disk leaves the file as it was, whether the history fits into the
    // write buffer of Qt's save file (16 KB) or not, and reports the failure.
    void saveOnAFullDiskKeepsTheFileAndReportsTheFailure_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<qint64>("freeBytes");
        // At about 140 encoded bytes a record, 40 records (around 6 KB) fit in the 16 KB buffer,
        // and 200 (around 28 KB) do not.
        QTest::newRow("small history, nothing free") << 40 << qint64(0);
        QTest::newRow("small history, 4 KB free") << 40 << qint64(4096);
        QTest::newRow("large history, nothing free") << 200 << qint64(0);
        QTest::newRow("large history, 4 KB free") << 200 << qint64(4096);
    }

    void saveOnAFullDiskKeepsTheFileAndReportsTheFailure()
    {
        QFETCH(int, records);
        QFETCH(qint64, freeBytes);
        SmallFileSystem disk;
        // A file system of 256 KB, enough for the seeded history and small enough to fill.
        QUILLVANE_MOUNT_SMALL_FILE_SYSTEM(disk, 256 * 1024);
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
        // The guard puts XDG_DATA_HOME back even when a check fails and returns early.
        const auto restore = qScopeGuard([dataHome] { qputenv("XDG_DATA_HOME", dataHome); });

        HistoryStore store;
        for (const TranscriptionRecord &r : numberedRecords(records))
            store.addRecord(r);
        const QByteArray before = readFile(historyFile());
        QCOMPARE(QJsonDocument::fromJson(before).array().size(), records);
        QVERIFY(disk.fill());
        // After filling, exactly freeBytes are given back, 0 or 4096.
        QVERIFY(disk.release(freeBytes));

        LogLines log;
        QSignalSpy failures(&store, &HistoryStore::saveFailed);
        store.addRecord(record(QStringLiteral("one more")));
        // The file still holds the bytes of the last good save, not a partial one.
        QCOMPARE(readFile(historyFile()), before);
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Save failed: ")).size(), 1);
        QVERIFY2(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("No space left on device")),
            qPrintable(log.lines.join(QLatin1Char('\n'))));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().contains(QStringLiteral("No space left on device")));
        // No temporary file is left to take the space the next save needs.
        QCOMPARE(QDir(Paths::applicationDataFolder()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("history.json")});
        // The failed record stays in memory and goes out with the next save.
        QCOMPARE(store.records().size(), records + 1);

        // Once there is room again, the next save writes everything.
        QVERIFY(disk.release(64 * 1024));
        store.addRecord(record(QStringLiteral("after")));
        QCOMPARE(QJsonDocument::fromJson(readFile(historyFile())).array().size(), records + 2);
    }

    void nonFiniteDurationIsStoredAsZero_data()
    {
        QTest::addColumn<double>("duration");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteDurationIsStoredAsZero()
    {
        QFETCH(double, duration);
        HistoryStore store;
        store.addRecord(record(QStringLiteral("before")));
        LogLines log;
        store.addRecord(record(QStringLiteral("odd"), duration));
        // A NaN, +inf or -inf duration is kept as 0.0 in memory.
        QCOMPARE(store.records().first().durationSeconds, 0.0);
        // Exactly one line is logged for the odd duration, and it is not a save failure, so the
        // file stays valid JSON.
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.starting(QStringLiteral("[HistoryStore] Save failed")).isEmpty());

        HistoryStore reloaded;
        QCOMPARE(texts(reloaded.records()), (QStringList {QStringLiteral("odd"), QStringLiteral("before")}));
        // The zero written in place of the odd value loads without a failure.
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Load failed")).size(), 0);
    }

    void exportIsPrettySortedPrivateAndNamedByLocalTime()
    {
        // Clock at 14:25:01 UTC; with TZ at two hours east, the name reads 2025-03-07_162501.
        ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 25, 1), Qt::UTC));
        ScopedClock scoped(clock);
        HistoryStore store;
        store.addRecord(record(QStringLiteral("older")));
        store.addRecord(record(QStringLiteral("newer")));

        const auto path = store.exportJSON();
        QVERIFY(path);
        QCOMPARE(*path, *Paths::privateTemporaryFolder() + QStringLiteral("/Quillvane_History_2025-03-07_162501.json"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(*path).constData(), &info), 0);
        // Only owner read and write; the mask leaves out the file type bits.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        const QString text = QString::fromUtf8(readFile(*path));
        // Four-space pretty printing, with createdAt as the first key of each object.
        QVERIFY(text.contains(QStringLiteral("\n    {\n        \"createdAt\": \"2025-03-07T14:25:01Z\",\n")));
        const QStringList keys {QStringLiteral("\"createdAt\""), QStringLiteral("\"durationSeconds\""),
            QStringLiteral("\"id\""), QStringLiteral("\"language\""), QStringLiteral("\"modelUsed\""),
            QStringLiteral("\"text\"")};
        qsizetype previous = -1;
        // The first occurrence of each key must come after the one before, so the keys appear in
        // alphabetical order.
        for (const QString &key : keys) {
            const qsizetype at = text.indexOf(key);
            QVERIFY2(at > previous, qPrintable(key));
            previous = at;
        }
        const auto decoded = decodeRecords(text.toUtf8());
        QVERIFY(decoded);
        // The export keeps the newest-first order of the store.
        QCOMPARE(texts(*decoded), (QStringList {QStringLiteral("newer"), QStringLiteral("older")}));
        QCOMPARE(decoded->first().id, store.records().first().id);

        // Within the same second the name repeats and the newer export replaces the older.
        store.deleteRecords({0});
        QCOMPARE(store.exportJSON(), path);
        // The second export overwrote the first, and only "older" is left in it.
        QCOMPARE(texts(*decodeRecords(readFile(*path))), QStringList {QStringLiteral("older")});
    }

    void exportOfAnEmptyHistoryIsAnEmptyArray()
    {
        HistoryStore store;
        const auto path = store.exportJSON();
        QVERIFY(path);
        const auto decoded = decodeRecords(readFile(*path));
        QVERIFY(decoded);
        QVERIFY(decoded->isEmpty());
    }

    void failedExportIsLoggedAndReturnsNothing()
    {
        ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 25, 1), Qt::UTC));
        ScopedClock scoped(clock);
        HistoryStore store;
        store.addRecord(record(QStringLiteral("one")));
        LogLines log;

        // The export's name is taken by a folder.
        QDir().mkpath(*Paths::privateTemporaryFolder() + QStringLiteral("/Quillvane_History_2025-03-07_162501.json"));
        QVERIFY(!store.exportJSON());

        // The private temporary folder cannot be made.
        const QString privateTemp = *Paths::privateTemporaryFolder();
        QDir(privateTemp).removeRecursively();
        // A plain file where the private temporary folder should be, so the folder cannot be made.
        writeFile(privateTemp, "in the way");
        QVERIFY(!store.exportJSON());

        // Each failed export logs one line, and nothing else is logged.
        QCOMPARE(log.starting(QStringLiteral("[HistoryStore] Export failed: ")).size(), 2);
        QCOMPARE(log.lines.size(), 2);
    }

    void saveKilledMidWriteNeverTruncatesTheFile_data()
    {
        QTest::addColumn<int>("crashAtWrite");
        QTest::newRow("first save") << 1;
        // Saves before the N-th complete; the N-th is cut after half its bytes and the writer is
        // killed.
        QTest::newRow("second save") << 2;
        QTest::newRow("fourth save") << 4;
    }

    void saveKilledMidWriteNeverTruncatesTheFile()
    {
        QFETCH(int, crashAtWrite);
        // A full history of long texts, so that every save is one large write.
        QList<TranscriptionRecord> seed;
        for (int i = 0; i < 500; ++i)
            seed << record(QStringLiteral("seed ") + QString(4000, QLatin1Char('y')));
        // The writer starts from a full history, so each of its saves rewrites the whole file.
        writeFile(historyFile(), *encodeRecords(seed));
        const QByteArray before = readFile(historyFile());

        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CRASH_DURING_WRITE));
        environment.insert(QStringLiteral("QUILLVANE_CRASH_AT_WRITE"), QString::number(crashAtWrite));
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(HISTORY_WRITER));
        // The writer loops until it is killed, so a clean exit would fail the exit status check
        // below.
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        const QList<QByteArray> saved = writer.readAllStandardOutput().trimmed().split('\n');
        // "saved 3" gives 3. With nothing printed, as when the first save is killed, the output
        // splits into one empty line, giving -1.
        const qint64 lastSaved = saved.last().startsWith("saved ") ? saved.last().mid(6).toLongLong() : -1;
        // Write N is save N-1 (saves count from 0), so the last complete save is N-2: crashAtWrite
        // 4 gives "saved 2".
        QCOMPARE(lastSaved, qint64(crashAtWrite - 2));

        // The file holds what the last complete save wrote.
        LogLines log;
        HistoryStore store;
        QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(QLatin1Char('\n'))));
        QCOMPARE(store.records().size(), HistoryStore::maxRecords);
        if (lastSaved < 0)
            QCOMPARE(readFile(historyFile()), before);
        else
            QCOMPARE(store.records().first().text.section(QLatin1Char(' '), 0, 0), QString::number(lastSaved));
        QCOMPARE(
            QDir(Paths::applicationDataFolder()).entryList(QDir::Files), QStringList {QStringLiteral("history.json")});
    }

    // A save killed once its new file is on the disk, before that file replaces the history
    // file, leaves it under its temporary name beside the history file (beside the file that
    // history.json links to, when it is a link). The next launch removes it, and nothing else of
    // that folder: not a copy the user made, nor an unreadable history kept aside.
    void aSaveKilledBeforeItsRenameLeavesNothingAtTheNextLaunch_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("history file") << false;
        QTest::newRow("history file linked into another folder") << true;
    }

    void aSaveKilledBeforeItsRenameLeavesNothingAtTheNextLaunch()
    {
        QFETCH(bool, linked);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        // In the linked case the files that matter are beside the link's target, not in the data
        // folder.
        const QString folder = linked ? elsewhere.path() : Paths::applicationDataFolder();
        QVERIFY(QDir().mkpath(Paths::applicationDataFolder()));
        if (linked)
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("history.json")), historyFile()));
        const QStringList usersFiles {QStringLiteral("history.json.bak"), QStringLiteral("history.json.1"),
            QStringLiteral("history.json.unreadable-20250307-142501"), QStringLiteral("notes.txt")};
        for (const QString &name : usersFiles)
            writeFile(folder + QLatin1Char('/') + name, "the user's");

        // The first save replaces the history file; the second is killed before it can.
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_RENAME));
        environment.insert(QStringLiteral("QUILLVANE_KILL_BEFORE_RENAME_TO"), QStringLiteral("/history.json"));
        // The second rename onto a name ending in /history.json kills the writer, after the first
        // save completed.
        environment.insert(QStringLiteral("QUILLVANE_KILL_BEFORE_RENAME_AT"), QStringLiteral("2"));
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(HISTORY_WRITER));
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        // Only save 0 completed before the kill.
        QCOMPARE(writer.readAllStandardOutput().trimmed().split('\n').last(), QByteArray("saved 0"));
        QStringList expected = usersFiles;
        expected.append(QStringLiteral("history.json"));
        expected.sort();
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // One entry more than expected: the killed save's temporary file, left under a name of its
        // own.
        QVERIFY2(left.size() == expected.size() + 1, qPrintable(left.join(QLatin1Char(' '))));

        LogLines log;
        HistoryStore store;
        // The record from save 0 loads; the temporary file holds save 1 and is not read.
        QCOMPARE(store.records().size(), 1);
        // After the launch the folder matches expected exactly: the temporary file is gone, and
        // nothing else is.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        for (const QString &name : usersFiles)
            QCOMPARE(readFile(folder + QLatin1Char('/') + name), QByteArray("the user's"));
        QVERIFY(QFileInfo(historyFile()).isSymLink() == linked);
    }
};

QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestHistoryStore)
#include "test_history_store.moc"
