// Lockstep between the virtual clock and a module thread that polls a
// sample, so that a test or a tool can advance time and know that the
// poller has seen the new position before time moves again; no one sleeps
// for a guessed time.
//
// The protocol. The module's fill thread begins every cycle by asking the
// host whether its sample still plays, and only then asks for pause,
// duration and position and writes. The player counts those questions per
// sample (PollCounter). An advance reads the count c after the clock has
// moved; question c + 1 therefore begins a cycle that sees the new
// position, and question c + 2 comes after that cycle has written all it
// writes. Lockstep::Advance returns at question c + 2, or as soon as the
// caller's predicate says that no thread polls the sample any more (the
// fill ended, or the sample stopped and the fill removed it).
//
// What the mixer relies on. The fill thread writes only bytes of the ring
// that the position it read has passed; the mixer reads, under the
// player's lock, only bytes ahead of the position. Within an advance both
// happen at once on different bytes. Across advances the player's lock and
// the counter's lock order them: the mixer's reads come before the fill's
// position question, and the fill's writes come before its next question,
// which the advance waits for. An advance that is not in lockstep while a
// fill thread runs has no such order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace simhost {

class Player;

// Counts, per sample, the questions "does it still play?" that pollers ask.
class PollCounter {
public:
    void Note(int32_t handle);
    uint64_t Count(int32_t handle) const;
    // Waits until Count(handle) reaches `target` or `gone()` holds; false if
    // `deadline` passes first. `gone` is called without any lock held, on
    // every question about any sample and at least once a millisecond (it
    // may turn true without a question, when a thread ends).
    bool WaitFor(int32_t handle, uint64_t target, const std::function<bool()>& gone,
                 std::chrono::steady_clock::time_point deadline) const;
    // Calls `observer(handle)` at every question, on the thread that asks
    // and under the counter's lock, so that a test can tell which threads
    // poll a sample; an empty one calls nothing.
    void SetObserver(std::function<void(int32_t)> observer);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable noted_;
    std::map<int32_t, uint64_t> counts_;
    std::function<void(int32_t)> observer_;
};

class Lockstep {
public:
    // `limit` bounds each wait; it is a safety net, not a timing: a poller
    // that has not answered within it is taken as hung.
    explicit Lockstep(Player& player,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Advances the clock by `milliseconds`. When `handle` > 0 and
    // `pollerGone()` is false, returns once the sample's poller has run a
    // whole cycle after the advance, or once `pollerGone()` holds. Returns
    // false when neither happened within the limit.
    [[nodiscard]] bool Advance(uint32_t milliseconds, int32_t handle,
                               const std::function<bool()>& pollerGone);

private:
    Player& player_;
    std::chrono::milliseconds limit_;
};

}  // namespace simhost
