#include "KeptRecordings.h"

#include "RecordingFolder.h"

#include "platform/files/DurableFile.h"
#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"
#include "services/model/TranscriptionRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace KeptRecordings {

namespace {

const QString languageKey = QStringLiteral("language");
const QString stoppedAtKey = QStringLiteral("stoppedAt");
const QString failedAttemptsKey = QStringLiteral("failedAttempts");
const QString originalKey = QStringLiteral("recording");
const QString recordIdKey = QStringLiteral("recordID");

const QString copySuffix = QStringLiteral(".wav");
const QString noteExtension = QStringLiteral(".json");

void log(const QString &message)
{
    Logger::log(QStringLiteral("[KeptRecordings] ") + message);
}

QString notePath(const QString &copyPath)
{
    return copyPath + noteExtension;
}

QString keptPath(const QString &recording)
{
    return folder() + QLatin1Char('/') + QFileInfo(recording).fileName();
}

// Only a recording of the same name: the note names nothing else.
bool namesItsOriginal(const KeptRecording &kept)
{
    return !kept.original.isEmpty() && QFileInfo(kept.original).fileName() == QFileInfo(kept.path).fileName();
}

QJsonObject noteOf(const KeptRecording &kept)
{
    QJsonObject note;
    if (!kept.original.isEmpty())
        note.insert(originalKey, kept.original);
    if (kept.language)
        note.insert(languageKey, rawValue(*kept.language));
    if (kept.stoppedAt.isValid())
        note.insert(stoppedAtKey, kept.stoppedAt.toUTC().toString(Qt::ISODateWithMs));
    if (kept.failedAttempts > 0)
        note.insert(failedAttemptsKey, kept.failedAttempts);
    if (!kept.recordId.isNull())
        note.insert(recordIdKey, uuidString(kept.recordId));
    return note;
}

Status writeNote(const KeptRecording &kept)
{
    return DurableFile::write(notePath(kept.path), QJsonDocument(noteOf(kept)).toJson(), 0600);
}

// The copy at `copyPath` as its note describes it; only the path when there is no readable note.
KeptRecording readNote(const QString &copyPath)
{
    KeptRecording kept {copyPath, std::nullopt, QDateTime(), 0, QString(), QUuid()};
    QFile noteFile(notePath(copyPath));
    if (!noteFile.open(QIODevice::ReadOnly))
        return kept;
    const QJsonObject note = QJsonDocument::fromJson(noteFile.readAll()).object();
    kept.language = fromRawValue<Language>(note.value(languageKey).toString());
    kept.stoppedAt = QDateTime::fromString(note.value(stoppedAtKey).toString(), Qt::ISODateWithMs);
    kept.failedAttempts = note.value(failedAttemptsKey).toInt();
    kept.original = note.value(originalKey).toString();
    kept.recordId = QUuid::fromString(note.value(recordIdKey).toString());
    return kept;
}

Result<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<QByteArray>::failure(file.errorString());
    return data;
}

