#pragma once

#include "platform/core/Result.h"
#include "services/model/Language.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Copies of stopped recordings, kept from the moment the user stops a recording until its words
// are in the history. Whatever ends the process in between (a quit, the X server going away, a
// kill, a power cut), the words belong to the user: the next launch transcribes the copy into the
// history. The copies live in the private folder "unfinished-recordings" of the application's
// data folder (0700, files 0600): outside the temporary folder, which a restart may empty, and
// out of reach of the start-up sweep of abandoned recordings. Each copy keeps its recording's
// file name; a note beside it ("<name>.json") tells the dictation's language, when it was
// stopped, where its recording was and the id of the history record that its words become. A
// record and its copy are written one after the other, never at once: the id lets a later launch
// see that the words of a copy are in the history already.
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
    // The id of the history record that its words become; null when the note names none (a
    // note of an earlier version, or a copy whose note was never written).
    QUuid recordId;
};

// How many launches may fail to transcribe a kept recording before it is given up.
constexpr int maxFailedAttempts = 3;

QString folder();

// Copies the recording at `recording` into the folder, on the disk before this returns, whole or
// not at all, with its note naming `recordId`. The audio is written first and the note second, so
// a note is never there without its copy, unless the process ended in between. Failures come
// back with their reason.
Status keep(const QString &recording, Language language, const QDateTime &stoppedAt, const QUuid &recordId);

// The copy that `keep` made of the recording at `recording` (its note is not read), for
// `remove`: the recording itself is not part of it.
KeptRecording copyOf(const QString &recording);

// The kept recordings, oldest first. A copy or note that the end of a process left whole under
// its temporary name takes its place; pieces of writes that it cut short go. A note without its
// copy (the process ended while the copy was written) gets its copy again from the recording it
// names while that is still there; otherwise the note is removed. Everything moved or removed
// here, and every failure, is logged.
QList<KeptRecording> list();

// Removes a kept recording and its note, and the recording it was copied from if that is still
// there (a process that ended during the pass left it in the temporary folder). A file that
// cannot be removed is logged with the reason; false then.
bool remove(const KeptRecording &kept);

// Notes a failed transcription of a kept recording, so that a later launch tries it again
// (up to maxFailedAttempts in all).
Status recordFailedAttempt(const KeptRecording &kept);

// Gives a kept recording whose note names no record (see `recordId`) a new record id and writes
// it into its note. On failure `kept` has the new id all the same, and the reason comes back.
Status giveRecordId(KeptRecording &kept);

} // namespace KeptRecordings
