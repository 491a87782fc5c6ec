/*
 * Mounts a size-capped tmpfs on a folder, either its own temporary one or a given one. It fills
 * the tmpfs to no free space with a filler file and frees bytes by shortening that file. The
 * destructor detach-unmounts it.
 */
#include "SmallFileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem()
    : m_ownFolder(std::in_place)
{
    // An invalid temporary folder leaves m_folder empty, which mount reports as an error.
    if (m_ownFolder->isValid())
        m_folder = m_ownFolder->path();
}

SmallFileSystem::SmallFileSystem(const QString &folder)
    : m_folder(folder)
{ }

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::mount(qint64 bytes, QString *error)
{
    if (m_folder.isEmpty()) {
        *error = QStringLiteral("no temporary folder to mount on");
        return false;
    }
    // For 65536 bytes, the options are size=65536,mode=0700.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        *error = QStringLiteral("cannot mount a small tmpfs on %1: %2")
                     .arg(path(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_mounted = true;
    return true;
}

bool SmallFileSystem::fill()
{
    const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    bool full = false;
    // Short writes and EINTR retry, ENOSPC ends the loop as full, and any other error gives up
    // with full still false.
    while (!full) {
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        if (written < 0 && errno == ENOSPC)
            full = true;
        else if (written < 0 && errno != EINTR)
            break;
        else if (written > 0 && written < block.size())
            continue;
    }
    ::close(fd);
    // Being full also needs statvfs to report no available space.
    return full && freeBytes() == 0;
}

bool SmallFileSystem::release(qint64 bytes)
{
    const QByteArray name = QFile::encodeName(fillerPath());
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || info.st_size < bytes)
        return false;
    // Shortens the filler by bytes, so 4096 bytes take an 8192-byte file down to 4096. It returns
    // false when the file is smaller than that or stat fails.
    return ::truncate(name.constData(), info.st_size - bytes) == 0;
}

qint64 SmallFileSystem::freeBytes() const
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(path()).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}
