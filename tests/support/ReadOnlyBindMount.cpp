#include "ReadOnlyBindMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

ReadOnlyBindMount::~ReadOnlyBindMount()
{
    if (!m_folder.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool ReadOnlyBindMount::mount(const QString &folder, QString *error)
{
    const QByteArray path = QFile::encodeName(folder);
    const auto fail = [error, &folder](const char *step) {
        *error = QStringLiteral("cannot %1 %2 (needs root): %3")
                     .arg(QLatin1String(step), folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return fail("bind-mount");
    m_folder = folder;
    // A bind mount takes its own flags only in a remount.
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return fail("make read-only the bind mount of");
    return true;
}
