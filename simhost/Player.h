// The host's channels and play clock: samples played on numbered channels
// with a loop count, their duration and position in milliseconds derived
// from each sample's own format, pause and resume, stop. The clock is
// virtual: it moves only when the host advances it, and as it moves the
// mixer plays every voice from the sample's stored image as it is at that
// moment, so that what the module writes into a playing sample is what is
// heard. Everything played is appended to the "heard" stream of its
// channel.
//
// Thread-safety: every method may be called from any thread (the host's
// thread, the module's workers and its fill thread). The mixer reads stored
// images under the bank's lock, but the module writes into them through
// the bank's data pointer without any lock; see Lockstep.h for the order
// that keeps those reads and writes apart.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "simhost/Lockstep.h"
#include "simhost/Mixer.h"
#include "simhost/SoundBank.h"

namespace simhost {

struct PlayCall {
    int32_t handle;
    int32_t playValue;
    int32_t playFlags;
    int32_t loopCount;  // plays in all; 0 or less plays until stopped
    int32_t channel;
};

class Player {
public:
    explicit Player(SoundBank& bank) : bank_(bank) {}

    void Play(const PlayCall& call);
    void Stop(int32_t handle);
    // Ends playback of a sample that leaves the bank, without counting a stop.
    void Forget(int32_t handle);
    // A paused sample still plays. Each question is counted in Polls().
    bool IsPlaying(int32_t handle) const;
    bool IsPaused(int32_t handle) const;
    void Pause(int32_t handle);
    void Resume(int32_t handle);
    uint32_t DurationMs(int32_t handle) const;
    // Position inside the sample, restarting at 0 on every loop, unless the
    // clock keeps it growing across plays.
    uint32_t PositionMs(int32_t handle) const;
    // How durations and positions are reported; see HostClock.
    void SetClock(const HostClock& clock);
    HostClock Clock() const;
    // Moves the clock and mixes what plays meanwhile; loops that run out
    // end their playback. With a module thread polling a sample, advance
    // through Lockstep instead.
    void Advance(uint32_t milliseconds);
    uint64_t NowMs() const;

    // The bytes heard on a channel so far, in the format of the samples
    // played there; pauses and silence add nothing.
    std::vector<uint8_t> Heard(int32_t channel) const;
    size_t HeardSize(int32_t channel) const;
    void ClearHeard();

    PollCounter& Polls() { return polls_; }
    std::vector<PlayCall> PlayCalls() const;
    std::vector<int32_t> StopCalls() const;
    // Blocks until more than `before` plays were asked for, or `limit`
    // passed; the time the first play after those `before` was asked for,
    // or nothing. A waiter that polls would take a core from the threads
    // it waits for.
    std::optional<std::chrono::steady_clock::time_point> AwaitPlay(
        size_t before, std::chrono::milliseconds limit) const;

private:
    SoundBank& bank_;
    mutable std::mutex mutex_;
    mutable std::condition_variable played_;
    std::vector<std::chrono::steady_clock::time_point> playTimes_;  // one per play call
    std::map<int32_t, Voice> voices_;  // by sample handle
    std::map<int32_t, std::vector<uint8_t>> heard_;  // by channel
    uint64_t nowMs_ = 0;
    HostClock clock_;
    std::vector<PlayCall> playCalls_;
    std::vector<int32_t> stopCalls_;
    mutable PollCounter polls_;
};

// Duration in milliseconds of a RIFF WAVE image, from its whole frames and
// sample rate, rounded as asked; 0 when the image holds no readable format
// or data.
uint32_t WavDurationMs(const uint8_t* image, size_t length,
                       MsRounding rounding = MsRounding::kDown);

}  // namespace simhost
