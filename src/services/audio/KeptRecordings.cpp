#include "KeptRecordings.h"

#include "RecordingFolder.h"

#include "platform/files/DurableFile.h"
#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace KeptRecordings {

namespace {

const QString languageKey = QStringLiteral("language");
const QString stoppedAtKey = QStringLiteral("stoppedAt");
const QString failedAttemptsKey = QStringLiteral("failedAttempts");
const QString originalKey = QStringLiteral("recording");

QString notePath(const QString &recordingPath)
{
    return recordingPath + QStringLiteral(".json");
}

QJsonObject noteFor(
    std::optional<Language> language, const QDateTime &stoppedAt, int failedAttempts, const QString &original)
{
    QJsonObject note;
    if (!original.isEmpty())
        note.insert(originalKey, original);
    if (language)
        note.insert(languageKey, rawValue(*language));
    if (stoppedAt.isValid())
        note.insert(stoppedAtKey, stoppedAt.toUTC().toString(Qt::ISODateWithMs));
    if (failedAttempts > 0)
        note.insert(failedAttemptsKey, failedAttempts);
    return note;
}

Status writeNote(const QString &recordingPath, const QJsonObject &note)
{
    return DurableFile::write(notePath(recordingPath), QJsonDocument(note).toJson(), 0600);
}

QString keptPath(const QString &recording)
{
    return folder() + QLatin1Char('/') + QFileInfo(recording).fileName();
}

} // namespace

QString folder()
{
    return Paths::applicationDataFolder() + QStringLiteral("/unfinished-recordings");
}

Status keep(const QString &recording, Language language, const QDateTime &stoppedAt)
{
    if (!Paths::makeOwnerOnlyFolder(folder()))
        return Status::failure(QStringLiteral("The folder %1 could not be made.").arg(folder()));
    QFile source(recording);
    if (!source.open(QIODevice::ReadOnly))
        return Status::failure(source.errorString());
    const QByteArray audio = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return Status::failure(source.errorString());

    const QString target = keptPath(recording);
    // The note goes first: a copy is taken up only once it is whole, and then it has its note.
    if (Status written = writeNote(target, noteFor(language, stoppedAt, 0, recording)); !written) {
        QFile::remove(notePath(target));
        return written;
    }
    if (Status written = DurableFile::write(target, audio, 0600); !written) {
        QFile::remove(notePath(target));
        return written;
    }
    return Status::success();
}

void release(const QString &recording)
{
    const QString kept = keptPath(recording);
    QFile::remove(kept);
    QFile::remove(notePath(kept));
}

QList<KeptRecording> list()
{
    QList<KeptRecording> kept;
    // By name: the recording's start time, so the oldest comes first.
    const QFileInfoList entries = QDir(folder()).entryInfoList(
        {QString(RecordingFolder::fileNamePrefix) + QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        KeptRecording recording {entry.filePath(), std::nullopt, QDateTime(), 0, QString()};
        QFile noteFile(notePath(entry.filePath()));
        if (noteFile.open(QIODevice::ReadOnly)) {
            const QJsonObject note = QJsonDocument::fromJson(noteFile.readAll()).object();
            recording.language = fromRawValue<Language>(note.value(languageKey).toString());
            recording.stoppedAt = QDateTime::fromString(note.value(stoppedAtKey).toString(), Qt::ISODateWithMs);
            recording.failedAttempts = note.value(failedAttemptsKey).toInt();
            recording.original = note.value(originalKey).toString();
        }
        kept.append(recording);
    }
    return kept;
}

void remove(const KeptRecording &kept)
{
    // Only a recording of the same name: the note names nothing else.
    if (!kept.original.isEmpty() && QFileInfo(kept.original).fileName() == QFileInfo(kept.path).fileName())
        QFile::remove(kept.original);
    QFile::remove(kept.path);
    QFile::remove(notePath(kept.path));
}

Status recordFailedAttempt(const KeptRecording &kept)
{
    return writeNote(kept.path, noteFor(kept.language, kept.stoppedAt, kept.failedAttempts + 1, kept.original));
}

} // namespace KeptRecordings
