#pragma once

#include <chrono>
#include <thread>

namespace calvora::test {

/// Checks `condition` until it holds or `timeout` has passed, running
/// `between` (say, the pending events of a user-interface thread) and
/// sleeping a little between two checks. True when the condition held.
template <typename Condition, typename Between>
bool waitUntil(Condition&& condition, std::chrono::milliseconds timeout, Between&& between)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        between();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// The same with nothing to run between the checks.
template <typename Condition>
bool waitUntil(Condition&& condition, std::chrono::milliseconds timeout)
{
    return waitUntil(condition, timeout, [] {});
}

} // namespace calvora::test
