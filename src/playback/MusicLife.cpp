#include "playback/MusicLife.h"

#include "bank/SampleBank.h"

namespace tornello {

MusicLife::~MusicLife() { ReleaseGeneratedSamples(this); }

// With the lock held: the one table of allowed transitions.
bool MusicLife::Move(Audience from, Audience to) {
    auto allowed = [](Audience a, Audience b) {
        switch (b) {
            case Audience::kParkedPlaying:
            case Audience::kParkedSilent:
                return a == Audience::kLive;
            case Audience::kLive:
                return a == Audience::kParkedPlaying || a == Audience::kParkedSilent;
            case Audience::kGone:
                return a != Audience::kGone;
        }
        return false;
    };
    if (!allowed(from, to)) return false;
    audience_ = to;
    // Requests made before a silent park or an end never sound.
    if (to == Audience::kParkedSilent || to == Audience::kGone) ++ticket_;
    return true;
}

uint32_t MusicLife::Ticket() const {
    std::lock_guard lock(mutex_);
    return ticket_;
}

bool MusicLife::Park(bool keepPlaying, const std::function<void()>& stop) {
    std::lock_guard lock(mutex_);
    if (!Move(audience_, keepPlaying ? Audience::kParkedPlaying : Audience::kParkedSilent)) {
        return false;
    }
    if (!keepPlaying && stop) stop();
    return true;
}

bool MusicLife::Adopt() {
    std::lock_guard lock(mutex_);
    return Move(audience_, Audience::kLive);
}

bool MusicLife::End(const std::function<void()>& stop) {
    std::lock_guard lock(mutex_);
    if (!Move(audience_, Audience::kGone)) return false;
    if (stop) stop();
    // Its merged samples are nobody's from now on, even while a fill still
    // writes music that plays on: the next merge of the same name may take
    // one over once it no longer plays (the fill then finds it changed).
    ReleaseGeneratedSamples(this);
    return true;
}

MusicLife::Audience MusicLife::Now() const {
    std::lock_guard lock(mutex_);
    return audience_;
}

}  // namespace tornello
