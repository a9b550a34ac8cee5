#include "simhost/Lockstep.h"

#include <algorithm>
#include <utility>

#include "simhost/Player.h"

namespace simhost {

void PollCounter::Note(int32_t handle) {
    {
        std::lock_guard lock(mutex_);
        ++counts_[handle];
        if (observer_) observer_(handle);
    }
    noted_.notify_all();
}

void PollCounter::SetObserver(std::function<void(int32_t)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

uint64_t PollCounter::Count(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(handle);
    return found == counts_.end() ? 0 : found->second;
}

bool PollCounter::WaitFor(int32_t handle, uint64_t target, const std::function<bool()>& gone,
                          std::chrono::steady_clock::time_point deadline) const {
    // The predicate may read the module's state or ask the host, so it runs
    // outside the lock. A thread that ends asks nothing as it goes, so the
    // predicate is also looked at once a millisecond; that is a re-check,
    // not a timing that the result depends on.
    constexpr auto kRecheck = std::chrono::milliseconds(1);
    for (;;) {
        if (gone()) return true;
        std::unique_lock lock(mutex_);
        auto reached = [&] {
            auto found = counts_.find(handle);
            return found != counts_.end() && found->second >= target;
        };
        if (reached()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        noted_.wait_until(lock, std::min(deadline, now + kRecheck));
        if (reached()) return true;
    }
}

Lockstep::Lockstep(Player& player, std::chrono::milliseconds limit)
    : player_(player), limit_(limit) {}

bool Lockstep::Advance(uint32_t milliseconds, int32_t handle,
                       const std::function<bool()>& pollerGone) {
    player_.Advance(milliseconds);
    if (handle <= 0) return true;
    // Read after the advance: a question counted before this read may have
    // seen the old position, every later one sees the new.
    const uint64_t seen = player_.Polls().Count(handle);
    return player_.Polls().WaitFor(handle, seen + 2, pollerGone,
                                   std::chrono::steady_clock::now() + limit_);
}

}  // namespace simhost
