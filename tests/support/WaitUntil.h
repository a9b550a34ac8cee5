// Waiting for what a test can observe instead of for a guessed time: a
// predicate polled with a short sleep until it holds. The deadline is a
// safety net for a thread that hangs, never a timing a result depends on.
#pragma once

#include <chrono>
#include <thread>
#include <utility>

namespace testsupport {

// Whether `holds()` became true before `deadline` passed.
template <typename Predicate>
bool WaitUntil(Predicate holds, std::chrono::steady_clock::time_point deadline) {
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return holds();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The same, with a limit counted from now.
template <typename Predicate, typename Rep, typename Period>
bool WaitUntil(Predicate holds, std::chrono::duration<Rep, Period> limit) {
    return WaitUntil(std::move(holds), std::chrono::steady_clock::now() + limit);
}

}  // namespace testsupport
