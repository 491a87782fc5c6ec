#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Replacing a file so that it either holds all of its new bytes on disk or keeps its old
// content. QSaveFile cannot promise that in Qt 6.4: a write that fails while its data still sits
// in its buffer (a full disk) goes unnoticed, and commit() then renames the empty or cut file
// over the original. The failure texts name the system's reason ("No space left on device").
namespace DurableFile {

// Writes `data` to a new file beside `path`, checks that every byte was written, flushes it to
// the disk and only then renames it over `path`. A file that is replaced keeps its permissions;
// a new one gets `newFileMode` (bits of chmod) less the umask. On a file system that keeps no
// Unix modes (FAT, exFAT, also through FUSE) the file has the mode the file system gives, and
// the write still succeeds. Symbolic links at `path` are followed to the end of their chain (a dangling one
// too), and the file there is replaced; the links stay. On failure the file at `path` is
// untouched and nothing is left behind; the failure carries the system's error number.
//
// The new file is written under a temporary name beside the file it replaces: the file's name,
// then ".written-" and a few letters once every byte is on the disk (where the file system
// offers unnamed files, the file gets a name only then), or ".writing-" and six letters while it
// is written (where it does not). A process that ends before the rename leaves it there; see
// `Leftover`.
Status write(const QString &path, const QByteArray &data, unsigned newFileMode = 0600);

// A file that `write` left under its temporary name: the process ended before the rename.
struct Leftover
{
    QString path;
    // The file that the write was to replace.
    QString target;
    // Every byte was on the disk before the file got its name: it can take the target's place.
    // Otherwise the write may have been cut anywhere.
    bool whole = false;
};

// Earlier versions named a temporary file the file's name, a dot and up to seven small letters
// and digits when it got its name whole, or six letters and digits when it was written under
// its name: names that a user can give a file too ("history.json.bak"). Where the two forms meet
// (six small letters and digits), the file is taken for whole.
enum class EarlierNames {
    // Not taken for leftovers: the folder may hold the user's files.
    ignored,
    // Taken for leftovers, for a folder that holds nothing but the application's own files.
    recognised,
};

// Whether the file at `path` is, by its name, a leftover of `write`, and of which file.
std::optional<Leftover> leftoverAt(const QString &path, EarlierNames earlierNames = EarlierNames::ignored);

// The leftovers of writes to `path`: regular files beside the file at the end of its link chain,
// named as `write` names its temporary files. Names of earlier versions are ignored.
QList<Leftover> leftoversOf(const QString &path);

// Gives a whole leftover its target's name, and puts the rename on the disk. Fails (EEXIST) and
// changes nothing when the target is there: a later write has put a file in its place.
Status takeIntoPlace(const Leftover &leftover);

} // namespace DurableFile
