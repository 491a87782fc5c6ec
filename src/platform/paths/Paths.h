#pragma once

#include <QString>

#include <optional>

// The folders the application keeps its files in.
namespace Paths {

// $XDG_DATA_HOME/Quillvane: the history file. Not created here.
QString applicationDataFolder();

// The user's Documents folder: the model folders live below it.
QString documentsFolder();

// A folder inside the temporary folder that only this user can enter (mode 0700), for
// recordings and exports. Created on first use; refused (nothing) when an existing entry of
// that name is not a folder owned by this user, or cannot be made private.
std::optional<QString> privateTemporaryFolder();

// Makes `path` readable and writable by its owner only (0600).
bool makeOwnerOnly(const QString &path);

// Creates the folder `path` with any missing parents, and makes it enterable by its owner only
// (0700), also when it already existed. False when either failed.
bool makeOwnerOnlyFolder(const QString &path);

} // namespace Paths
