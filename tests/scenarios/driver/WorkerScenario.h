// A scenario around objects whose workers and fill threads meet each other
// and the host: gates that hold a worker in its decode, a watch on a
// worker's thread, polls with deadlines, and what the bank and the player
// say about generated samples. Every gate opens and every worker ends
// before the gates and the registry that the workers use go away.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/Session.h"
#include "tests/scenarios/driver/Gate.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/ThreadWatch.h"

namespace scenarios {

using tornello::kGetGeneratingStatus;
using tornello::kPlayTornello;
using tornello::kTornelloPreLoad;
inline constexpr uint32_t kFrameMs = 16;

// Polls `done` on the calling thread until it holds; false once `limit`
// has passed. Yields (or, when asked, mostly spins) rather than sleeps, so
// that a condition that holds for a moment only is seen soon after it
// begins.
template <typename Condition>
bool PollUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(30),
               bool yield = true) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (unsigned polls = 1; !done(); ++polls) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // A spinning poll still lets a thread on the same processor run now
        // and then.
        if (yield || polls % 64 == 0) std::this_thread::yield();
    }
    return true;
}

inline bool IsGenerated(const std::u16string& name) { return name.rfind(u"gen_", 0) == 0; }

inline std::u16string MergedName(int32_t intro, int32_t loop) {
    const std::string text = "gen_" + std::to_string(intro) + "_" + std::to_string(loop);
    return std::u16string(text.begin(), text.end());
}

// The thread of the first worker that notes itself (from inside a host
// call, such as a decoder being made), to wait until it has ended.
class WorkerWatch {
public:
    void Note() {
        std::lock_guard lock(mutex_);
        if (!ended_) ended_ = WatchThisThread();
    }
    bool Ended() {
        std::lock_guard lock(mutex_);
        return ended_ && ended_();
    }
    [[nodiscard]] bool AwaitEnd() {
        return PollUntil([this] { return Ended(); }, std::chrono::minutes(2));
    }

private:
    std::mutex mutex_;
    std::function<bool()> ended_;
};

class WorkerScenario : public ObjectScenario {
protected:
    void TearDown() override {
        for (const auto& gate : gates_) gate->Open();
        session.EndApp();  // waits for the module's workers
        ObjectScenario::TearDown();
    }

    Gate& NewGate(int holds = Gate::kEveryPass,
                  std::chrono::milliseconds limit = std::chrono::minutes(1)) {
        gates_.push_back(std::make_unique<Gate>(holds, limit));
        return *gates_.back();
    }

    void UseRegistry(std::unique_ptr<simhost::SoundFormatRegistry> other) {
        registry = std::move(other);
        host.registry = registry.get();
    }

    void Play(simhost::Session::RunObject* on, int32_t intro, int32_t loop, int32_t channel) {
        session.RunAction(on, kPlayTornello,
                          {simhost::SampleParam(intro), simhost::SampleParam(loop),
                           simhost::NumberParam(channel), simhost::NumberParam(0)});
    }

    // The value of getGeneratingStatus for `on`.
    int32_t GeneratingStatus(simhost::Session::RunObject* on) {
        return session.Expression(on, kGetGeneratingStatus);
    }

    // The bank's generated samples that the player still plays.
    std::vector<int32_t> PlayingGenerated() {
        std::vector<int32_t> playing;
        for (const int32_t handle : host.bank.Handles()) {
            const auto name = host.bank.Name(handle);
            if (name && IsGenerated(*name) && host.player.IsPlaying(handle)) {
                playing.push_back(handle);
            }
        }
        return playing;
    }

    // Samples of the bank with this name.
    size_t CountNamed(const std::u16string& name) {
        size_t count = 0;
        for (const int32_t handle : host.bank.Handles()) {
            if (host.bank.Name(handle) == name) ++count;
        }
        return count;
    }

    size_t Plays() { return host.player.PlayCalls().size(); }

private:
    std::vector<std::unique_ptr<Gate>> gates_;
};

}  // namespace scenarios
