// A step at which a module thread waits until the test lets it go, and a
// sound-format registry whose "wav" decoder is made only past such a step.
// Scenarios use them to put a worker's decode at a fixed place among the
// host's calls, so that the order of events is the test's, not the
// scheduler's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {

// Records the order of what happened ("worker held", "released" and what
// the test notes), so that a call that waited for the held worker shows as
// coming after "released" instead of hanging: a held worker lets itself go
// after `limit` and records "gave up waiting".
class Gate {
public:
    static constexpr int kEveryPass = std::numeric_limits<int>::max();

    // Holds the first `holds` passes; later ones go straight through
    // unrecorded. By default every pass is held (and recorded) until Open.
    explicit Gate(int holds = kEveryPass,
                  std::chrono::milliseconds limit = std::chrono::minutes(1))
        : holdsLeft_(holds), limit_(limit) {}

    void Pass() {
        std::unique_lock lock(mutex_);
        if (holdsLeft_ == 0) return;
        --holdsLeft_;
        events_.push_back("worker held");
        changed_.notify_all();
        if (!changed_.wait_for(lock, limit_, [this] { return open_; })) {
            events_.push_back("gave up waiting");
        }
    }

    // Waits until a worker has come to the gate (or a minute has passed).
    void WaitUntilHeld() { WaitFor("worker held", std::chrono::minutes(1)); }

    // Waits until `event` has been recorded; false when `limit` passed first.
    bool WaitFor(const std::string& event, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const std::string& e : events_) {
                if (e == event) return true;
            }
            return false;
        });
    }

    void Note(const std::string& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }

    // Lets every held worker go; "released" is recorded once.
    void Open() {
        std::lock_guard lock(mutex_);
        if (open_) return;
        open_ = true;
        events_.push_back("released");
        changed_.notify_all();
    }

    std::vector<std::string> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int holdsLeft_;
    std::chrono::milliseconds limit_;
    std::vector<std::string> events_;
};

// The standard registry, with a "wav" entry that calls `beforeDecoder` on
// the thread that asks for a decoder, before the decoder is made.
inline std::unique_ptr<simhost::SoundFormatRegistry> GatedRegistry(
    std::function<void()> beforeDecoder) {
    using simhost::SoundFormatRegistry;
    auto decoderFor = [](std::u16string_view type) {
        return SoundFormatRegistry::DecoderFor(type, simhost::kDefaultDecodeMode,
                                               ScenarioDecodeReads());
    };
    auto wav = decoderFor(u"wav");
    std::vector<SoundFormatRegistry::Entry> entries;
    entries.push_back({u"aiff", {}});
    entries.push_back({u"wav", [beforeDecoder = std::move(beforeDecoder), wav] {
                           beforeDecoder();
                           return wav();
                       }});
    entries.push_back({u"ogg", decoderFor(u"ogg")});
    entries.push_back({u"mp3", decoderFor(u"mp3")});
    return std::make_unique<SoundFormatRegistry>(std::move(entries));
}

// The standard registry, with a "wav" decoder made only once `gate` lets
// the worker go.
inline std::unique_ptr<simhost::SoundFormatRegistry> GatedRegistry(Gate& gate) {
    return GatedRegistry([&gate] { gate.Pass(); });
}

}  // namespace scenarios
