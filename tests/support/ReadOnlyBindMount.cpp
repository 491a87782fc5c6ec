#include "ReadOnlyBindMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// The flags of the mount that holds `path` which a remount must repeat: in a user namespace the
// kernel locks the flags that the mount came with, and a remount that drops one is refused.
unsigned long flagsToKeep(const char *path)
{
    struct statvfs info = {};
    if (::statvfs(path, &info) != 0)
        return 0;
    unsigned long flags = 0;
    const std::pair<unsigned long, unsigned long> kept[] = {{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV},
        {ST_NOEXEC, MS_NOEXEC}, {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto &[shown, flag] : kept) {
        if (info.f_flag & shown)
            flags |= flag;
    }
    return flags;
}

} // namespace

ReadOnlyBindMount::~ReadOnlyBindMount()
{
    if (!m_folder.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool ReadOnlyBindMount::mount(const QString &folder, QString *error)
{
    const QByteArray path = QFile::encodeName(folder);
    const auto fail = [error, &folder](const char *step) {
        *error = QStringLiteral("cannot %1 %2: %3")
                     .arg(QLatin1String(step), folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return fail("bind-mount");
    m_folder = folder;
    // A bind mount takes its own flags only in a remount.
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | flagsToKeep(path.constData()),
            nullptr)
        != 0)
        return fail("make read-only the bind mount of");
    return true;
}
