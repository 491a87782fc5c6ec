#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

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
Status write(const QString &path, const QByteArray &data, unsigned newFileMode = 0600);

} // namespace DurableFile
