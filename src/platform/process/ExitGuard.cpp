#include "ExitGuard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> guarding {false};

// Runs inside exit(), before the destructors of the static objects made before the guard.
void endAtOnce(int status, void *)
{
    if (!guarding.load())
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace

ExitGuard::ExitGuard()
{
    static const bool registered = ::on_exit(endAtOnce, nullptr) == 0;
    guarding.store(registered);
}

ExitGuard::~ExitGuard()
{
    guarding.store(false);
}

void ExitGuard::renew()
{
    if (guarding.load())
        ::on_exit(endAtOnce, nullptr);
}
