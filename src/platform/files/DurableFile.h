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
// a new one gets `newFileMode` (bits of chmod). A symbolic link at `path` is followed and its
// target is replaced. On failure the file at `path` is untouched and nothing is left behind.
Status write(const QString &path, const QByteArray &data, unsigned newFileMode = 0600);

} // namespace DurableFile
