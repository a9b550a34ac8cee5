#include "simhost/Player.h"

#include <cstring>

namespace simhost {
namespace {

uint32_t ReadU32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

}  // namespace

uint32_t WavDurationMs(const uint8_t* image, size_t length) {
    if (image == nullptr || length < 12 || std::memcmp(image, "RIFF", 4) != 0) return 0;
    uint32_t byteRate = 0;
    uint64_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= length) {
        const uint32_t size = ReadU32(&image[pos + 4]);
        if (std::memcmp(&image[pos], "fmt ", 4) == 0 && pos + 20 <= length && size >= 12) {
            byteRate = ReadU32(&image[pos + 16]);
        } else if (std::memcmp(&image[pos], "data", 4) == 0) {
            dataSize = std::min<uint64_t>(size, length - (pos + 8));
            break;
        }
        pos += 8 + size + (size & 1);
    }
    if (byteRate == 0) return 0;
    return static_cast<uint32_t>(dataSize * 1000 / byteRate);
}

void Player::Play(const PlayCall& call) {
    std::lock_guard lock(mutex_);
    playCalls_.push_back(call);
    Voice voice;
    voice.channel = call.channel;
    voice.loopsLeft = call.loopCount <= 0 ? -1 : call.loopCount - 1;
    // One sample per channel: a new play replaces what the channel played.
    for (auto it = voices_.begin(); it != voices_.end();) {
        it = it->second.channel == call.channel ? voices_.erase(it) : std::next(it);
    }
    voices_[call.handle] = voice;
}

void Player::Stop(int32_t handle) {
    std::lock_guard lock(mutex_);
    stopCalls_.push_back(handle);
    voices_.erase(handle);
}

void Player::Forget(int32_t handle) {
    std::lock_guard lock(mutex_);
    voices_.erase(handle);
}

bool Player::IsPlaying(int32_t handle) const {
    std::lock_guard lock(mutex_);
    return voices_.count(handle) != 0;
}

bool Player::IsPaused(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = voices_.find(handle);
    return found != voices_.end() && found->second.paused;
}

void Player::Pause(int32_t handle) {
    std::lock_guard lock(mutex_);
    if (auto found = voices_.find(handle); found != voices_.end()) found->second.paused = true;
}

void Player::Resume(int32_t handle) {
    std::lock_guard lock(mutex_);
    if (auto found = voices_.find(handle); found != voices_.end()) found->second.paused = false;
}

uint32_t Player::DurationLocked(int32_t handle) const {
    return bank_.Inspect(handle, WavDurationMs);
}

uint32_t Player::DurationMs(int32_t handle) const {
    std::lock_guard lock(mutex_);
    return DurationLocked(handle);
}

uint32_t Player::PositionMs(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = voices_.find(handle);
    if (found == voices_.end()) return 0;
    return static_cast<uint32_t>(found->second.elapsedMs);
}

void Player::Advance(uint32_t milliseconds) {
    std::lock_guard lock(mutex_);
    nowMs_ += milliseconds;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        const uint32_t duration = DurationLocked(it->first);
        bool ended = false;
        if (!voice.paused) {
            voice.elapsedMs += milliseconds;
            while (duration > 0 && voice.elapsedMs >= duration) {
                voice.elapsedMs -= duration;
                if (voice.loopsLeft == 0) {
                    ended = true;
                    break;
                }
                if (voice.loopsLeft > 0) --voice.loopsLeft;
            }
            if (duration == 0) ended = true;
        }
        it = ended ? voices_.erase(it) : std::next(it);
    }
}

uint64_t Player::NowMs() const {
    std::lock_guard lock(mutex_);
    return nowMs_;
}

std::vector<PlayCall> Player::PlayCalls() const {
    std::lock_guard lock(mutex_);
    return playCalls_;
}

std::vector<int32_t> Player::StopCalls() const {
    std::lock_guard lock(mutex_);
    return stopCalls_;
}

}  // namespace simhost
