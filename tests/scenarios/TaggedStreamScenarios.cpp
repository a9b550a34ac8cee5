// oggLoopTag of a tagged Ogg Vorbis sample that is not cached: the music
// plays from the first decoded moment while the rest of the file is split,
// and once it is split the bank holds what oggPreLoad of the same file
// holds, image by image.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "playback/MergedSample.h"
#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/PcmLayout.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/unit/OggTestFixtures.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;
using simhost::Session;

constexpr int32_t kChannel = 4;
constexpr uint32_t kFrameMs = 16;

// Two notes a channel that move every 0.1 s, so that any frame out of place
// shows.
std::vector<float> Melody(uint16_t channels, uint32_t rate, double seconds) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const double note = 220.0 * std::pow(2.0, static_cast<int>(t * 10) % 12 / 12.0);
        for (uint16_t c = 0; c < channels; ++c) {
            out.push_back(static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * note * (c + 1) * t)));
        }
    }
    return out;
}

struct TaggedFile {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    double seconds;
    uint32_t loopStart;   // frames
    uint32_t loopLength;  // frames; 0: no length tag, the loop runs to the end
};

void PrintTo(const TaggedFile& file, std::ostream* out) { *out << file.name; }

class TaggedStream : public ObjectScenario, public ::testing::WithParamInterface<TaggedFile> {
protected:
    std::vector<uint8_t> Encode(const TaggedFile& file) {
        std::vector<std::string> tags = {"LOOPSTART=" + std::to_string(file.loopStart)};
        if (file.loopLength != 0) tags.push_back("LOOPLENGTH=" + std::to_string(file.loopLength));
        return fixtures::EncodeTaggedOgg(file.channels, file.rate,
                                         Melody(file.channels, file.rate, file.seconds), tags);
    }

    // The generated pair an object's cache holds: names and images.
    struct CachedPair {
        int32_t intro = 0, loop = 0;
        std::u16string introName, loopName;
        std::vector<uint8_t> introImage, loopImage;
    };
    CachedPair Cached(Session::RunObject* on) {
        const tornello::PlaybackStatus status = Status(on);
        CachedPair pair;
        pair.intro = status.oggIntroSample;
        pair.loop = status.oggLoopSample;
        pair.introName = host.bank.Name(pair.intro).value_or(u"");
        pair.loopName = host.bank.Name(pair.loop).value_or(u"");
        const auto introImage = host.bank.Image(pair.intro);
        const auto loopImage = host.bank.Image(pair.loop);
        pair.introImage.assign(introImage.begin(), introImage.end());
        pair.loopImage.assign(loopImage.begin(), loopImage.end());
        return pair;
    }
};

