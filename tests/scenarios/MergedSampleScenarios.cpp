// The merged sample of an intro and a loop as the actions build, prime,
// play and restart it: TornelloPreLoad on the host's thread, PlayTornello
// on a worker for a new pair and on the host's thread for the pair already
// built, and the guards that keep merges, Ogg imports and the object's
// destruction apart.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/Lockstep.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/support/WaitUntil.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;
using simhost::Session;

using tornello::kPlayTornello;
using tornello::kTornelloPreLoad;

constexpr uint32_t kLayoutBOffset = 46;
constexpr uint32_t kFrameMs = 16;

std::u16string MergedName(int32_t intro, int32_t loop) {
    auto decimal = [](int32_t value) {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    };
    return u"gen_" + decimal(intro) + u"_" + decimal(loop);
}

class MergedSample : public ObjectScenario {
protected:
    void PreLoad(int32_t intro, int32_t loop) {
        session.RunAction(object, kTornelloPreLoad, {SampleParam(intro), SampleParam(loop)});
    }

    void Play(int32_t intro, int32_t loop, int32_t channel = 1, int32_t loops = 0) {
        session.RunAction(object, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                                  NumberParam(channel), NumberParam(loops)});
    }

    // The PCM of a sample that the conversion has rewritten.
    std::vector<uint8_t> StoredPcm(int32_t handle) {
        const auto image = ReadLayoutB(host.bank.Image(handle));
        EXPECT_TRUE(image.has_value()) << "sample " << handle;
        return image ? image->pcm : std::vector<uint8_t>();
    }

    // A pair of noise (an intro of 6000 bytes, a loop of 10000) played and
    // merged, with what priming put in the merged sample.
    struct BuiltPair {
        int32_t intro, loop, merged;
        std::vector<uint8_t> primed;
    };
    BuiltPair PlayANewPair() {
        BuiltPair pair{};
        pair.intro = Add(u"intro", RewrittenNoiseWav(6000, 1));
        pair.loop = Add(u"loop", RewrittenNoiseWav(10000, 2));
        Play(pair.intro, pair.loop);
        AwaitWorkers();
        pair.merged = Status().mergedSample;
        pair.primed = StoredPcm(pair.merged);
        return pair;
    }

    // Ticks the object and moves the clock `stepMs` at a time, in lockstep
    // with its fill, until the fill reaches `fillState`; false when it has
    // not after 200 ticks. The fill stays where it is until the clock moves
    // again.
    bool FillUntil(int32_t fillState, uint32_t stepMs) {
        const int32_t merged = Status().mergedSample;
        simhost::Lockstep lockstep(host.player);
        for (int tick = 0; tick < 200 && Status().fillState != fillState; ++tick) {
            session.HandleRunObject(object);
            if (!lockstep.Advance(stepMs, merged, [this] { return FillGone(); })) return false;
        }
        return Status().fillState == fillState;
    }

    // Plays the whole stream of the pair: the fill ends, leaving the ring
    // holding the loop and nothing to fill.
    void FillToTheEnd() {
        ASSERT_TRUE(FillUntil(tornello::kFillIdle, kFrameMs));
        ASSERT_TRUE(testsupport::WaitUntil([this] { return FillGone(); }, std::chrono::minutes(1)));
        ASSERT_FALSE(Status().generationActive);
    }
};

