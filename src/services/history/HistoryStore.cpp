#include "HistoryStore.h"

#include "platform/clock/Clock.h"
#include "platform/files/DurableFile.h"
#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString fileName = QStringLiteral("history.json");

void logLoadFailed(const QString &reason)
{
    Logger::log(QStringLiteral("[HistoryStore] Load failed: ") + reason);
}

void logExportFailed(const QString &reason)
{
    Logger::log(QStringLiteral("[HistoryStore] Export failed: ") + reason);
}

// Both files carry dates to the whole second.
QList<TranscriptionRecord> withWholeSeconds(QList<TranscriptionRecord> records)
{
    for (TranscriptionRecord &record : records) {
        const qint64 ms = record.createdAt.toMSecsSinceEpoch();
        const qint64 wholeSeconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
        record.createdAt = QDateTime::fromSecsSinceEpoch(wholeSeconds, Qt::UTC);
    }
    return records;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The whole content of the regular file at `path`. Anything else under that name (a FIFO, a
// device, a folder) is refused without reading it: opening a FIFO for reading would wait for a
// writer that never comes.
Result<QByteArray> readRegularFile(const QString &path)
{
    using R = Result<QByteArray>;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return R::failure(QString::fromLocal8Bit(std::strerror(error)), error);
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return R::failure(QStringLiteral("%1 is not a regular file").arg(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return R::failure(file.errorString());
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return R::failure(file.errorString());
    return data;
}

} // namespace

HistoryStore::HistoryStore(QObject *parent)
    : QObject(parent)
{
    removeUnfinishedSaves();
    loadHistory();
}

void HistoryStore::removeUnfinishedSaves()
{
    // A save writes the whole history to a file beside the history file, which replaces it once
    // it is on the disk. A process that ended in between left that file; the history file holds
    // what the last finished save wrote.
    for (const DurableFile::Leftover &leftover : DurableFile::leftoversOf(historyFileURL())) {
        if (::unlink(QFile::encodeName(leftover.path).constData()) == 0 || errno == ENOENT) {
            Logger::log(QStringLiteral("[HistoryStore] %1 is left from a save that did not finish; it goes")
                            .arg(leftover.path));
            continue;
        }
        const int error = errno;
        Logger::log(QStringLiteral("[HistoryStore] %1 is left from a save that did not finish and could not be "
                                   "removed: %2")
                        .arg(leftover.path, QString::fromLocal8Bit(std::strerror(error))));
    }
}

HistoryStore::~HistoryStore() = default;

const QList<TranscriptionRecord> &HistoryStore::records() const
{
    return m_records;
}

void HistoryStore::setRecords(QList<TranscriptionRecord> value)
{
    const bool differs = !(m_records == value);
    m_records = std::move(value);
    if (differs)
        Q_EMIT recordsChanged();
}

QString HistoryStore::historyFileURL()
{
    const QString folder = Paths::applicationDataFolder();
    // The dictated texts are the user's alone. A failure shows up in the read or write that
    // follows.
    Paths::makeOwnerOnlyFolder(folder);
    return folder + QLatin1Char('/') + fileName;
}

QString HistoryStore::exportTimestamp()
{
    // Digits of the C locale whatever the user's language, so the name is always plain ASCII.
    return QLocale::c().toString(Clock::current().now().toLocalTime(), QStringLiteral("yyyy-MM-dd_HHmmss"));
}

void HistoryStore::loadHistory()
{
    const QString path = historyFileURL();
    if (!entryExists(path))
        return;
    QString failure;
    const auto data = readRegularFile(path);
    if (!data && data.systemError() == ENOENT) {
        // A link whose target is not there yet (a drive not yet mounted, a file not yet
        // created): no history so far. The link stays, and the first save creates the file
        // through it.
        Logger::log(QStringLiteral("[HistoryStore] history.json links to %1, which does not exist yet: the "
                                   "history starts empty")
                        .arg(QFileInfo(path).symLinkTarget()));
        return;
    }
    if (!data) {
        failure = data.error();
    } else {
        auto decoded = decodeRecords(*data);
        if (decoded) {
            setRecords(std::move(decoded).value());
            return;
        }
        failure = decoded.error();
    }
    logLoadFailed(failure);
    setRecords({});
    // One bad record must not cost the user the whole history: the file goes out of the way of
    // the next save instead of being overwritten by it.
    m_unreadableFileInTheWay = true;
    moveUnreadableFileAside();
}

bool HistoryStore::moveUnreadableFileAside()
{
    const QString path = historyFileURL();
    if (!entryExists(path)) {
        m_unreadableFileInTheWay = false;
        return true;
    }
    const QString stamp
        = QLocale::c().toString(Clock::current().now().toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    for (int n = 2; entryExists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return false;
    Logger::log(QStringLiteral("[HistoryStore] Unreadable history file kept as ") + target);
    m_unreadableFileInTheWay = false;
    return true;
}

void HistoryStore::saveHistory()
{
    if (const Status written = writeHistoryFile(); !written) {
        Logger::log(QStringLiteral("[HistoryStore] Save failed: ") + written.error());
        Q_EMIT saveFailed(written.error());
        return;
    }
    Q_EMIT saved();
}

Status HistoryStore::writeHistoryFile()
{
    const auto data = encodeRecords(withWholeSeconds(m_records));
    if (!data)
        return Status::failure(data.error());
    const QString path = historyFileURL();
    if (m_unreadableFileInTheWay && !moveUnreadableFileAside())
        return Status::failure(QStringLiteral("The unreadable history file at %1 could not be moved aside").arg(path));
    // The replacement takes the mode of the file it replaces: an older file readable by others
    // is made private first.
    if (QFileInfo(path).isFile())
        Paths::makeOwnerOnly(path);
    // Written in full to a temporary file that replaces the old one only once it is on the
    // disk, so a full disk or a crash mid-write leaves the previous history intact.
    return DurableFile::write(path, *data, 0600);
}

void HistoryStore::addRecord(TranscriptionRecord record)
{
    if (!std::isfinite(record.durationSeconds)) {
        // JSON has no value for it, and one such record would make the whole file unwritable.
        Logger::log(QStringLiteral("[HistoryStore] Duration %1 is not a finite number; stored as 0")
                        .arg(record.durationSeconds));
        record.durationSeconds = 0;
    }
    m_records.prepend(std::move(record));
    Q_EMIT recordsChanged();
    if (m_records.size() > maxRecords) {
        m_records.resize(maxRecords);
        Q_EMIT recordsChanged();
    }
    saveHistory();
}

void HistoryStore::deleteRecords(const QSet<qsizetype> &offsets)
{
    QList<TranscriptionRecord> kept;
    kept.reserve(m_records.size());
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (!offsets.contains(i))
            kept.append(m_records.at(i));
    }
    m_records = std::move(kept);
    Q_EMIT recordsChanged();
    saveHistory();
}

void HistoryStore::clearAll()
{
    m_records.clear();
    Q_EMIT recordsChanged();
    saveHistory();
}

std::optional<QString> HistoryStore::exportJSON()
{
    QJsonArray array;
    for (const TranscriptionRecord &record : withWholeSeconds(m_records)) {
        const auto object = record.toJsonObject();
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    // QJsonObject keeps its keys sorted, which is the export's key order.
    const QByteArray data = QJsonDocument(array).toJson(QJsonDocument::Indented);

    const auto folder = Paths::privateTemporaryFolder();
    if (!folder) {
        logExportFailed(QStringLiteral("The private temporary folder could not be created"));
        return std::nullopt;
    }
    const QString path = *folder + QStringLiteral("/Quillvane_History_") + exportTimestamp() + QStringLiteral(".json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        logExportFailed(file.errorString());
        return std::nullopt;
    }
    // An older file of the same name keeps its mode when reopened.
    Paths::makeOwnerOnly(path);
    if (file.write(data) != data.size() || !file.flush()) {
        logExportFailed(file.errorString());
        file.close();
        QFile::remove(path);
        return std::nullopt;
    }
    file.close();
    return path;
}
