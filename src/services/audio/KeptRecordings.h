#pragma once

#include "platform/core/Result.h"
#include "services/model/Language.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Copies of stopped recordings, kept from the moment the user stops a recording until its words
// are in the history. Whatever ends the process in between (a quit, the X server going away, a
// kill, a power cut), the words belong to the user: the next launch transcribes the copy into the
// history. The copies live in the private folder "unfinished-recordings" of the application's
// data folder (0700, files 0600): outside the temporary folder, which a restart may empty, and
// out of reach of the start-up sweep of abandoned recordings. Each copy keeps its recording's
// file name; a note beside it ("<name>.json") tells the dictation's language, when it was
// stopped and where its recording was.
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
    // The recording it was copied from; empty when unknown.
    QString original;
};

// How many launches may fail to transcribe a kept recording before it is given up.
constexpr int maxFailedAttempts = 3;

QString folder();

// Copies the recording at `recording` into the folder, on the disk before this returns, whole or
// not at all, with its note. Failures come back with their reason.
Status keep(const QString &recording, Language language, const QDateTime &stoppedAt);

// Removes the copy of `recording` (found by its file name) and its note, if there is one.
void release(const QString &recording);

// The kept recordings, oldest first.
QList<KeptRecording> list();

// Removes a kept recording and its note, and the recording it was copied from if that is still
// there (a process that ended during the pass left it in the temporary folder).
void remove(const KeptRecording &kept);

// Notes a failed transcription of a kept recording, so that a later launch tries it again
// (up to maxFailedAttempts in all).
Status recordFailedAttempt(const KeptRecording &kept);

} // namespace KeptRecordings