// What priming leaves: the stream's first ring-length bytes (the intro's
// beginning and, for a shorter intro, the loop's beginning after it) and
// the positions from which the fill goes on.
TEST_F(MergedSample, PreLoadBuildsAndPrimesWithoutPlaying) {
    const struct {
        int32_t introBytes, loopBytes;
        int32_t introShorter, sourceReadPos, writePos;
    } cases[] = {
        {100000, 300000, 1, 200000, 0},
        {200000, 200000, 0, 200000, 200000},
        {500000, 200000, 0, 200000, 200000},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.introBytes << " / " << c.loopBytes);
        const auto introWav = RewrittenNoiseWav(c.introBytes, seed++);
        const auto loopWav = RewrittenNoiseWav(c.loopBytes, seed++);
        const int32_t intro = Add(u"intro", introWav);
        const int32_t loop = Add(u"loop", loopWav);
        PreLoad(intro, loop);

        const tornello::PlaybackStatus status = Status();
        const int32_t merged = status.mergedSample;
        ASSERT_GT(merged, 0);
        EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), merged);
        EXPECT_EQ(status.introSample, intro);
        EXPECT_EQ(status.loopSample, loop);
        EXPECT_EQ(status.introDataOffset, static_cast<int32_t>(kLayoutBOffset));
        EXPECT_EQ(status.introDataSize, c.introBytes);
        EXPECT_EQ(status.mergedDataOffset, static_cast<int32_t>(kLayoutBOffset));
        EXPECT_EQ(status.mergedDataSize, c.loopBytes);
        EXPECT_EQ(status.introShorter, c.introShorter);
        EXPECT_EQ(status.sourceReadPos, c.sourceReadPos);
        EXPECT_EQ(status.writePos, c.writePos);
        EXPECT_EQ(status.playedBytes, 0);
        EXPECT_EQ(status.fillState, tornello::kFillPrimed);
        EXPECT_TRUE(status.generationActive);
        EXPECT_EQ(session.Expression(object, tornello::kGetGeneratingStatus),
                  tornello::kFillPrimed);

        // The sources are rewritten as PCM WAV images with their PCM intact.
        const std::vector<uint8_t> introPcm = PcmOfPcmWav(introWav);
        const std::vector<uint8_t> loopPcm = PcmOfPcmWav(loopWav);
        EXPECT_TRUE(StoredPcm(intro) == introPcm);
        EXPECT_TRUE(StoredPcm(loop) == loopPcm);

        const size_t n = static_cast<size_t>(std::min(c.introBytes, c.loopBytes));
        std::vector<uint8_t> expected(introPcm.begin(), introPcm.begin() + n);
        expected.insert(expected.end(), loopPcm.begin(), loopPcm.begin() + (c.loopBytes - n));
        const std::vector<uint8_t> mergedPcm = StoredPcm(merged);
        ASSERT_EQ(mergedPcm.size(), expected.size());
        const auto mismatch = std::mismatch(mergedPcm.begin(), mergedPcm.end(), expected.begin());
        EXPECT_TRUE(mismatch.first == mergedPcm.end())
            << "first wrong byte at " << (mismatch.first - mergedPcm.begin());
        EXPECT_FALSE(host.player.IsPlaying(merged));
    }
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

// A pair of plain 16-bit WAVs holds what the merge copies already: both
// stay in the bank as the game stored them, the merge reads their PCM
// where it stands, and PlayTornello has nothing to decode while it plays.
TEST_F(MergedSample, APlainWavPairIsMergedAsItIsStored) {
    const auto introWav = NoiseWav(30000, 1);
    const auto loopWav = NoiseWav(20000, 2);
    const int32_t intro = Add(u"intro", introWav);
    const int32_t loop = Add(u"loop", loopWav);
    PreLoad(intro, loop);
    tornello::PlaybackStatus status = Status();
    EXPECT_EQ(status.introDataOffset, 44);
    EXPECT_EQ(status.mergedDataOffset, 44);
    EXPECT_TRUE(host.bank.Image(intro) == introWav);
    EXPECT_TRUE(host.bank.Image(loop) == loopWav);
    const std::vector<uint8_t> introPcm = PcmOfPcmWav(introWav);
    EXPECT_TRUE(PcmOfPcmWav(host.bank.Image(status.mergedSample)) ==
                std::vector<uint8_t>(introPcm.begin(), introPcm.begin() + 20000));

    session.RunAction(object, kPlayTornello,
                      {SampleParam(intro), SampleParam(loop), NumberParam(1), NumberParam(0)});
    AwaitWorkers();
    status = Status();
    EXPECT_TRUE(host.player.IsPlaying(status.mergedSample));
    EXPECT_EQ(status.startedWhileDecoding, 0);
    EXPECT_TRUE(host.bank.Image(intro) == introWav);
    EXPECT_TRUE(host.bank.Image(loop) == loopWav);
}