// The music starts before the file is split whole, is heard in the file's
// own format, every byte the intro once and then the loop; the bank ends
// up with the images, names and handle order that a split before the
// merge gives.
TEST_P(TaggedStream, PlaysWhileSplittingAndLeavesTheBankAPreLoadLeaves) {
    const TaggedFile& file = GetParam();
    const std::vector<uint8_t> ogg = Encode(file);
    const int32_t tagged = Add(u"tagged", ogg);

    // What a split before the merge leaves: another object's preload.
    Session::RunObject* preloader = session.CreateRunObject(u"preloader", false);
    session.RunAction(preloader, tornello::kOggPreLoad, {SampleParam(tagged)});
    const CachedPair preloaded = Cached(preloader);
    ASSERT_GT(preloaded.loopImage.size(), 44u);

    session.RunAction(object, tornello::kOggLoopTag,
                      {SampleParam(tagged), NumberParam(kChannel), NumberParam(0)});
    AwaitWorkers();
    ASSERT_FALSE(Status().oggBusy);
    const tornello::PlaybackStatus started = Status();
    EXPECT_EQ(started.startedWhileDecoding, 1) << "the file was split whole before it played";
    const int32_t merged = started.mergedSample;
    ASSERT_TRUE(host.player.IsPlaying(merged));
    // The generated samples were added first, then the merged sample, as a
    // split before the merge adds them.
    EXPECT_EQ(started.oggLoopSample - started.oggIntroSample,
              preloaded.loop - preloaded.intro);
    EXPECT_GT(merged, started.oggLoopSample);

    // The intro once and two passes of the loop, in frames.
    const simhost::PcmLayout format = StoredFormat(merged);
    EXPECT_EQ(format.channels, file.channels);
    EXPECT_EQ(format.sampleRate, file.rate);
    const uint64_t introBytes = preloaded.introImage.size() - 44;
    const uint64_t loopBytes = preloaded.loopImage.size() - 44;
    const uint64_t renderMs =
        (introBytes + 2 * loopBytes) * 1000 / (uint64_t{format.sampleRate} * format.blockAlign) +
        2 * kFrameMs;
    simhost::Lockstep lockstep(host.player);
    auto fillGone = [this] { return FillGone(); };
    for (uint64_t ms = 0; ms < renderMs; ms += kFrameMs) {
        session.HandleRunObject(object);
        ASSERT_TRUE(lockstep.Advance(kFrameMs, merged, fillGone)) << "at " << ms << " ms";
    }
    AwaitSourcesStored();
    EXPECT_EQ(Status().fillState, tornello::kFillIdle);

    const CachedPair streamed = Cached(object);
    EXPECT_EQ(streamed.introName, preloaded.introName);
    EXPECT_EQ(streamed.loopName, preloaded.loopName);
    EXPECT_TRUE(streamed.introImage == preloaded.introImage) << "the intro differs";
    EXPECT_TRUE(streamed.loopImage == preloaded.loopImage) << "the loop differs";

    const std::vector<uint8_t> heard = host.player.Heard(kChannel);
    const std::vector<uint8_t> introPcm(preloaded.introImage.begin() + 44,
                                        preloaded.introImage.end());
    const std::vector<uint8_t> loopPcm(preloaded.loopImage.begin() + 44,
                                       preloaded.loopImage.end());
    EXPECT_GE(heard.size(), introPcm.size() + 2 * loopPcm.size());
    const simhost::SeamComparison seam = simhost::CompareWithIdeal(heard, introPcm, loopPcm);
    EXPECT_TRUE(seam.Seamless()) << seam.differing << " of " << seam.compared
                                 << " bytes differ, first at " << seam.firstDifference << " ("
                                 << simhost::DescribeIdealByte(seam.firstDifference,
                                                               introPcm.size(), loopPcm.size())
                                 << ")";
    session.DestroyRunObject(preloader, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TaggedStream,
    ::testing::Values(TaggedFile{"Stereo48kHz", 2, 48000, 6.0, 48000, 192000},
                      TaggedFile{"Mono44kHzLoopToTheEnd", 1, 44100, 5.0, 22050, 0},
                      TaggedFile{"Stereo44kHzLongIntro", 2, 44100, 6.0, 176400, 44100}),
    [](const ::testing::TestParamInfo<TaggedFile>& info) { return std::string(info.param.name); });

// A file whose pages have a hole: its decoded sound is shorter than it
// announces, so the sized split the music started from does not hold.
// The bank gets the split a preload makes, and the music ends as data lost
// rather than playing a wrong loop.
TEST_F(TaggedStream, AFileShorterThanItAnnouncesEndsAsDataLostWithTheBankRight) {
    std::vector<uint8_t> ogg = Encode({"holed", 1, 44100, 4.0, 22050, 44100});
    // Drop a run of pages from the middle: the last page's granule still
    // announces the whole length.
    const size_t cutFrom = ogg.size() / 3;
    const size_t cutTo = ogg.size() / 2;
    ogg.erase(ogg.begin() + static_cast<std::ptrdiff_t>(cutFrom),
              ogg.begin() + static_cast<std::ptrdiff_t>(cutTo));
    const int32_t tagged = Add(u"tagged", ogg);
    Session::RunObject* preloader = session.CreateRunObject(u"preloader", false);
    session.RunAction(preloader, tornello::kOggPreLoad, {SampleParam(tagged)});
    const CachedPair preloaded = Cached(preloader);

    session.RunAction(object, tornello::kOggLoopTag,
                      {SampleParam(tagged), NumberParam(kChannel), NumberParam(0)});
    AwaitWorkers();
    AwaitSourcesStored();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return FillGone(); }, std::chrono::minutes(1)));
    const CachedPair streamed = Cached(object);
    EXPECT_TRUE(streamed.introImage == preloaded.introImage) << "the intro differs";
    EXPECT_TRUE(streamed.loopImage == preloaded.loopImage) << "the loop differs";
    const int32_t status = Status().fillState;
    EXPECT_TRUE(status == tornello::kFillDataLost || Status().startedWhileDecoding == 0) << status;
    session.DestroyRunObject(preloader, 0);
}

}  // namespace
}  // namespace scenarios
