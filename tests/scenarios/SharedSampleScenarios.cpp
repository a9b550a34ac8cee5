// Samples that more than one party reads or changes: a source that two
// objects share, a merged sample that another object takes as its source,
// a merged sample that the game deletes, a merge that fails half way, and
// the ring that the player reads while the host's thread restarts the
// pair. What a listener hears is compared byte for byte with the ideal
// stream of the pair as it was when its music started; the sanitizer
// builds watch the copies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/PcmLayout.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/WorkerScenario.h"
#include "tests/unit/OggTestFixtures.h"

namespace scenarios {
namespace {

using simhost::Session;

constexpr int32_t kChannel = 3;

// `seconds` of a chord at `rate`, a different mix on each channel, as
// interleaved floats for the Ogg encoder.
std::vector<float> Chord(uint16_t channels, uint32_t rate, double seconds, double root) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        for (uint16_t c = 0; c < channels; ++c) {
            out.push_back(static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * root * t) +
                                             0.2 * std::sin(2 * std::numbers::pi * root * 1.5 *
                                                            (c + 1) * t)));
        }
    }
    return out;
}

class SharedSamples : public WorkerScenario {
protected:
    // Ticks `on` frame by frame, its clock in lockstep with its fill, for
    // `ms` milliseconds or until its fill has ended and its merged sample
    // no longer plays. Returns the last status.
    int32_t Render(Session::RunObject* on, uint64_t ms) {
        const int32_t merged = Status(on).mergedSample;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this, on] { return FillGone(on); };
        for (uint64_t done = 0; done < ms; done += kFrameMs) {
            session.HandleRunObject(on);
            EXPECT_TRUE(lockstep.Advance(kFrameMs, merged, fillGone)) << "at " << done << " ms";
            if (GeneratingStatus(on) < 0 && !host.player.IsPlaying(merged)) break;
        }
        return GeneratingStatus(on);
    }

    // Milliseconds that the intro and `loops` passes of the loop last, and
    // two frames more.
    static uint64_t StreamMs(const simhost::PcmLayout& format, size_t introBytes,
                             size_t loopBytes, int loops) {
        const uint64_t bytesPerSecond = uint64_t{format.sampleRate} * format.blockAlign;
        return (introBytes + loops * loopBytes) * 1000 / bytesPerSecond + 2 * kFrameMs;
    }

    static std::string Describe(const simhost::SeamComparison& seam, size_t introBytes,
                                size_t loopBytes) {
        return std::to_string(seam.differing) + " of " + std::to_string(seam.compared) +
               " heard bytes differ, first at " + std::to_string(seam.firstDifference) + " (" +
               simhost::DescribeIdealByte(seam.firstDifference, introBytes, loopBytes) + ")";
    }
};

// --- 5. A shared source changed under a running fill ---------------------

// A plays a pair of two 22050 Hz stereo Ogg sources, which its merge keeps
// in that format, and its fill streams the intro. B then plays the same
// intro with a stereo 44100 Hz loop, so B's merge brings the shared intro
// to the richer format, 16-bit stereo 44100 Hz: other bytes, twice as
// many. A must never
// play a byte that is not its pair as its images were when it started:
// either it goes on as if nothing happened, or its fill ends as data lost
// (status -1) where it stopped. It may not end as done (status 0) with a
// cut or wrong stream.
TEST_F(SharedSamples, AFillNeverPlaysBytesOfASourceChangedUnderIt) {
    const int32_t intro = Add(u"intro", fixtures::EncodeTaggedOgg(
                                            2, 22050, Chord(2, 22050, 2.0, 220), {}));
    const int32_t loopA = Add(u"loopA", fixtures::EncodeTaggedOgg(
                                            2, 22050, Chord(2, 22050, 0.5, 330), {}, 2));
    const int32_t loopB = Add(u"loopB", RewrittenPcmWav(2, 44100, Sine(2, 44100, 22050, 700, 0.4)));
    Play(object, intro, loopA, kChannel);
    AwaitWorkers();
    AwaitSourcesStored();
    simhost::PcmLayout format;
    const std::vector<uint8_t> introPcm = StoredPcm(intro, &format);
    const std::vector<uint8_t> loopPcm = StoredPcm(loopA);
    ASSERT_EQ(format.sampleRate, 22050u);
    ASSERT_EQ(format.channels, 2);
    ASSERT_GT(introPcm.size(), 2 * loopPcm.size()) << "the fill must still stream the intro";
    const int32_t mergedA = Status().mergedSample;
    ASSERT_TRUE(host.player.IsPlaying(mergedA));

    // A's fill runs and streams the intro.
    simhost::Lockstep lockstep(host.player);
    auto fillGone = [this] { return FillGone(); };
    for (int tick = 0; tick < 3; ++tick) {
        session.HandleRunObject(object);
        ASSERT_TRUE(lockstep.Advance(kFrameMs, mergedA, fillGone));
    }
    const int32_t streaming = GeneratingStatus(object);
    ASSERT_TRUE(streaming == tornello::kFillPrimed || streaming == tornello::kFillIntro)
        << streaming;

    // B converts the shared intro; A's clock stands still meanwhile.
    Session::RunObject* b = session.CreateRunObject(u"b", false);
    Play(b, intro, loopB, kChannel + 1);
    ASSERT_TRUE(PollUntil([this, b] { return Status(b).activeWorkers == 0; },
                          std::chrono::minutes(2)));
    AwaitSourcesStored(b);
    simhost::PcmLayout changed;
    const std::vector<uint8_t> changedPcm = StoredPcm(intro, &changed);
    ASSERT_EQ(changed.sampleRate, 44100u) << "B's merge did not convert the shared intro";
    ASSERT_NE(changedPcm, introPcm);

    const int32_t status =
        Render(object, StreamMs(format, introPcm.size(), loopPcm.size(), 2));
    const std::vector<uint8_t> heard = host.player.Heard(kChannel);
    const simhost::SeamComparison seam = simhost::CompareWithIdeal(heard, introPcm, loopPcm);
    EXPECT_TRUE(seam.Seamless()) << "status " << status << ": "
                                 << Describe(seam, introPcm.size(), loopPcm.size());
    const bool whole = heard.size() >= introPcm.size() + loopPcm.size();
    EXPECT_TRUE(whole || status == tornello::kFillDataLost)
        << "the stream stopped after " << heard.size() << " bytes with status " << status;
    session.DestroyRunObject(b, 0);
}

