#pragma once

#include "platform/core/Result.h"
#include "services/model/Language.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Stopped recordings whose final transcription a quit cut short. Their words belong to the user,
// so a copy waits until the next launch transcribes it into the history. The copies live in the
// private folder "unfinished-recordings" of the application's data folder (0700, files 0600):
// outside the temporary folder, which a restart may empty, and out of reach of the start-up
// sweep of abandoned recordings. Each copy keeps its recording's file name; a note beside it
// ("<name>.json") tells the dictation's language and when it was stopped.
namespace KeptRecordings {

struct KeptRecording
{
    QString path;
    // Absent when the note is missing or unreadable.
    std::optional<Language> language;
    // Invalid when unknown.
    QDateTime stoppedAt;
    // Launches whose transcription of it failed.
    int failedAttempts = 0;
};

// How many launches may fail to transcribe a kept recording before it is given up.
constexpr int maxFailedAttempts = 3;

QString folder();

// Copies the recording at `recording` into the folder, whole or not at all, with its note.
// Failures come back with their reason.
Status keep(const QString &recording, Language language, const QDateTime &stoppedAt);

// Removes the copy of `recording` (found by its file name) and its note, if there is one.
void release(const QString &recording);

// The kept recordings, oldest first.
QList<KeptRecording> list();

// Removes a kept recording and its note.
void remove(const KeptRecording &kept);

// Notes a failed transcription of a kept recording, so that a later launch tries it again
// (up to maxFailedAttempts in all).
Status recordFailedAttempt(const KeptRecording &kept);

} // namespace KeptRecordings
