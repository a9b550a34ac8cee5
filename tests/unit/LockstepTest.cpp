// Lockstep between the virtual clock and a thread that polls a sample the
// way the module's fill thread does: the advance returns only after the
// poller has seen the new position and written behind it, so the mixer
// hears what the poller wrote, and TSan sees the writes and the mixer's
// reads ordered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "simhost/Lockstep.h"
#include "simhost/Player.h"
#include "simhost/SoundBank.h"
#include "tests/unit/PcmWavFixture.h"

namespace simhost {
namespace {

using fixtures::PcmByte;
using fixtures::PcmWav;
using fixtures::PcmWavShape;

// 100 frames at 1000 Hz, 16-bit mono: two bytes a millisecond, 200 in all.
const PcmWavShape kShape{1000, 1, 100, 5, 16, false};
constexpr uint32_t kRingBytes = 200;
constexpr uint32_t kDataOffset = 44;

// Polls like the fill thread: whether the sample plays, whether it is
// paused, its position; then, during the first play only, overwrites each
// byte that the position has passed with its value plus one. Ends when the
// sample no longer plays or when asked to.
class FakeFill {
public:
    FakeFill(Player& player, SoundBank& bank, int32_t handle)
        : player_(player), bank_(bank), handle_(handle), thread_([this] { Run(); }) {}
    ~FakeFill() {
        quit_ = true;
        thread_.join();
    }
    bool Gone() const { return gone_; }
    uint32_t LastSeenMs() const { return lastSeenMs_; }
    void Quit() { quit_ = true; }

private:
    void Run() {
        uint32_t written = 0;
        while (!quit_) {
            if (!player_.IsPlaying(handle_)) break;
            if (!player_.IsPaused(handle_)) {
                const uint32_t position = player_.PositionMs(handle_);
                lastSeenMs_ = position;
                const uint32_t cursor = position * 2;
                // A cursor behind the bytes written means the first play ended.
                const uint32_t until = cursor < written ? kRingBytes : cursor;
                uint8_t* ring = bank_.Data(handle_) + kDataOffset;
                for (; written < until; ++written) ring[written] = PcmByte(written, kShape.seed) + 1;
            }
            std::this_thread::yield();
        }
        gone_ = true;
    }

    Player& player_;
    SoundBank& bank_;
    const int32_t handle_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> gone_{false};
    std::atomic<uint32_t> lastSeenMs_{0};
    std::thread thread_;
};

class LockstepTest : public ::testing::Test {
protected:
    LockstepTest() {
        const auto image = PcmWav(kShape);
        handle = bank.Add(u"merged", image.data(), static_cast<uint32_t>(image.size()));
    }

    SoundBank bank;
    Player player{bank};
    Lockstep lockstep{player};
    int32_t handle = 0;
};

TEST_F(LockstepTest, AfterEachAdvanceThePollerHasSeenThePositionAndWrittenBehindIt) {
    player.Play({handle, 0, 16, 0, 1});
    FakeFill fill(player, bank, handle);
    for (int step = 0; step < 60; ++step) {
        ASSERT_TRUE(lockstep.Advance(7, handle, [&] { return fill.Gone(); })) << step;
        EXPECT_EQ(fill.LastSeenMs(), player.PositionMs(handle)) << step;
    }
    // 420 ms: the first play as stored, then every byte as the poller
    // rewrote it, heard in time although each was written only after it
    // had been played once.
    const std::vector<uint8_t> heard = player.Heard(1);
    ASSERT_EQ(heard.size(), 840u);
    for (uint32_t t = 0; t < heard.size(); ++t) {
        const uint8_t original = PcmByte(t % kRingBytes, kShape.seed);
        const uint8_t expected = t < kRingBytes ? original : static_cast<uint8_t>(original + 1);
        ASSERT_EQ(heard[t], expected) << "heard byte " << t;
    }
}

TEST_F(LockstepTest, AnAdvanceReturnsOnceThePollerIsGone) {
    // The loop count runs out within the advance: the poller finds the
    // sample stopped and ends without asking for a position.
    player.Play({handle, 0, 16, 1, 1});
    FakeFill ending(player, bank, handle);
    EXPECT_TRUE(lockstep.Advance(150, handle, [&] { return ending.Gone(); }));
    EXPECT_TRUE(ending.Gone());

    // A poller that ends by itself between two questions.
    player.Play({handle, 0, 16, 0, 1});
    FakeFill quitting(player, bank, handle);
    quitting.Quit();
    EXPECT_TRUE(lockstep.Advance(10, handle, [&] { return quitting.Gone(); }));
}

TEST_F(LockstepTest, APausedSampleIsStillPolled) {
    player.Play({handle, 0, 16, 0, 1});
    FakeFill fill(player, bank, handle);
    ASSERT_TRUE(lockstep.Advance(20, handle, [&] { return fill.Gone(); }));
    player.Pause(handle);
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(lockstep.Advance(20, handle, [&] { return fill.Gone(); }));
    }
    EXPECT_EQ(fill.LastSeenMs(), 20u);
    EXPECT_EQ(player.HeardSize(1), 40u);
}

TEST_F(LockstepTest, WithoutAPollerOnlyTheSafetyLimitEndsTheWait) {
    player.Play({handle, 0, 16, 0, 1});
    Lockstep impatient(player, std::chrono::milliseconds(20));
    EXPECT_FALSE(impatient.Advance(10, handle, [] { return false; }));
    // Nothing to wait for: no sample named, or its poller already gone.
    EXPECT_TRUE(impatient.Advance(10, 0, [] { return false; }));
    EXPECT_TRUE(impatient.Advance(10, handle, [] { return true; }));
    EXPECT_EQ(player.PositionMs(handle), 30u);
}

TEST(PollCounter, CountsQuestionsPerSample) {
    SoundBank bank;
    Player player(bank);
    player.IsPlaying(3);
    player.IsPlaying(3);
    player.IsPlaying(4);
    player.IsPaused(3);
    player.PositionMs(3);
    EXPECT_EQ(player.Polls().Count(3), 2u);
    EXPECT_EQ(player.Polls().Count(4), 1u);
    EXPECT_EQ(player.Polls().Count(5), 0u);
}

}  // namespace
}  // namespace simhost