// --- 6. A merged sample deleted by someone else ----------------------------

// The fill of a pair has finished and its object is gone (its merged
// sample kept playing or stopped, as the application option says); then
// the game deletes the merged sample itself. In each of the next five
// frames an object plays the same pair: its merged sample is in the bank,
// plays, and is heard as the ideal stream; and the bank does not gain a
// sample every frame.
TEST_F(SharedSamples, APairWhoseMergedSampleTheGameDeletedPlaysAgain) {
    uint32_t seed = 1;
    for (const uint16_t optionFlags : {uint16_t{0}, uint16_t{1}}) {
        SCOPED_TRACE("option flags " + std::to_string(optionFlags));
        host.optionFlags = optionFlags;
        const int32_t intro = Add(u"intro", RewrittenNoiseWav(26460, seed++));
        const int32_t loop = Add(u"loop", RewrittenNoiseWav(8820, seed++));
        const std::vector<uint8_t> introPcm = StoredPcm(intro);
        const std::vector<uint8_t> loopPcm = StoredPcm(loop);
        simhost::PcmLayout format;
        StoredPcm(intro, &format);
        const uint64_t renderMs = StreamMs(format, introPcm.size(), loopPcm.size(), 2);

        Play(object, intro, loop, kChannel);
        AwaitWorkers();
        const int32_t first = Status().mergedSample;
        ASSERT_GT(first, 0);
        EXPECT_EQ(Render(object, renderMs), tornello::kFillIdle);
        session.DestroyRunObject(object, 0);
        object = nullptr;
        host.player.Forget(first);  // what the host's own delete does first
        ASSERT_TRUE(host.bank.Delete(first));

        size_t namedAfterSecond = 0;
        for (int frame = 1; frame <= 5; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            object = session.CreateRunObject(u"music", false);
            host.player.ClearHeard();
            Play(object, intro, loop, kChannel);
            AwaitWorkers();
            const int32_t merged = Status().mergedSample;
            EXPECT_TRUE(host.bank.Contains(merged)) << "merged sample " << merged;
            EXPECT_EQ(host.bank.Name(merged), MergedName(intro, loop));
            EXPECT_TRUE(host.player.IsPlaying(merged));
            if (host.bank.Contains(merged)) {
                Render(object, renderMs);
                const simhost::SeamComparison seam = simhost::CompareWithIdeal(
                    host.player.Heard(kChannel), introPcm, loopPcm);
                EXPECT_TRUE(seam.Seamless()) << Describe(seam, introPcm.size(), loopPcm.size());
                EXPECT_GE(seam.compared, introPcm.size() + loopPcm.size());
            }
            session.EndFrame();
            object = nullptr;
            const size_t named = CountNamed(MergedName(intro, loop));
            EXPECT_LE(named, 2u) << "merged samples of the pair in the bank";
            if (frame == 2) namedAfterSecond = named;
            if (frame == 5) {
                EXPECT_LE(named, namedAfterSecond) << "the bank keeps growing";
            }
        }
        object = session.CreateRunObject(u"music", false);
        for (const int32_t handle : PlayingGenerated()) host.player.Stop(handle);
    }
}