TEST_F(MergedSample, OneSampleAsIntroAndLoop) {
    for (int filler = 1; filler < 5; ++filler) Add(u"filler", RewrittenNoiseWav(100, filler));
    const auto wav = RewrittenNoiseWav(40000, 9);
    const int32_t both = Add(u"both", wav);
    ASSERT_EQ(both, 5);
    PreLoad(both, both);

    const tornello::PlaybackStatus status = Status();
    ASSERT_GT(status.mergedSample, 0);
    EXPECT_EQ(host.bank.Name(status.mergedSample), u"gen_5_5");
    EXPECT_TRUE(StoredPcm(status.mergedSample) == PcmOfPcmWav(wav));
    EXPECT_EQ(status.introShorter, 0);
    EXPECT_EQ(status.sourceReadPos, 40000);
    EXPECT_EQ(status.writePos, 40000);
    EXPECT_EQ(status.fillState, tornello::kFillPrimed);
}

TEST_F(MergedSample, AMissingHandleDoesNothing) {
    const auto wav = RewrittenNoiseWav(1000, 3);
    const int32_t sample = Add(u"sample", wav);
    const struct {
        int32_t intro, loop;
    } pairs[] = {{0, sample}, {sample, 0}};
    for (const auto& pair : pairs) {
        PreLoad(pair.intro, pair.loop);
        Play(pair.intro, pair.loop);
        AwaitWorkers();
        const tornello::PlaybackStatus status = Status();
        EXPECT_EQ(status.mergedSample, 0);
        EXPECT_EQ(status.introSample, 0);
        EXPECT_EQ(status.loopSample, 0);
        EXPECT_EQ(host.bank.Image(sample), wav) << "converted";
    }
    EXPECT_EQ(host.bank.Count(), 1u);
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

// A pair short enough to be decoded whole before it plays (its head holds
// it all), so that nothing but the host's tick starts its fill.
TEST_F(MergedSample, PlayTornelloMergesOnAWorkerAndPlaysLooped) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(15000, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(25000, 2));
    Play(intro, loop, 3, 2);
    AwaitWorkers();

    const tornello::PlaybackStatus status = Status();
    const int32_t merged = status.mergedSample;
    ASSERT_GT(merged, 0);
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), merged);
    EXPECT_EQ(status.fillState, tornello::kFillPrimed);
    EXPECT_TRUE(status.generationActive);
    EXPECT_EQ(status.introShorter, 1);
    const auto calls = host.player.PlayCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, merged);
    EXPECT_EQ(calls[0].playValue, host.playValue);
    EXPECT_EQ(calls[0].playFlags, 16);
    EXPECT_EQ(calls[0].loopCount, 2);
    EXPECT_EQ(calls[0].channel, 3);
    EXPECT_TRUE(host.player.IsPlaying(merged));

    // The next tick starts the fill.
    EXPECT_FALSE(Status().fillRunning);
    session.HandleRunObject(object);
    EXPECT_TRUE(Status().fillRunning);
}

TEST_F(MergedSample, PlayFlagsFollowTheApplicationOption) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(2000, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(4000, 2));
    const struct {
        uint16_t optionFlags;
        int32_t playFlags;
    } cases[] = {{0, 16}, {8, 48}, {1, 16}, {9, 48}, {0xFFF7, 16}, {0xFFFF, 48}};
    for (const auto& c : cases) {
        host.optionFlags = c.optionFlags;
        // The first play merges on a worker, the others restart the built pair.
        Play(intro, loop, 2, 1);
        AwaitWorkers();
        const auto calls = host.player.PlayCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().playFlags, c.playFlags) << std::hex << c.optionFlags;
        EXPECT_EQ(calls.back().handle, Status().mergedSample);
    }
    EXPECT_EQ(host.player.PlayCalls().size(), std::size(cases));
}

TEST_F(MergedSample, ANewPairWhileAMergeRunsDoesNothing) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(2000, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(4000, 2));
    const auto otherWav = RewrittenNoiseWav(3000, 3);
    const int32_t other = Add(u"other", otherWav);
    Play(intro, loop);
    AwaitWorkers();
    const int32_t merged = Status().mergedSample;
    ASSERT_TRUE(host.player.IsPlaying(merged));
    // The fill streams the loop: a restart would prime the pair again.
    ASSERT_TRUE(FillUntil(tornello::kFillLoop, 2));

    // As while a worker holds the flag: neither a new pair, nor a preload,
    // nor a restart of the built pair does anything.
    SetBusy(true, false);
    Play(other, loop);
    EXPECT_EQ(Status().activeWorkers, 0);
    PreLoad(other, loop);
    Play(intro, loop);
    SetBusy(false, false);

    const tornello::PlaybackStatus status = Status();
    EXPECT_EQ(status.introSample, intro);
    EXPECT_EQ(status.mergedSample, merged);
    EXPECT_EQ(status.fillState, tornello::kFillLoop);
    EXPECT_EQ(host.bank.Find(MergedName(other, loop)), 0);
    EXPECT_EQ(host.bank.Image(other), otherWav) << "converted";
    EXPECT_EQ(host.player.PlayCalls().size(), 1u);
    EXPECT_TRUE(host.player.IsPlaying(merged));
}

