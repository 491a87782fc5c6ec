#pragma once

#include <QByteArray>

#include <optional>

// How many processor cores this process may really use, and how the speech engine's passes
// share them.
namespace CpuCores {

// The cores this process may use: the processors its affinity allows, hyper-threads of one core
// counted once, bounded by the CPU quota of its control group (and of the groups above it).
// At least 1; read once.
int usable();

// How many threads each kind of pass computes on. A live pass and a final pass may run at the
// same time: together they take no more than the usable cores (unless there is only one).
struct ThreadPlan
{
    int finalPass = 1;
    int livePass = 1;
};
ThreadPlan planFor(int cores);
ThreadPlan plan();

// A pass never gets more threads than this, whisper.cpp's own default. Its threads meet at every
// step of a computation, so each one that loses its core to other work holds up the others: on a
// busy machine (load 46-60 on 8 cores) stock whisper-cli took 2 s for a 5-7 s sentence on 1 or 2
// threads, 26-34 s on 4 and 64 s on 6, while on an idle one 6 threads gain little over 4.
inline constexpr int maximumThreads = 4;

// The threads a pass planned for `planned` threads takes now: no more than the usable cores that
// other runnable tasks leave free, yet at least two (one if planned so). Read when a pass starts.
int threadsNow(int planned);
// The same given the usable cores and the other tasks runnable at the moment.
int threadsFor(int planned, int usableCores, int otherRunnableTasks);

// Whole processors granted by a cgroup v2 "cpu.max" file ("max 100000" grants no limit), or by
// cgroup v1's "cpu.cfs_quota_us" and "cpu.cfs_period_us" (a quota of -1 is no limit). Nothing
// when unlimited or unreadable; at least 1 otherwise.
std::optional<int> processorsOfCpuMax(const QByteArray &cpuMax);
std::optional<int> processorsOfCfsQuota(const QByteArray &quotaMicroseconds, const QByteArray &periodMicroseconds);

} // namespace CpuCores
