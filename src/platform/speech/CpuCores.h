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

// Passes never get more threads than this: beyond it the steps are too small to share out, and
// a whisper.cpp pass gets no faster.
inline constexpr int maximumThreads = 8;

// Whole processors granted by a cgroup v2 "cpu.max" file ("max 100000" grants no limit), or by
// cgroup v1's "cpu.cfs_quota_us" and "cpu.cfs_period_us" (a quota of -1 is no limit). Nothing
// when unlimited or unreadable; at least 1 otherwise.
std::optional<int> processorsOfCpuMax(const QByteArray &cpuMax);
std::optional<int> processorsOfCfsQuota(const QByteArray &quotaMicroseconds, const QByteArray &periodMicroseconds);

} // namespace CpuCores
