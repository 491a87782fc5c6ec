#include "CpuCores.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

namespace {

QByteArray readTrimmed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

int countPhysicalCores()
{
    const QDir cpus(QStringLiteral("/sys/devices/system/cpu"));
    QSet<QByteArray> cores;
    for (const QString &name : cpus.entryList({QStringLiteral("cpu[0-9]*")}, QDir::Dirs)) {
        const QString topology = cpus.filePath(name) + QStringLiteral("/topology/");
        const QByteArray package = readTrimmed(topology + QStringLiteral("physical_package_id"));
        const QByteArray core = readTrimmed(topology + QStringLiteral("core_id"));
        if (core.isEmpty())
            continue;
        cores.insert(package + '/' + core);
    }
    // The processors this process may run on (its affinity) bound the count.
    const int usable = qMax(1, QThread::idealThreadCount());
    if (cores.isEmpty())
        return usable;
    return qMin(int(cores.size()), usable);
}

} // namespace

int CpuCores::physical()
{
    static const int count = countPhysicalCores();
    return count;
}
