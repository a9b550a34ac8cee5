// The merged sample of an intro and a loop as the actions build, prime,
// play and restart it: TornelloPreLoad on the host's thread, PlayTornello
// on a worker for a new pair and on the host's thread for the pair already
// built, and the guards that keep merges, Ogg imports and the object's
// destruction apart.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/ObjectScenario.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;
using simhost::Session;

using tornello::kPlayTornello;
using tornello::kTornelloPreLoad;

constexpr uint32_t kLayoutBOffset = 46;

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
        pair.intro = Add(u"intro", NoiseWav(6000, 1));
        pair.loop = Add(u"loop", NoiseWav(10000, 2));
        Play(pair.intro, pair.loop);
        AwaitWorkers();
        pair.merged = State().mergedSample;
        pair.primed = StoredPcm(pair.merged);
        return pair;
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
        const auto introWav = NoiseWav(c.introBytes, seed++);
        const auto loopWav = NoiseWav(c.loopBytes, seed++);
        const int32_t intro = Add(u"intro", introWav);
        const int32_t loop = Add(u"loop", loopWav);
        PreLoad(intro, loop);

        const tornello::RunState& state = State();
        const int32_t merged = state.mergedSample;
        ASSERT_GT(merged, 0);
        EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), merged);
        EXPECT_EQ(state.introSample, intro);
        EXPECT_EQ(state.loopSample, loop);
        EXPECT_EQ(state.introDataOffset, static_cast<int32_t>(kLayoutBOffset));
        EXPECT_EQ(state.introDataSize, c.introBytes);
        EXPECT_EQ(state.mergedDataOffset, static_cast<int32_t>(kLayoutBOffset));
        EXPECT_EQ(state.mergedDataSize, c.loopBytes);
        EXPECT_EQ(state.introShorter, c.introShorter);
        EXPECT_EQ(state.sourceReadPos, c.sourceReadPos);
        EXPECT_EQ(state.writePos, c.writePos);
        EXPECT_EQ(state.playedBytes, 0);
        EXPECT_EQ(state.fillState, tornello::kFillPrimed);
        EXPECT_TRUE(state.generationActive);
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

TEST_F(MergedSample, OneSampleAsIntroAndLoop) {
    for (int filler = 1; filler < 5; ++filler) Add(u"filler", NoiseWav(100, filler));
    const auto wav = NoiseWav(40000, 9);
    const int32_t both = Add(u"both", wav);
    ASSERT_EQ(both, 5);
    PreLoad(both, both);

    const tornello::RunState& state = State();
    ASSERT_GT(state.mergedSample, 0);
    EXPECT_EQ(host.bank.Name(state.mergedSample), u"gen_5_5");
    EXPECT_TRUE(StoredPcm(state.mergedSample) == PcmOfPcmWav(wav));
    EXPECT_EQ(state.introShorter, 0);
    EXPECT_EQ(state.sourceReadPos, 40000);
    EXPECT_EQ(state.writePos, 40000);
    EXPECT_EQ(state.fillState, tornello::kFillPrimed);
}

TEST_F(MergedSample, AMissingHandleDoesNothing) {
    const auto wav = NoiseWav(1000, 3);
    const int32_t sample = Add(u"sample", wav);
    const struct {
        int32_t intro, loop;
    } pairs[] = {{0, sample}, {sample, 0}};
    for (const auto& pair : pairs) {
        PreLoad(pair.intro, pair.loop);
        Play(pair.intro, pair.loop);
        AwaitWorkers();
        EXPECT_EQ(State().mergedSample, 0);
        EXPECT_EQ(State().introSample, 0);
        EXPECT_EQ(State().loopSample, 0);
        EXPECT_EQ(host.bank.Image(sample), wav) << "converted";
    }
    EXPECT_EQ(host.bank.Count(), 1u);
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

// A pair short enough to be decoded whole before it plays (its head holds
// it all), so that nothing but the host's tick starts its fill.
TEST_F(MergedSample, PlayTornelloMergesOnAWorkerAndPlaysLooped) {
    const int32_t intro = Add(u"intro", NoiseWav(15000, 1));
    const int32_t loop = Add(u"loop", NoiseWav(25000, 2));
    Play(intro, loop, 3, 2);
    AwaitWorkers();

    const tornello::RunState& state = State();
    const int32_t merged = state.mergedSample;
    ASSERT_GT(merged, 0);
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), merged);
    EXPECT_EQ(state.fillState, tornello::kFillPrimed);
    EXPECT_TRUE(state.generationActive);
    EXPECT_EQ(state.introShorter, 1);
    const auto calls = host.player.PlayCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, merged);
    EXPECT_EQ(calls[0].playValue, host.playValue);
    EXPECT_EQ(calls[0].playFlags, 16);
    EXPECT_EQ(calls[0].loopCount, 2);
    EXPECT_EQ(calls[0].channel, 3);
    EXPECT_TRUE(host.player.IsPlaying(merged));

    // The next tick starts the fill.
    EXPECT_FALSE(state.fill.Running());
    session.HandleRunObject(object);
    EXPECT_TRUE(state.fill.Running());
}