TEST_F(MergedSample, ThePairAlreadyBuiltIsPrimedAgainAndRestartedOnTheHostsThread) {
    const BuiltPair pair = PlayANewPair();
    const int32_t intro = pair.intro, loop = pair.loop, merged = pair.merged;
    const std::vector<uint8_t>& primed = pair.primed;

    // After a finished fill: nothing is active, and the ring holds other
    // bytes (marked, so that a restart that copies nothing shows).
    FillToTheEnd();
    std::fill_n(host.bank.Data(merged) + kLayoutBOffset, 10000, uint8_t{0x55});

    Play(intro, loop, 4, 3);
    // Done before the action returns: no worker.
    const tornello::PlaybackStatus restarted = Status();
    EXPECT_EQ(restarted.activeWorkers, 0);
    EXPECT_EQ(restarted.fillState, tornello::kFillPrimed);
    EXPECT_TRUE(restarted.generationActive);
    EXPECT_EQ(restarted.mergedSample, merged);
    EXPECT_EQ(StoredPcm(merged), primed);
    auto calls = host.player.PlayCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].handle, merged);
    EXPECT_EQ(calls[1].loopCount, 3);
    EXPECT_EQ(calls[1].channel, 4);

    // A restart while the fill thread runs, past the priming, primes the
    // ring again between two of its cycles and waits for nothing else: the
    // same thread goes on from the new head.
    ASSERT_TRUE(FillUntil(tornello::kFillLoop, 2));
    ASSERT_TRUE(Status().fillRunning);
    Play(intro, loop, 4, 3);
    const tornello::PlaybackStatus again = Status();
    EXPECT_TRUE(again.fillRunning);
    EXPECT_FALSE(again.fillStopRequested);
    EXPECT_EQ(again.fillState, tornello::kFillPrimed);
    EXPECT_EQ(StoredPcm(merged), primed);
    EXPECT_EQ(host.player.PlayCalls().size(), 3u);
    session.HandleRunObject(object);
    EXPECT_TRUE(Status().fillRunning);
}

// The restart copies by the geometry that the merge recorded: it reads no
// header again (here the stored headers no longer name their chunks, and
// it primes all the same), and checks only that the images are still long
// enough for the copy.
TEST_F(MergedSample, TheRestartCopiesByTheRecordedGeometryWithoutReadingTheHeadersAgain) {
    const BuiltPair pair = PlayANewPair();
    const int32_t intro = pair.intro, loop = pair.loop, merged = pair.merged;
    const std::vector<uint8_t>& primed = pair.primed;
    ASSERT_EQ(primed.size(), 10000u);

    FillToTheEnd();
    for (const int32_t handle : {intro, loop, merged}) {
        uint8_t* image = host.bank.Data(handle);
        std::copy_n("RIFX", 4, image);
        std::copy_n("dat_", 4, image + kLayoutBOffset - 8);
    }
    std::fill_n(host.bank.Data(merged) + kLayoutBOffset, 10000, uint8_t{0x55});

    Play(intro, loop);
    EXPECT_EQ(Status().activeWorkers, 0);
    EXPECT_EQ(Status().fillState, tornello::kFillPrimed);
    const std::vector<uint8_t> image = host.bank.Image(merged);
    ASSERT_EQ(image.size(), kLayoutBOffset + 10000 + 1);
    EXPECT_TRUE(std::equal(primed.begin(), primed.end(), image.begin() + kLayoutBOffset));
    EXPECT_EQ(host.player.PlayCalls().size(), 2u);
}

