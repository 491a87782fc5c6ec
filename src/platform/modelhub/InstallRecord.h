#pragma once

#include "platform/core/Result.h"
#include "platform/tasks/CancellationToken.h"

#include <QString>

// What a model file was when it was installed: its SHA-256, size and modification time, kept
// in a small JSON file beside it ("<file>.installed.json"). A later load reads the whole file
// again only when its size or modification time differs from the record, so a healthy launch
// costs one stat.
namespace InstallRecord {

QString path(const QString &file);

// The SHA-256 (lower-case hex) of the file at `path`; empty when it cannot be read or
// `token` was cancelled meanwhile.
QString sha256(const QString &path, const CancellationToken &token = {});

// Records `file` as it is now, with `sha256` as its content's hash. False with the system's
// reason in `error` when the record cannot be written.
bool write(const QString &file, const QString &sha256, QString *error = nullptr);

// Whether `file` is still what was installed: true without a record (nothing to compare
// with), when its size and modification time are those of the record, or when its SHA-256
// still matches (the record then takes the file's new time). The failure says the file is
// damaged and has changed since it was installed; it names the file, not its folder.
Status verify(const QString &file, const CancellationToken &token = {});

} // namespace InstallRecord
