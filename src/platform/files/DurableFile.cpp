#include "DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What follows the file's name in the name of a temporary file: once it holds every byte on the
// disk, and while it is written.
const QString writtenMark = QStringLiteral(".written-");
const QString writingMark = QStringLiteral(".writing-");

bool isLowerAlphanumeric(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAlphanumeric(QChar c)
{
    return isLowerAlphanumeric(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The part that makes a named file's name unique: a 32-bit random number in base 36.
bool isNamedFileId(QStringView id)
{
    return !id.isEmpty() && id.size() <= 7 && std::all_of(id.begin(), id.end(), isLowerAlphanumeric);
}

// The part that mkostemp fills in: six letters and digits.
bool isTemporaryFileId(QStringView id)
{
    return id.size() == 6 && std::all_of(id.begin(), id.end(), isAlphanumeric);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Status failure(const QString &path, int error)
{
    return Status::failure(QStringLiteral("Could not write %1: %2").arg(path, systemError(error)), error);
}

// The process's umask, read without changing it (umask() can only be read by setting it, which
// would race with files that other threads create meanwhile).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return mask;
}

// The file a save of `path` replaces: the end of its chain of symbolic links (each relative
// target read from the folder of the link that holds it), which need not exist yet. Fails with
// ELOOP for a chain that does not end.
Result<QByteArray> endOfLinkChain(const QByteArray &path)
{
    constexpr int maximumLinks = 40; // the kernel's own limit
    QByteArray current = path;
    for (int followed = 0; followed <= maximumLinks; ++followed) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            // Not a link (EINVAL), or nothing there yet (ENOENT): this is the file. Anything
            // else (a folder on the way that cannot be searched) fails the write later on.
            return current;
        }
        target.truncate(qsizetype(length));
        if (target.startsWith('/')) {
            current = target;
        } else {
            const qsizetype slash = current.lastIndexOf('/');
            current = (slash < 0 ? QByteArray() : current.left(slash + 1)) + target;
        }
    }
    return Result<QByteArray>::failure(QString(), ELOOP);
}

// Whether a failed change of mode only shows that the file system keeps no Unix modes: the
// file then has the mode the file system gives it. Kernel vfat and exFAT answer EPERM, some
// network shares EOPNOTSUPP (ENOTSUP is the same number on Linux), and FAT mounted through
// FUSE (a USB stick on many desktops) ENOSYS.
bool modesUnsupported(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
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
        *name = targetName + writtenMark.toLatin1() + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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
    const Result<QByteArray> end = endOfLinkChain(QFile::encodeName(path));
    if (!end)
        return failure(path, end.systemError());
    const QByteArray &targetName = *end;
    const QString target = QFile::decodeName(targetName);

    mode_t mode = mode_t(newFileMode) & ~currentUmask();
    struct stat existing = {};
    if (::stat(targetName.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;

    // An unnamed file first, where the file system offers one: a crash while it is written
    // leaves nothing behind.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    Descriptor descriptor(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const bool unnamed = descriptor.get() >= 0;
    QByteArray temporaryName = targetName + writingMark.toLatin1() + "XXXXXX";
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
    if (::fchmod(fd, mode) != 0 && !modesUnsupported(errno))
        return fail(errno);
    if (!writeAll(fd, data) || ::fsync(fd) != 0)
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

std::optional<Leftover> leftoverAt(const QString &path, EarlierNames earlierNames)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    const QStringView mark = QStringView(name).mid(dot);
    const QString target = path.chopped(mark.size());
    const auto idAfter = [&mark](const QString &kind) {
        return mark.startsWith(kind) ? std::optional(mark.mid(kind.size())) : std::nullopt;
    };
    if (const auto id = idAfter(writtenMark); id && isNamedFileId(*id))
        return Leftover {path, target, true};
    if (const auto id = idAfter(writingMark); id && isTemporaryFileId(*id))
        return Leftover {path, target, false};
    if (earlierNames == EarlierNames::ignored)
        return std::nullopt;
    const QStringView id = mark.mid(1);
    if (isNamedFileId(id))
        return Leftover {path, target, true};
    if (isTemporaryFileId(id))
        return Leftover {path, target, false};
    return std::nullopt;
}

QList<Leftover> leftoversOf(const QString &path)
{
    const Result<QByteArray> end = endOfLinkChain(QFile::encodeName(path));
    if (!end)
        return {};
    const QFileInfo target(QFile::decodeName(*end));
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QDir folder = target.absoluteDir();
    QList<Leftover> found;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        if (!name.startsWith(prefix))
            continue;
        if (std::optional<Leftover> leftover = leftoverAt(folder.filePath(name));
            leftover && QFileInfo(leftover->target).fileName() == target.fileName())
            found.append(*leftover);
    }
    return found;
}

Status takeIntoPlace(const Leftover &leftover)
{
    const QByteArray from = QFile::encodeName(leftover.path);
    const QByteArray to = QFile::encodeName(leftover.target);
    const auto failed = [&leftover](int error) {
        return Status::failure(
            QStringLiteral("Could not move %1 to %2: %3").arg(leftover.path, leftover.target, systemError(error)),
            error);
    };
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return failed(errno);
        // A file system that cannot rename without replacing: only this process writes here.
        struct stat existing = {};
        if (::lstat(to.constData(), &existing) == 0)
            return failed(EEXIST);
        if (::rename(from.constData(), to.constData()) != 0)
            return failed(errno);
    }
    syncFolderOf(to);
    return Status::success();
}

} // namespace DurableFile
