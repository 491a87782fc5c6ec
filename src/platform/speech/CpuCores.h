#pragma once

// The number of physical processor cores (hyper-threads counted once), at least 1.
namespace CpuCores {
int physical();
} // namespace CpuCores