TEST_F(MergedSample, PlayFlagsFollowTheApplicationOption) {
    const int32_t intro = Add(u"intro", NoiseWav(2000, 1));
    const int32_t loop = Add(u"loop", NoiseWav(4000, 2));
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
        EXPECT_EQ(calls.back().handle, State().mergedSample);
    }
    EXPECT_EQ(host.player.PlayCalls().size(), std::size(cases));
}

TEST_F(MergedSample, ANewPairWhileAMergeRunsDoesNothing) {
    const int32_t intro = Add(u"intro", NoiseWav(2000, 1));
    const int32_t loop = Add(u"loop", NoiseWav(4000, 2));
    const auto otherWav = NoiseWav(3000, 3);
    const int32_t other = Add(u"other", otherWav);
    Play(intro, loop);
    AwaitWorkers();
    const int32_t merged = State().mergedSample;
    ASSERT_TRUE(host.player.IsPlaying(merged));

    // As while a worker holds the flag: neither a new pair, nor a preload,
    // nor a restart of the built pair does anything.
    State().mergeBusy = true;
    State().fillState = tornello::kFillLoop;
    Play(other, loop);
    EXPECT_EQ(State().activeWorkers.load(), 0);
    PreLoad(other, loop);
    Play(intro, loop);
    State().mergeBusy = false;

    EXPECT_EQ(State().introSample, intro);
    EXPECT_EQ(State().mergedSample, merged);
    EXPECT_EQ(State().fillState, tornello::kFillLoop);
    EXPECT_EQ(host.bank.Find(MergedName(other, loop)), 0);
    EXPECT_EQ(host.bank.Image(other), otherWav) << "converted";
    EXPECT_EQ(host.player.PlayCalls().size(), 1u);
    EXPECT_TRUE(host.player.IsPlaying(merged));
}

TEST_F(MergedSample, ThePairAlreadyBuiltIsPrimedAgainAndRestartedOnTheHostsThread) {
    const BuiltPair pair = PlayANewPair();
    const int32_t intro = pair.intro, loop = pair.loop, merged = pair.merged;
    const std::vector<uint8_t>& primed = pair.primed;
    tornello::RunState& state = State();

    // As after a finished fill: the ring holds other bytes, nothing is active.
    state.fillState = tornello::kFillIdle;
    state.generationActive = false;
    std::fill_n(host.bank.Data(merged) + kLayoutBOffset, 10000, uint8_t{0x55});

    Play(intro, loop, 4, 3);
    // Done before the action returns: no worker.
    EXPECT_EQ(state.activeWorkers.load(), 0);
    EXPECT_EQ(state.fillState, tornello::kFillPrimed);
    EXPECT_TRUE(state.generationActive);
    EXPECT_EQ(state.mergedSample, merged);
    EXPECT_EQ(StoredPcm(merged), primed);
    auto calls = host.player.PlayCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].handle, merged);
    EXPECT_EQ(calls[1].loopCount, 3);
    EXPECT_EQ(calls[1].channel, 4);

    // A restart while the fill thread runs ends that thread first; the next
    // tick starts a new one.
    session.HandleRunObject(object);
    ASSERT_TRUE(state.fill.Running());
    state.fillState = tornello::kFillLoop;
    Play(intro, loop, 4, 3);
    EXPECT_FALSE(state.fill.Running());
    EXPECT_FALSE(state.fill.StopRequested());
    EXPECT_EQ(state.fillState, tornello::kFillPrimed);
    EXPECT_EQ(host.player.PlayCalls().size(), 3u);
    session.HandleRunObject(object);
    EXPECT_TRUE(state.fill.Running());
}

// The restart copies by the geometry that the merge recorded: it reads no
// header again (here the stored headers no longer name their chunks, and
// it primes all the same), and checks only that the images are still long
// enough for the copy.
TEST_F(MergedSample, TheRestartCopiesByTheRecordedGeometryWithoutReadingTheHeadersAgain) {
    const BuiltPair pair = PlayANewPair();
    const int32_t intro = pair.intro, loop = pair.loop, merged = pair.merged;
    const std::vector<uint8_t>& primed = pair.primed;
    tornello::RunState& state = State();
    ASSERT_EQ(primed.size(), 10000u);

    state.fillState = tornello::kFillIdle;
    state.generationActive = false;
    for (const int32_t handle : {intro, loop, merged}) {
        uint8_t* image = host.bank.Data(handle);
        std::copy_n("RIFX", 4, image);
        std::copy_n("dat_", 4, image + kLayoutBOffset - 8);
    }
    std::fill_n(host.bank.Data(merged) + kLayoutBOffset, 10000, uint8_t{0x55});

    Play(intro, loop);
    EXPECT_EQ(state.activeWorkers.load(), 0);
    EXPECT_EQ(state.fillState, tornello::kFillPrimed);
    const std::vector<uint8_t> image = host.bank.Image(merged);
    ASSERT_EQ(image.size(), kLayoutBOffset + 10000 + 1);
    EXPECT_TRUE(std::equal(primed.begin(), primed.end(), image.begin() + kLayoutBOffset));
    EXPECT_EQ(host.player.PlayCalls().size(), 2u);
}