// --- 7a. A merged sample deleted while another object reads it -------------

// Object B takes A's merged sample as its intro. B's worker is held where
// its conversion is about to decode that sample; meanwhile A's sample stops
// and A's fill deletes it. Whatever B then does, it may not read the
// deleted image (the address sanitizer build watches).
TEST_F(SharedSamples, AMergedSampleIsNotDeletedUnderAnotherObjectsDecode) {
    Gate& gate = NewGate();
    std::atomic<bool> armed{false};
    WorkerWatch workerB;
    UseRegistry(GatedRegistry([&] {
        if (!armed.exchange(false)) return;
        workerB.Note();
        gate.Pass();
    }));
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(26460, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(17640, 2));
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    const int32_t mergedA = Status().mergedSample;
    ASSERT_GT(mergedA, 0);
    session.HandleRunObject(object);

    Session::RunObject* b = session.CreateRunObject(u"b", false);
    const int32_t loopB = Add(u"loopB", RewrittenNoiseWav(8820, 3));
    armed = true;
    Play(b, mergedA, loopB, kChannel + 1);
    gate.WaitUntilHeld();
    host.player.Stop(mergedA);  // A's music ends; its fill deletes the sample
    const bool deleted = PollUntil([&] { return !host.bank.Contains(mergedA); },
                                   std::chrono::seconds(10));
    gate.Note(deleted ? "A's merged sample deleted" : "A's merged sample still there");
    gate.Open();
    ASSERT_TRUE(workerB.AwaitEnd()) << "B's worker did not end";
    session.DestroyRunObject(b, 0);
}

// --- 7c. A merge that fails after its merged sample was added ---------------

// The loop is no sound the host knows (not converted), so the merge adds
// the merged sample as a copy of it and then cannot find its PCM: a failed
// merge. The status stays 0 ("nothing to fill"), not -1 ("data lost"),
// after the worker and over the next ticks, and the merged sample does not
// stay in the bank.
TEST_F(SharedSamples, AMergeThatFailsLateIsAFailedMergeNotDataLost) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(17640, 1));
    const std::vector<uint8_t> junk(8000, 0x4A);
    const int32_t loop = Add(u"loop", junk);
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    EXPECT_EQ(GeneratingStatus(object), tornello::kFillIdle);
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), 0) << "after the worker";

    simhost::Lockstep lockstep(host.player);
    auto fillGone = [this] { return FillGone(); };
    const int32_t merged = host.bank.Find(MergedName(intro, loop));
    for (int tick = 0; tick < 5; ++tick) {
        session.HandleRunObject(object);
        EXPECT_TRUE(lockstep.Advance(kFrameMs, merged, fillGone));
        EXPECT_EQ(GeneratingStatus(object), tornello::kFillIdle) << "tick " << tick;
    }
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), 0) << "after the ticks";
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

// --- 7d. A same-pair restart while the player reads the ring ---------------

// A mixer thread moves the clock (the player reads the merged sample's
// ring as it mixes) while the host's thread restarts the pair again and
// again; the restart may not write the ring while the player reads it
// (the thread sanitizer build watches). After a restart, what is heard
// starts again at the intro's first byte.
TEST_F(SharedSamples, ARestartWritesNoRingThatThePlayerReads) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(88200, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(44100, 2));
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    const int32_t merged = Status().mergedSample;
    ASSERT_TRUE(host.player.IsPlaying(merged));
    // The fill runs to its end first, in lockstep with the clock: the
    // mixer below moves the clock freely, which a running fill could not
    // follow, and the restarts start no fill (no tick comes).
    simhost::Lockstep lockstep(host.player);
    auto fillGone = [this] { return FillGone(); };
    for (int tick = 0; tick < 500 && !FillGone(); ++tick) {
        ASSERT_TRUE(lockstep.Advance(16, merged, fillGone));
    }
    ASSERT_TRUE(FillGone());
    ASSERT_EQ(Status().fillState, tornello::kFillIdle);
    const std::vector<uint8_t> introPcm = StoredPcm(intro);

    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        while (!stop) host.player.Advance(1);
    });
    for (int restart = 0; restart < 200; ++restart) Play(object, intro, loop, kChannel);
    stop = true;
    mixer.join();

    Play(object, intro, loop, kChannel);
    ASSERT_EQ(Status().mergedSample, merged);
    host.player.ClearHeard();
    host.player.Advance(100);  // less than the ring: no fill needed
    const std::vector<uint8_t> heard = host.player.Heard(kChannel);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), introPcm.begin()))
        << "after a restart the intro is not heard from its start";
}

}  // namespace
}  // namespace scenarios
