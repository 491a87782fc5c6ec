/*
 * Resolves the folders the application writes to and narrows their permissions with POSIX calls on
 * the file-name encoding of each path. Qt supplies the base locations. The private temporary
 * folder is created, checked and tightened in that order, so a path comes back only after all
 * three steps succeed.
 */
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString Paths::applicationDataFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt passes a relative XDG_DATA_HOME on; the base directory specification ignores it.
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Quillvane");
}

QString Paths::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> Paths::privateTemporaryFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/quillvane-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder may remain from an earlier run; the lstat check below
    // then decides whether that entry is usable.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat info = {};
    // lstat: a link planted under our name is refused, not followed.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return std::nullopt;
    // A folder with mode 0755, for example, has bits inside 0077 and is narrowed to 0700. If chmod
    // fails, the folder is refused.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return std::nullopt;
    return path;
}

bool Paths::makeOwnerOnly(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

bool Paths::makeOwnerOnlyFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return (info.st_mode & 0077) == 0 || ::chmod(native.constData(), 0700) == 0;
}