// Removes the file at `path`; one that is not there counts as removed. A failure is logged.
bool removeFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    log(QStringLiteral("⚠️ %1 could not be removed: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    return false;
}

bool isCopyName(const QString &name)
{
    return name.endsWith(copySuffix);
}

bool isNoteName(const QString &name)
{
    return name.endsWith(copySuffix + noteExtension);
}

// Files in the folder that are neither copies nor notes: written under a temporary name by a
// process that ended before renaming them. One that was on the disk whole before it got that name
// takes the place it was written for, unless a later write has filled it; anything else goes.
void settleUnfinishedWrites(const QDir &dir, const QStringList &names)
{
    for (const QString &name : names) {
        if (isCopyName(name) || isNoteName(name))
            continue;
        const QString path = dir.filePath(name);
        // Nothing but this folder's own files live here, whatever version wrote them.
        const std::optional<DurableFile::Leftover> leftover
            = DurableFile::leftoverAt(path, DurableFile::EarlierNames::recognised);
        const QString target = leftover ? QFileInfo(leftover->target).fileName() : QString();
        if (leftover && leftover->whole && (isCopyName(target) || isNoteName(target))) {
            const Status taken = DurableFile::takeIntoPlace(*leftover);
            if (taken) {
                log(QStringLiteral("%1 was written whole before the process ended; it takes its place as %2")
                        .arg(path, target));
                continue;
            }
            if (taken.systemError() != EEXIST) {
                // Whole words are not given up: a later launch tries again.
                log(QStringLiteral("⚠️ %1 could not take its place: %2").arg(path, taken.error()));
                continue;
            }
            log(QStringLiteral("%1 is left from a write that a later one replaced; it goes").arg(path));
        } else {
            log(QStringLiteral("%1 is left from a write that did not finish; it goes").arg(path));
        }
        removeFile(path);
    }
}

// The note of `copyPath` is there, its copy is not: the process ended while the copy was written.
// The copy is made again from the recording that the note names, while that is still there.
std::optional<KeptRecording> copyAgain(const QString &copyPath)
{
    KeptRecording kept = readNote(copyPath);
    if (!namesItsOriginal(kept) || !QFileInfo(kept.original).isFile()) {
        log(QStringLiteral("The note %1 has neither its copy nor its recording any more; it goes")
                .arg(notePath(copyPath)));
        removeFile(notePath(copyPath));
        return std::nullopt;
    }
    const Result<QByteArray> audio = readWhole(kept.original);
    const Status copied = audio ? DurableFile::write(copyPath, *audio, 0600) : Status::failureOf(audio);
    if (!copied) {
        // The note stays: a later launch tries again.
        log(QStringLiteral("⚠️ The unfinished copy of %1 could not be made again: %2")
                .arg(kept.original, copied.error()));
        return std::nullopt;
    }
    log(QStringLiteral("The unfinished copy of %1 was made again").arg(kept.original));
    return kept;
}

} // namespace

QString folder()
{
    return Paths::applicationDataFolder() + QStringLiteral("/unfinished-recordings");
}

Status keep(const QString &recording, Language language, const QDateTime &stoppedAt, const QUuid &recordId)
{
    if (!Paths::makeOwnerOnlyFolder(folder()))
        return Status::failure(QStringLiteral("The folder %1 could not be made.").arg(folder()));
    const Result<QByteArray> audio = readWhole(recording);
    if (!audio)
        return Status::failureOf(audio);

    const KeptRecording kept {keptPath(recording), language, stoppedAt, 0, recording, recordId};
    // The audio first: a copy whose note is missing is transcribed all the same, while a note
    // whose copy is missing has only the recording it names to go by.
    if (Status written = DurableFile::write(kept.path, *audio, 0600); !written)
        return written;
    if (Status written = writeNote(kept); !written) {
        // Without its note the copy would be taken for one whose words no record holds yet.
        removeFile(kept.path);
        return written;
    }
    return Status::success();
}

KeptRecording copyOf(const QString &recording)
{
    return {keptPath(recording), std::nullopt, QDateTime(), 0, QString(), QUuid()};
}

QList<KeptRecording> list()
{
    QList<KeptRecording> kept;
    const QDir dir(folder());
    const QStringList ours {QString(RecordingFolder::fileNamePrefix) + QLatin1Char('*')};
    settleUnfinishedWrites(dir, dir.entryList(ours, QDir::Files, QDir::Name));
    // By name: the recording's start time, so the oldest comes first.
    const QStringList names = dir.entryList(ours, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (isNoteName(name)) {
            const QString copyName = name.chopped(noteExtension.size());
            if (names.contains(copyName))
                continue;
            if (std::optional<KeptRecording> copied = copyAgain(dir.filePath(copyName)))
                kept.append(*copied);
        } else if (isCopyName(name)) {
            kept.append(readNote(dir.filePath(name)));
        }
    }
    return kept;
}

bool remove(const KeptRecording &kept)
{
    // The note goes last, so that whatever is left of a copy still names its record.
    bool removed = true;
    if (namesItsOriginal(kept))
        removed = removeFile(kept.original);
    removed = removeFile(kept.path) && removed;
    return removeFile(notePath(kept.path)) && removed;
}

Status recordFailedAttempt(const KeptRecording &kept)
{
    KeptRecording counted = kept;
    ++counted.failedAttempts;
    return writeNote(counted);
}

Status giveRecordId(KeptRecording &kept)
{
    kept.recordId = QUuid::createUuid();
    return writeNote(kept);
}

} // namespace KeptRecordings
