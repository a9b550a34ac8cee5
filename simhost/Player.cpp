/*
 * Keeps one Voice per playing sample handle, guarded by mutex_, and logs every play and stop call,
 * with the steady-clock time of each play. The virtual clock nowMs_ moves only in Advance, which
 * mixes each voice from the bank's current image into its channel's heard bytes and drops the
 * voices whose playback ended. Durations and positions are computed from the stored image on each
 * call, rounded as the HostClock asks. AwaitPlay sleeps on played_, which Play notifies after
 * logging.
 */
#include "simhost/Player.h"

#include <algorithm>

#include "simhost/PcmLayout.h"

namespace simhost {

uint32_t WavDurationMs(const uint8_t* image, size_t length, MsRounding rounding) {
    const auto layout = ReadPcmLayout(image, length);
    if (!layout) return 0;
    // A large frame count at a low rate can exceed 32 bits of milliseconds, so the result is
    // clamped to UINT32_MAX.
    return static_cast<uint32_t>(
        std::min<uint64_t>(layout->FramesToMs(layout->Frames(), rounding), UINT32_MAX));
}

void Player::Play(const PlayCall& call) {
    std::lock_guard lock(mutex_);
    playCalls_.push_back(call);
    playTimes_.push_back(std::chrono::steady_clock::now());
    played_.notify_all();
    Voice voice;
    voice.channel = call.channel;
    // A loop count of 3 leaves 2 loops after this one; 0 or less becomes -1, the value kept for a
    // play that lasts until stopped.
    voice.loopsLeft = call.loopCount <= 0 ? -1 : call.loopCount - 1;
    // One sample per channel: a new play replaces what the channel played.
    for (auto it = voices_.begin(); it != voices_.end();) {
        it = it->second.channel == call.channel ? voices_.erase(it) : std::next(it);
    }
    // Playing a handle again replaces its voice as well, so the sample starts over.
    voices_[call.handle] = voice;
}

std::optional<std::chrono::steady_clock::time_point> Player::AwaitPlay(
    size_t before, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so a play logged before the wait starts is seen,
    // and a spurious wakeup does not end the wait early.
    if (!played_.wait_for(lock, limit, [&] { return playTimes_.size() > before; })) {
        return std::nullopt;
    }
    // Index `before` is the first play after those `before`: with before = 2 it is the third play.
    return playTimes_[before];
}

void Player::Stop(int32_t handle) {
    std::lock_guard lock(mutex_);
    // The stop is logged even when the handle is not playing.
    stopCalls_.push_back(handle);
    voices_.erase(handle);
}

void Player::Forget(int32_t handle) {
    std::lock_guard lock(mutex_);
    voices_.erase(handle);
}

bool Player::IsPlaying(int32_t handle) const {
    std::lock_guard lock(mutex_);
    // Counted under the player's lock, so that a question asked before an
    // advance is counted before the advance can take the lock.
    polls_.Note(handle);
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

uint32_t Player::DurationMs(int32_t handle) const {
    // The rounding is copied out under the player's lock, which is released before the bank is
    // inspected.
    const MsRounding rounding = Clock().duration;
    return bank_.Inspect(handle, [rounding](const uint8_t* image, size_t length) {
        return WavDurationMs(image, length, rounding);
    });
}

void Player::SetClock(const HostClock& clock) {
    std::lock_guard lock(mutex_);
    clock_ = clock;
}

HostClock Player::Clock() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

uint32_t Player::PositionMs(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = voices_.find(handle);
    if (found == voices_.end()) return 0;
    const Voice& voice = found->second;
    // The bank is inspected while the player's lock is held, the same order as in Advance: player
    // first, then bank.
    return bank_.Inspect(handle, [&](const uint8_t* image, size_t length) {
        return VoicePositionMs(voice, image, length, clock_);
    });
}

void Player::Advance(uint32_t milliseconds) {
    std::lock_guard lock(mutex_);
    nowMs_ += milliseconds;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        // The channel's heard buffer is created here on first use, so Heard gives an empty vector
        // both before and after a silent advance.
        std::vector<uint8_t>& heard = heard_[voice.channel];
        const bool playing = bank_.Inspect(it->first, [&](const uint8_t* image, size_t length) {
            return MixVoice(voice, image, length, milliseconds, heard);
        });
        // A voice is dropped when the mix answers false, which Advance treats as the end of its
        // playback.
        it = playing ? std::next(it) : voices_.erase(it);
    }
}

uint64_t Player::NowMs() const {
    std::lock_guard lock(mutex_);
    return nowMs_;
}

std::vector<uint8_t> Player::Heard(int32_t channel) const {
    std::lock_guard lock(mutex_);
    auto found = heard_.find(channel);
    // The bytes are copied out under the lock, so the caller keeps a snapshot that later mixing
    // does not change.
    return found == heard_.end() ? std::vector<uint8_t>{} : found->second;
}

size_t Player::HeardSize(int32_t channel) const {
    std::lock_guard lock(mutex_);
    auto found = heard_.find(channel);
    return found == heard_.end() ? 0 : found->second.size();
}

void Player::ClearHeard() {
    std::lock_guard lock(mutex_);
    heard_.clear();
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
