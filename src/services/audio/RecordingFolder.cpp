/*
 * Creates each recording's WAV file in the private temporary folder, named after the second the
 * recording started. It also sweeps old recordings out of that folder. Both functions ask Paths
 * for the folder first; without one, creating fails with a reason and sweeping does nothing.
 */
#include "RecordingFolder.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RecordingFolder {

namespace {

constexpr int maximumNameAttempts = 1000;

QString fileName(qint64 seconds, int attempt)
{
    QString name = QString(fileNamePrefix) + QString::number(seconds);
    // The first attempt has no suffix, so a lone recording keeps the plain name; attempt 2 at
    // second 1700 gives "zadu_recording_1700_2.wav".
    if (attempt > 1)
        name += QLatin1Char('_') + QString::number(attempt);
    return name + QStringLiteral(".wav");
}

} // namespace

Result<NewRecording> createRecording(const QDateTime &start, int sampleRate)
{
    const std::optional<QString> folder = Paths::privateTemporaryFolder();
    if (!folder)
        return Result<NewRecording>::failure(
            QStringLiteral("The recording file could not be created: no private temporary folder is available."));
    const qint64 seconds = start.toSecsSinceEpoch();
    QString lastError;
    for (int attempt = 1; attempt <= maximumNameAttempts; ++attempt) {
        const QString path = *folder + QLatin1Char('/') + fileName(seconds, attempt);
        bool exists = false;
        auto created = WavFileWriter::createNew(path, sampleRate, &exists);
        if (created)
            return NewRecording {path, std::move(created).value()};
        lastError = created.error();
        // Only a name clash moves on to the next number. Any other failure ends the loop at once
        // and its reason comes back. After 1000 clashes, the reason of the last clash is returned.
        if (!exists)
            break;
    }
    return Result<NewRecording>::failure(lastError);
}

void removeRecordingsCreatedBefore(const QDateTime &cutoff)
{
    const std::optional<QString> folder = Paths::privateTemporaryFolder();
    if (!folder)
        return;
    const QDir dir(*folder);
    const QFileInfoList entries = dir.entryInfoList({QString(fileNamePrefix) + QLatin1Char('*')}, QDir::Files);
    for (const QFileInfo &entry : entries) {
        const QDateTime created = entry.birthTime();
        // A file whose birth time is unavailable gives an invalid QDateTime and is kept. The
        // result of the removal is not checked.
        if (created.isValid() && created < cutoff)
            QFile::remove(entry.filePath());
    }
}

} // namespace RecordingFolder
