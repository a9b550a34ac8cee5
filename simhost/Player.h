// The host's channels and play clock: samples played on numbered channels
// with a loop count, their duration and position in milliseconds derived
// from each sample's own format, pause and resume, stop. The clock is
// virtual: it moves only when the host advances it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "simhost/SoundBank.h"

namespace simhost {

struct PlayCall {
    int32_t handle;
    int32_t playValue;
    int32_t playFlags;
    int32_t loopCount;
    int32_t channel;
};

class Player {
public:
    explicit Player(SoundBank& bank) : bank_(bank) {}

    void Play(const PlayCall& call);
    void Stop(int32_t handle);
    // Ends playback of a sample that leaves the bank, without counting a stop.
    void Forget(int32_t handle);
    bool IsPlaying(int32_t handle) const;
    bool IsPaused(int32_t handle) const;
    void Pause(int32_t handle);
    void Resume(int32_t handle);
    uint32_t DurationMs(int32_t handle) const;
    // Position inside the sample; restarts at 0 on every loop.
    uint32_t PositionMs(int32_t handle) const;
    // Moves the clock; loops that run out end their playback.
    void Advance(uint32_t milliseconds);
    uint64_t NowMs() const;

    std::vector<PlayCall> PlayCalls() const;
    std::vector<int32_t> StopCalls() const;

private:
    struct Voice {
        int32_t channel = 0;
        int32_t loopsLeft = 0;   // plays still to come after the current one; <0 endless
        uint64_t elapsedMs = 0;  // time played inside the current play
        bool paused = false;
    };
    uint32_t DurationLocked(int32_t handle) const;

    SoundBank& bank_;
    mutable std::mutex mutex_;
    std::map<int32_t, Voice> voices_;
    uint64_t nowMs_ = 0;
    std::vector<PlayCall> playCalls_;
    std::vector<int32_t> stopCalls_;
};

// Duration in milliseconds of a RIFF WAVE image from its byte rate and data
// size; 0 when the image holds no readable format or data.
uint32_t WavDurationMs(const uint8_t* image, size_t length);

}  // namespace simhost