TEST_F(MergedSample, PreLoadIsRefusedDuringAnOggImportButPlayTornelloIsNot) {
    const auto introWav = RewrittenNoiseWav(2000, 1);
    const int32_t intro = Add(u"intro", introWav);
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(4000, 2));
    SetBusy(false, true);
    PreLoad(intro, loop);
    EXPECT_EQ(Status().mergedSample, 0);
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), 0);
    EXPECT_EQ(host.bank.Image(intro), introWav) << "converted";

    Play(intro, loop);
    AwaitWorkers();
    SetBusy(false, false);
    const int32_t merged = Status().mergedSample;
    ASSERT_GT(merged, 0);
    EXPECT_TRUE(host.player.IsPlaying(merged));
}

// Each merge of another pair ends the running fill thread (on a worker
// and on the host's thread alike), then stops and deletes the merged
// sample of the pair before.
TEST_F(MergedSample, SwitchingPairsDeletesTheOldMergedSample) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(2000, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(4000, 2));
    const int32_t otherIntro = Add(u"other intro", RewrittenNoiseWav(3000, 3));
    const int32_t otherLoop = Add(u"other loop", RewrittenNoiseWav(5000, 4));
    // The bank reuses a freed handle, so the new merged sample may have the
    // old one's handle: what is gone is told by name and by count.
    auto expectSwitched = [&](int32_t before, std::pair<int32_t, int32_t> oldPair,
                              int32_t newIntro, int32_t newLoop) {
        const tornello::PlaybackStatus status = Status();
        const int32_t now = status.mergedSample;
        EXPECT_GT(now, 0);
        EXPECT_EQ(host.bank.Find(MergedName(oldPair.first, oldPair.second)), 0);
        EXPECT_EQ(host.bank.Count(), 5u) << "four sources and one merged sample";
        EXPECT_EQ(host.bank.Find(MergedName(newIntro, newLoop)), now);
        const auto stops = host.player.StopCalls();
        EXPECT_NE(std::find(stops.begin(), stops.end(), before), stops.end());
        EXPECT_FALSE(status.fillRunning);
        EXPECT_FALSE(status.fillStopRequested);
        EXPECT_EQ(status.fillState, tornello::kFillPrimed);
        return now;
    };

    Play(intro, loop);
    AwaitWorkers();
    const int32_t first = Status().mergedSample;
    session.HandleRunObject(object);
    ASSERT_TRUE(Status().fillRunning);

    Play(otherIntro, otherLoop);
    AwaitWorkers();
    const int32_t second = expectSwitched(first, {intro, loop}, otherIntro, otherLoop);
    EXPECT_EQ(Status().mergedDataSize, 5000);
    EXPECT_TRUE(host.player.IsPlaying(second));
    session.HandleRunObject(object);
    ASSERT_TRUE(Status().fillRunning);

    PreLoad(intro, loop);
    expectSwitched(second, {otherIntro, otherLoop}, intro, loop);
    EXPECT_EQ(Status().mergedDataSize, 4000);
}

// A merge that fails after it has recorded its pair leaves the pair not
// built: a later PlayTornello of that pair merges again rather than priming
// the old merged sample with offsets and sizes that belong to other images.
TEST_F(MergedSample, AFailedMergeIsNotPrimedFromStaleOffsets) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(500000, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(200000, 2));
    PreLoad(intro, loop);
    const int32_t merged = Status().mergedSample;
    ASSERT_GT(merged, 0);
    const std::vector<uint8_t> mergedImage = host.bank.Image(merged);

    // A small pair whose merged name already belongs to its own intro: the
    // merge stops that sample and fails.
    const int32_t smallIntro = host.bank.Count() + 1;
    const int32_t smallLoop = smallIntro + 1;
    ASSERT_EQ(Add(MergedName(smallIntro, smallLoop), RewrittenNoiseWav(1000, 3)), smallIntro);
    ASSERT_EQ(Add(u"small loop", RewrittenNoiseWav(1000, 4)), smallLoop);
    PreLoad(smallIntro, smallLoop);
    const tornello::PlaybackStatus status = Status();
    EXPECT_EQ(status.introSample, smallIntro);
    EXPECT_EQ(status.loopSample, smallLoop);
    EXPECT_EQ(status.mergedSample, merged);
    EXPECT_EQ(status.mergedDataSize, 0);
    const auto stops = host.player.StopCalls();
    EXPECT_NE(std::find(stops.begin(), stops.end(), smallIntro), stops.end());

    Play(smallIntro, smallLoop);
    AwaitWorkers();
    EXPECT_EQ(host.bank.Image(merged), mergedImage);
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

}  // namespace
}  // namespace scenarios
