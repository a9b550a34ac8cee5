// The Ogg loop-tag actions: oggPreLoad splits a tagged Ogg sample into a
// cached pair of generated samples on the host's thread; oggLoopTag reuses
// or builds that pair on a worker and plays it as intro then loop.
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;
using simhost::Session;

using tornello::kOggLoopTag;
using tornello::kOggPreLoad;

// The tagged fixture: mono 44100 Hz, 13230 frames, LOOPSTART=4410 and
// LOOPLENGTH=4410.
constexpr uint32_t kIntroBytes = 4410 * 2;
constexpr uint32_t kLoopBytes = 4410 * 2;

std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

class OggActions : public ObjectScenario {
protected:
    void SetUp() override {
        ObjectScenario::SetUp();
        tagged = Add(u"tagged", FixtureFile("tone-tagged-44100.ogg"));
    }

    void PreLoad(int32_t source) {
        session.RunAction(object, kOggPreLoad, {SampleParam(source)});
    }

    void LoopTag(int32_t source, int32_t channel = 2) {
        session.RunAction(object, kOggLoopTag,
                          {SampleParam(source), NumberParam(channel), NumberParam(0)});
    }

    // Waits for the Ogg worker, which clears oggBusy as it ends.
    void AwaitImport() {
        AwaitWorkers();
        EXPECT_FALSE(Status().oggBusy);
    }

    int32_t tagged = 0;
};

TEST_F(OggActions, PreLoadSplitsTheTaggedSampleIntoACachedPair) {
    PreLoad(tagged);
    EXPECT_FALSE(Status().oggBusy);
    EXPECT_EQ(Status().oggSourceSample, tagged);
    const int32_t intro = Status().oggIntroSample;
    const int32_t loop = Status().oggLoopSample;
    EXPECT_EQ(host.bank.Name(intro), u"gen_intro_" + Decimal(tagged));
    EXPECT_EQ(host.bank.Name(loop), u"gen_loop_" + Decimal(tagged));

    // Layout A images of the stream's format: 44-byte header, then PCM.
    const std::vector<uint8_t> introImage = host.bank.Image(intro);
    const std::vector<uint8_t> loopImage = host.bank.Image(loop);
    ASSERT_EQ(introImage.size(), 44 + kIntroBytes);
    ASSERT_EQ(loopImage.size(), 44 + kLoopBytes);
    EXPECT_EQ(tornello::GetLe16(&introImage[22]), 1u);
    EXPECT_EQ(tornello::GetLe32(&introImage[24]), 44100u);
    EXPECT_EQ(tornello::GetLe32(&loopImage[40]), kLoopBytes);
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

TEST_F(OggActions, LoopTagReusesThePreloadedPairAndPlaysIt) {
    PreLoad(tagged);
    const int32_t intro = Status().oggIntroSample;
    const int32_t loop = Status().oggLoopSample;
    const size_t samplesBefore = host.bank.Count();

    LoopTag(tagged, 5);
    AwaitImport();
    // No second decode: the same pair, and only the merged sample is new.
    EXPECT_EQ(Status().oggIntroSample, intro);
    EXPECT_EQ(Status().oggLoopSample, loop);
    EXPECT_EQ(host.bank.Count(), samplesBefore + 1);
    const int32_t merged = Status().mergedSample;
    EXPECT_EQ(host.bank.Name(merged), u"gen_" + Decimal(intro) + u"_" + Decimal(loop));
    ASSERT_EQ(host.player.PlayCalls().size(), 1u);
    EXPECT_EQ(host.player.PlayCalls()[0].handle, merged);
    EXPECT_EQ(host.player.PlayCalls()[0].channel, 5);
    EXPECT_EQ(Status().fillState, tornello::kFillPrimed);
}

TEST_F(OggActions, ANewSourceReplacesTheCachedPair) {
    const int32_t other = Add(u"other", FixtureFile("tone-tagged-44100.ogg"));
    LoopTag(tagged);
    AwaitImport();

    LoopTag(other);
    AwaitImport();
    // The old pair is gone (its handles may name the new pair now).
    EXPECT_EQ(host.bank.Find(u"gen_intro_" + Decimal(tagged)), 0);
    EXPECT_EQ(host.bank.Find(u"gen_loop_" + Decimal(tagged)), 0);
    EXPECT_EQ(Status().oggSourceSample, other);
    EXPECT_EQ(host.bank.Name(Status().oggIntroSample), u"gen_intro_" + Decimal(other));
    EXPECT_EQ(host.player.PlayCalls().size(), 2u);
}

TEST_F(OggActions, PreLoadingTwiceDecodesAgainUnderTheSameNames) {
    PreLoad(tagged);
    // The first intro is marked in the bank: a second decode stores the
    // decoded image again, whichever handle it gets.
    const int32_t firstIntro = Status().oggIntroSample;
    const std::vector<uint8_t> decoded = host.bank.Image(firstIntro);
    ASSERT_GT(decoded.size(), 44u);
    host.bank.Data(firstIntro)[44] ^= 0xFF;
    PreLoad(tagged);
    EXPECT_EQ(host.bank.Image(Status().oggIntroSample), decoded);
    EXPECT_EQ(host.bank.Find(u"gen_intro_" + Decimal(tagged)), Status().oggIntroSample);
    EXPECT_EQ(host.bank.Count(), 3u);  // the source and one pair
}

TEST_F(OggActions, ANonOggSampleDropsTheCacheAndPlaysNothing) {
    const int32_t wav = Add(u"wav", NoiseWav(1000, 1));
    PreLoad(tagged);
    const int32_t intro = Status().oggIntroSample;

    LoopTag(wav);
    AwaitImport();
    EXPECT_FALSE(host.bank.Contains(intro));
    EXPECT_EQ(Status().oggSourceSample, -1);
    EXPECT_EQ(Status().oggIntroSample, 0);
    EXPECT_TRUE(host.player.PlayCalls().empty());
}

TEST_F(OggActions, HandleZero) {
    PreLoad(tagged);
    const int32_t intro = Status().oggIntroSample;
    LoopTag(0);  // nothing happens; the cache survives
    AwaitImport();
    EXPECT_TRUE(host.bank.Contains(intro));
    EXPECT_EQ(Status().oggSourceSample, tagged);

    PreLoad(0);  // the cache is dropped and nothing is added
    EXPECT_FALSE(host.bank.Contains(intro));
    EXPECT_EQ(Status().oggSourceSample, -1);
    EXPECT_EQ(host.bank.Count(), 1u);
}

TEST_F(OggActions, BusyFlagsRefuseBothActions) {
    const struct {
        bool mergeBusy, oggBusy;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SetBusy(c.mergeBusy, c.oggBusy);
        PreLoad(tagged);
        LoopTag(tagged);
        EXPECT_EQ(Status().oggSourceSample, -1);
        EXPECT_EQ(host.bank.Count(), 1u);
        EXPECT_EQ(host.PendingParameters(), 0u);
        SetBusy(false, false);
    }
    EXPECT_EQ(Status().activeWorkers, 0);
}

}  // namespace
}  // namespace scenarios
