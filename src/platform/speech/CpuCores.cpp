/*
 * Works out how many cores this process may use and how to split them into threads for speech
 * passes. usable takes the smaller of two counts and caches it for the whole process:
 * coresInAffinity counts distinct physical cores among the allowed processors from sysfs topology,
 * and quotaProcessors finds the tightest CPU quota on the process's cgroup and its ancestors.
 * planFor splits that count between a live and a final pass, each capped by maximumThreads.
 * threadsNow shrinks a planned count, when a pass starts, by the runnable tasks that /proc/loadavg
 * reports.
 */
#include "CpuCores.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <sched.h>

#include <algorithm>

namespace {

// A missing or unreadable file gives an empty array, which the callers below treat as absent data.
QByteArray readTrimmed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Rounds down to whole processors but never below one: quota 250000 over period 100000 gives 2,
// and 50000 over 100000 gives 1. A zero or negative value, such as cgroup v1's -1 for no limit,
// gives nothing.
std::optional<int> wholeProcessors(qint64 quota, qint64 period)
{
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    return int(std::max<qint64>(1, quota / period));
}

// The cores among the processors this process's affinity allows, hyper-threads counted once.
int coresInAffinity()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the affinity mask cannot be read, Qt's count of logical processors is used instead.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return std::max(1, QThread::idealThreadCount());
    QSet<QByteArray> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        const QString topology = QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/").arg(cpu);
        // Logical processors that share a package id and a core id become one key and so count
        // once; a processor without a readable core_id is counted alone under its own number.
        const QByteArray core = readTrimmed(topology + QStringLiteral("core_id"));
        if (core.isEmpty())
            cores.insert(QByteArray::number(cpu) + "/cpu");
        else
            cores.insert(readTrimmed(topology + QStringLiteral("physical_package_id")) + '/' + core);
    }
    return std::max(1, int(cores.size()));
}

// The tightest CPU quota on the way from this process's control group up to the root.
std::optional<int> quotaProcessors()
{
    QFile groups(QStringLiteral("/proc/self/cgroup"));
    if (!groups.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stays empty when no level holds a readable, limited quota, so usable then relies on the
    // affinity count alone.
    std::optional<int> tightest;
    const auto bound = [&tightest](std::optional<int> processors) {
        if (processors && (!tightest || *processors < *tightest))
            tightest = processors;
    };
    // Lines read "hierarchy-id:controllers:path"; cgroup v2's has no controllers.
    for (const QByteArray &line : groups.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const QByteArray &controllers = fields.at(1);
        const bool v2 = controllers.isEmpty();
        // A v1 line counts only when its controller list names cpu; the v2 line, with an empty
        // list, always counts.
        if (!v2 && !controllers.split(',').contains("cpu"))
            continue;
        const QStringList mounts = v2
            ? QStringList {QStringLiteral("/sys/fs/cgroup")}
            : QStringList {QStringLiteral("/sys/fs/cgroup/cpu,cpuacct"), QStringLiteral("/sys/fs/cgroup/cpu")};
        for (const QString &mount : mounts) {
            if (!QDir(mount).exists())
                continue;
            // Everything after the second colon is the group path, cut by length, so a path that
            // holds colons stays whole.
            QString path = QString::fromUtf8(line.mid(fields.at(0).size() + controllers.size() + 2));
            while (true) {
                const QString folder = mount + path;
                if (v2) {
                    bound(CpuCores::processorsOfCpuMax(readTrimmed(folder + QStringLiteral("/cpu.max"))));
                } else {
                    bound(CpuCores::processorsOfCfsQuota(readTrimmed(folder + QStringLiteral("/cpu.cfs_quota_us")),
                        readTrimmed(folder + QStringLiteral("/cpu.cfs_period_us"))));
                }
                if (path.isEmpty() || path == QLatin1String("/"))
                    break;
                // Steps to the parent: /a/b becomes /a, then /a becomes the empty string, which
                // reads the mount's own files before the loop stops.
                path = path.left(std::max(0, int(path.lastIndexOf(QLatin1Char('/')))));
            }
            // Only the first of the candidate mounts that exists is read for a line.
            break;
        }
    }
    return tightest;
}

} // namespace

std::optional<int> CpuCores::processorsOfCpuMax(const QByteArray &cpuMax)
{
    // simplified collapses runs of whitespace and trims, so a well-formed file splits into exactly
    // a quota and a period.
    const QList<QByteArray> fields = cpuMax.simplified().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    bool quotaOk = false, periodOk = false;
    const qint64 quota = fields.at(0).toLongLong(&quotaOk);
    const qint64 period = fields.at(1).toLongLong(&periodOk);
    if (!quotaOk || !periodOk)
        return std::nullopt; // "max": no limit
    return wholeProcessors(quota, period);
}

std::optional<int> CpuCores::processorsOfCfsQuota(
    const QByteArray &quotaMicroseconds, const QByteArray &periodMicroseconds)
{
    bool quotaOk = false, periodOk = false;
    const qint64 quota = quotaMicroseconds.trimmed().toLongLong(&quotaOk);
    const qint64 period = periodMicroseconds.trimmed().toLongLong(&periodOk);
    if (!quotaOk || !periodOk)
        return std::nullopt;
    return wholeProcessors(quota, period);
}

int CpuCores::usable()
{
    // Computed on the first call and kept for the life of the process; C++ runs this
    // initialisation once even when threads reach it together.
    static const int count = [] {
        const int cores = coresInAffinity();
        const std::optional<int> quota = quotaProcessors();
        return quota ? std::min(cores, *quota) : cores;
    }();
    return count;
}

CpuCores::ThreadPlan CpuCores::planFor(int cores)
{
    cores = std::max(1, cores);
    // A live pass runs every few seconds over a short window and may lag: a quarter of the
    // cores. The final pass, which the user waits for, takes the rest.
    ThreadPlan plan;
    // For 8 cores the live pass gets clamp(2, 1, 2) = 2 and the final pass clamp(6, 1, 4) = 4; for
    // 1 core both get 1, the only case in which together they exceed the cores.
    plan.livePass = std::clamp(cores / 4, 1, maximumThreads / 2);
    plan.finalPass = std::clamp(cores - plan.livePass, 1, maximumThreads);
    return plan;
}

int CpuCores::threadsFor(int planned, int usableCores, int otherRunnableTasks)
{
    planned = std::max(1, planned);
    const int free = usableCores - std::max(0, otherRunnableTasks);
    // The floor is two threads unless only one was planned, and the ceiling is the plan: planned 4
    // with 8 usable cores gives 2 with 6 other tasks, still 2 with 10 others, and 4 with none.
    return std::clamp(free, std::min(2, planned), planned);
}

int CpuCores::threadsNow(int planned)
{
    // The fourth field of /proc/loadavg reads "runnable/total" at this moment, the reader included.
    const QList<QByteArray> fields = readTrimmed(QStringLiteral("/proc/loadavg")).split(' ');
    bool ok = false;
    const int runnable = fields.size() > 3 ? fields.at(3).split('/').first().toInt(&ok) : 0;
    // A missing or unparsable field counts as no other tasks; subtracting one removes this reading
    // thread itself from the count.
    return threadsFor(planned, usable(), ok ? runnable - 1 : 0);
}

CpuCores::ThreadPlan CpuCores::plan()
{
    return planFor(usable());
}
