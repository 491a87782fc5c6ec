#include "DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Status failure(const QString &path, int error)
{
    return Status::failure(QStringLiteral("Could not write %1: %2").arg(path, systemError(error)));
}

// Closes the descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    // Closes now; a failed close can be the first report of a failed write.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// Flushes the folder holding `path`, so that a rename into it is on the disk too. Folders on
// some file systems cannot be flushed; that is no failure of the write.
void syncFolderOf(const QByteArray &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Links the unnamed file `fd` into the folder under a fresh name beside `targetName`.
bool giveName(int fd, const QByteArray &targetName, QByteArray *name)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = targetName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name->constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

namespace DurableFile {

Status write(const QString &path, const QByteArray &data, unsigned newFileMode)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QByteArray targetName = QFile::encodeName(target);

    mode_t mode = mode_t(newFileMode);
    struct stat existing = {};
    if (::stat(targetName.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;

    // An unnamed file first, where the file system offers one: a crash while it is written
    // leaves nothing behind.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    Descriptor descriptor(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const bool unnamed = descriptor.get() >= 0;
    QByteArray temporaryName = targetName + ".XXXXXX";
    if (!unnamed)
        descriptor = Descriptor(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (descriptor.get() < 0)
        return failure(target, errno);
    bool named = !unnamed;
    const auto fail = [&](int error) {
        if (named)
            ::unlink(temporaryName.constData());
        return failure(target, error);
    };
    const int fd = descriptor.get();
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0)
        return fail(errno);
    if (unnamed && !giveName(fd, targetName, &temporaryName))
        return failure(target, errno);
    named = true;
    if (!descriptor.close())
        return fail(errno);
    if (::rename(temporaryName.constData(), targetName.constData()) != 0)
        return fail(errno);
    syncFolderOf(targetName);
    return Status::success();
}

} // namespace DurableFile