TEST_F(MergedSample, PreLoadIsRefusedDuringAnOggImportButPlayTornelloIsNot) {
    const auto introWav = NoiseWav(2000, 1);
    const int32_t intro = Add(u"intro", introWav);
    const int32_t loop = Add(u"loop", NoiseWav(4000, 2));
    State().oggBusy = true;
    PreLoad(intro, loop);
    EXPECT_EQ(State().mergedSample, 0);
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), 0);
    EXPECT_EQ(host.bank.Image(intro), introWav) << "converted";

    Play(intro, loop);
    AwaitWorkers();
    State().oggBusy = false;
    const int32_t merged = State().mergedSample;
    ASSERT_GT(merged, 0);
    EXPECT_TRUE(host.player.IsPlaying(merged));
}

// Each merge of another pair ends the running fill thread (on a worker
// and on the host's thread alike), then stops and deletes the merged
// sample of the pair before.
TEST_F(MergedSample, SwitchingPairsDeletesTheOldMergedSample) {
    const int32_t intro = Add(u"intro", NoiseWav(2000, 1));
    const int32_t loop = Add(u"loop", NoiseWav(4000, 2));
    const int32_t otherIntro = Add(u"other intro", NoiseWav(3000, 3));
    const int32_t otherLoop = Add(u"other loop", NoiseWav(5000, 4));
    tornello::RunState& state = State();
    // The bank reuses a freed handle, so the new merged sample may have the
    // old one's handle: what is gone is told by name and by count.
    auto expectSwitched = [&](int32_t before, std::pair<int32_t, int32_t> oldPair,
                              int32_t newIntro, int32_t newLoop) {
        const int32_t now = state.mergedSample;
        EXPECT_GT(now, 0);
        EXPECT_EQ(host.bank.Find(MergedName(oldPair.first, oldPair.second)), 0);
        EXPECT_EQ(host.bank.Count(), 5u) << "four sources and one merged sample";
        EXPECT_EQ(host.bank.Find(MergedName(newIntro, newLoop)), now);
        const auto stops = host.player.StopCalls();
        EXPECT_NE(std::find(stops.begin(), stops.end(), before), stops.end());
        EXPECT_FALSE(state.fill.Running());
        EXPECT_FALSE(state.fill.StopRequested());
        EXPECT_EQ(state.fillState, tornello::kFillPrimed);
        return now;
    };

    Play(intro, loop);
    AwaitWorkers();
    const int32_t first = state.mergedSample;
    session.HandleRunObject(object);
    ASSERT_TRUE(state.fill.Running());

    Play(otherIntro, otherLoop);
    AwaitWorkers();
    const int32_t second = expectSwitched(first, {intro, loop}, otherIntro, otherLoop);
    EXPECT_EQ(state.mergedDataSize, 5000);
    EXPECT_TRUE(host.player.IsPlaying(second));
    session.HandleRunObject(object);
    ASSERT_TRUE(state.fill.Running());

    PreLoad(intro, loop);
    expectSwitched(second, {otherIntro, otherLoop}, intro, loop);
    EXPECT_EQ(state.mergedDataSize, 4000);
}

// A merge that fails after it has recorded its pair leaves the pair not
// built: a later PlayTornello of that pair merges again rather than priming
// the old merged sample with offsets and sizes that belong to other images.
TEST_F(MergedSample, AFailedMergeIsNotPrimedFromStaleOffsets) {
    const int32_t intro = Add(u"intro", NoiseWav(500000, 1));
    const int32_t loop = Add(u"loop", NoiseWav(200000, 2));
    PreLoad(intro, loop);
    const int32_t merged = State().mergedSample;
    ASSERT_GT(merged, 0);
    const std::vector<uint8_t> mergedImage = host.bank.Image(merged);

    // A small pair whose merged name already belongs to its own intro: the
    // merge stops that sample and fails.
    const int32_t smallIntro = host.bank.Count() + 1;
    const int32_t smallLoop = smallIntro + 1;
    ASSERT_EQ(Add(MergedName(smallIntro, smallLoop), NoiseWav(1000, 3)), smallIntro);
    ASSERT_EQ(Add(u"small loop", NoiseWav(1000, 4)), smallLoop);
    PreLoad(smallIntro, smallLoop);
    EXPECT_EQ(State().introSample, smallIntro);
    EXPECT_EQ(State().loopSample, smallLoop);
    EXPECT_EQ(State().mergedSample, merged);
    EXPECT_EQ(State().mergedDataSize, 0);
    const auto stops = host.player.StopCalls();
    EXPECT_NE(std::find(stops.begin(), stops.end(), smallIntro), stops.end());

    Play(smallIntro, smallLoop);
    AwaitWorkers();
    EXPECT_EQ(host.bank.Image(merged), mergedImage);
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

}  // namespace
}  // namespace scenarios
