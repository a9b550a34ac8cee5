// Who may hear a run object's music: one small state machine per RunState,
// the one place that decides whether its merged sample may sound. It is
// also the owner, in the bank's list, of the samples generated for that
// music, and lives as long as the state or a playback of it.
//
//   live ──park(keep playing)──▶ parked, playing ──adopt──▶ live
//   live ──park(silent)────────▶ parked, silent  ──adopt──▶ live
//   live, parked ──end─────────▶ gone (for good)
//
// - live: the object is in the running frame; its music plays and is filled.
// - parked, playing: a global object left its frame with the application
//   option that keeps music playing; music started before or by a worker
//   running now goes on into the next frame.
// - parked, silent: the same without that option; the merged sample was
//   stopped, and no play request made before the park will ever sound.
// - gone: the object was destroyed, or its parked state purged or
//   discarded; nothing of it sounds any more.
//
// A play request carries the ticket it was made under; parking silent and
// ending both move to a new ticket, so a worker that decides to play late
// finds its request void. The decision and the host's play call happen
// under one lock, and so does every stop that a transition makes, so a
// destroy either comes before the play (which then does not happen) or
// after it (and stops it). Every transition is checked here; one that does
// not apply from the current state is refused and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace tornello {

class MusicLife {
public:
    enum class Audience : uint8_t { kLive, kParkedPlaying, kParkedSilent, kGone };

    MusicLife() = default;
    // The merged samples of this music stay in the bank, for the next
    // merge of the same name to take over.
    ~MusicLife();
    MusicLife(const MusicLife&) = delete;
    MusicLife& operator=(const MusicLife&) = delete;

    // [host] The ticket of a play request made now.
    uint32_t Ticket() const;

    // [worker | host & merge claimed] Runs `play` (the host's play call)
    // when the request of `ticket` may still sound; true when it ran.
    template <typename Play>
    bool PlayIfWanted(uint32_t ticket, Play&& play) {
        std::lock_guard lock(mutex_);
        if (!Audible() || ticket != ticket_) return false;
        play();
        return true;
    }

    // [host] The object leaves its frame and its state is stored. Silent:
    // `stop` (the merged sample's stop) runs under the lock, and pending
    // requests become void.
    bool Park(bool keepPlaying, const std::function<void()>& stop);
    // [host] A new object of the same name takes the stored state over.
    bool Adopt();
    // [host] Nothing of this state will sound again; `stop` runs under the
    // lock (pass an empty one to leave what plays playing). Its generated
    // samples become orphans.
    bool End(const std::function<void()>& stop);

    // [any] Runs `change` (a stop, delete or re-prime of the merged
    // sample) under the lock, so that no play decision falls inside it.
    template <typename Change>
    void Exclusively(Change&& change) {
        std::lock_guard lock(mutex_);
        change();
    }

    // [any]
    Audience Now() const;
    bool Gone() const { return Now() == Audience::kGone; }

private:
    bool Move(Audience from, Audience to);
    bool Audible() const {
        return audience_ == Audience::kLive || audience_ == Audience::kParkedPlaying;
    }

    mutable std::mutex mutex_;
    Audience audience_ = Audience::kLive;
    uint32_t ticket_ = 0;
};

}  // namespace tornello
