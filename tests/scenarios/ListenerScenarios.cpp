// What a listener hears: PlayTornello of a pair, then the host's frames go
// by with the clock in lockstep with the fill thread, and every byte the
// player mixed must be the intro once and then the loop, without a gap;
// and the intro and the loop the bank holds afterwards must be the sources'
// exact conversion. Sources of every format a game brings (WAV brought to
// 16-bit at its own rate and channels, stereo Ogg and MP3 kept in their
// decoder's format, WAV left unconverted by the registry), pairs of two
// formats (brought to the richer), and every way a host's clock may round
// or count its positions. On the win32 driver this runs the real
// DLL's worker and fill threads under wine.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/PcmLayout.h"
#include "simhost/ReferenceConversion.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/support/PcmEncoding.h"

namespace scenarios {
namespace {

using simhost::HostClock;
using simhost::MsRounding;
using simhost::NumberParam;
using simhost::SampleParam;

using tornello::kPlayTornello;
using tornello::kGetGeneratingStatus;

constexpr int32_t kChannel = 3;
constexpr uint32_t kFrameMs = 16;

// The host's frames: 16 ms each, or now and then a late one of several
// tens of milliseconds and an early one, as a busy game's frames come.
uint32_t TickMs(size_t tick, bool irregular) {
    if (!irregular) return kFrameMs;
    static constexpr uint32_t kPattern[] = {16, 16, 47, 16, 3, 16, 16, 63, 9, 16, 31, 16};
    return kPattern[tick % std::size(kPattern)];
}

struct Heard {
    simhost::SeamComparison seam;
    std::vector<int32_t> statuses;  // getGeneratingStatus at every tick, without repeats
    simhost::PcmLayout format;      // of the merged sample
    uint64_t introBytes = 0;
    uint64_t loopBytes = 0;
};

class Listener : public ObjectScenario {
protected:
    // Plays the pair, renders the intro and two passes of the loop (and a
    // little more) in frames, and compares what was heard with the intro
    // and the loop as the bank holds them after the merge.
    Heard PlayAndListen(const std::vector<uint8_t>& introImage,
                        const std::vector<uint8_t>& loopImage, bool irregularTicks = false) {
        Heard result;
        const int32_t intro = Add(u"intro", introImage);
        const int32_t loop = Add(u"loop", loopImage);
        session.RunAction(object, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                                  NumberParam(kChannel), NumberParam(0)});
        AwaitWorkers();
        const int32_t merged = Status().mergedSample;
        EXPECT_TRUE(host.player.IsPlaying(merged));
        // The sources may still be decoding while the music plays: their
        // sizes are the merge's, their bytes are read once they are stored.
        result.format = StoredFormat(merged);
        result.introBytes = static_cast<uint32_t>(Status().introDataSize);
        result.loopBytes = static_cast<uint32_t>(Status().mergedDataSize);
        if (result.format.sampleRate == 0 || result.loopBytes == 0) {
            ADD_FAILURE() << "no merged sample to listen to";
            return result;
        }

        const uint64_t bytesPerSecond =
            uint64_t{result.format.sampleRate} * result.format.blockAlign;
        const uint64_t renderMs =
            (result.introBytes + 2 * result.loopBytes) * 1000 / bytesPerSecond + 2 * kFrameMs;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this] { return FillGone(); };
        auto noteStatus = [&] {
            const int32_t status = session.Expression(object, kGetGeneratingStatus);
            if (result.statuses.empty() || result.statuses.back() != status) {
                result.statuses.push_back(status);
            }
        };
        noteStatus();
        uint64_t ms = 0;
        for (size_t tick = 0; ms < renderMs; ++tick) {
            session.HandleRunObject(object);
            const uint32_t step = TickMs(tick, irregularTicks);
            EXPECT_TRUE(lockstep.Advance(step, merged, fillGone)) << "at " << ms << " ms";
            ms += step;
            noteStatus();
        }
        EXPECT_FALSE(Status().generationActive);

        const std::vector<uint8_t> introPcm = StoredPcm(intro);
        const std::vector<uint8_t> loopPcm = StoredPcm(loop);
        EXPECT_EQ(introPcm.size(), result.introBytes) << "the intro as the bank holds it";
        EXPECT_EQ(loopPcm.size(), result.loopBytes) << "the loop as the bank holds it";
        const std::vector<uint8_t> heard = host.player.Heard(kChannel);
        EXPECT_GE(heard.size(), introPcm.size() + 2 * loopPcm.size());
        result.seam = simhost::CompareWithIdeal(heard, introPcm, loopPcm);
        if (convertsWav_) {
            ExpectExactConversion("intro", introImage, introPcm, result.format);
            ExpectExactConversion("loop", loopImage, loopPcm, result.format);
        }
        return result;
    }

    // The bank holds a source as its conversion to the heard format made in
    // one read; one read piece by piece through a converter that starts
    // afresh would differ.
    static void ExpectExactConversion(const char* what, const std::vector<uint8_t>& image,
                                      const std::vector<uint8_t>& stored,
                                      const simhost::PcmLayout& format) {
        const auto reference =
            simhost::ConvertInOneRead(image, format.channels, format.sampleRate);
        ASSERT_TRUE(reference.has_value()) << what;
        EXPECT_TRUE(reference->pcm == stored)
            << "the " << what << " the bank holds is not its exact conversion ("
            << stored.size() << " bytes, " << reference->pcm.size() << " expected)";
    }

    bool convertsWav_ = true;

    // The fill went 1, then 2 when the intro outlasts the loop, then 3,
    // then 0; and every heard byte was where it belongs.
    static void ExpectSeamless(const Heard& heard) {
        EXPECT_TRUE(heard.seam.Seamless())
            << heard.seam.differing << " of " << heard.seam.compared
            << " bytes differ, first at " << heard.seam.firstDifference << " ("
            << simhost::DescribeIdealByte(heard.seam.firstDifference, heard.introBytes,
                                          heard.loopBytes)
            << ")";
        const std::vector<int32_t> expected =
            heard.introBytes > heard.loopBytes ? std::vector<int32_t>{1, 2, 3, 0}
                                               : std::vector<int32_t>{1, 3, 0};
        EXPECT_EQ(heard.statuses, expected);
    }
};

// --- Pairs of mono 44100 Hz WAV noise, whose PCM the conversion keeps ------

struct NoisePair {
    const char* name;
    uint32_t introBytes, loopBytes;
};

class ListenerOfPair : public Listener, public ::testing::WithParamInterface<NoisePair> {};

TEST_P(ListenerOfPair, HearsTheIntroOnceThenTheLoop) {
    const NoisePair& pair = GetParam();
    ExpectSeamless(PlayAndListen(NoiseWav(pair.introBytes, 11), NoiseWav(pair.loopBytes, 22)));
}

// The longer intro lasts ten plays of the loop, so the play position wraps
// many times before the fill is done.
INSTANTIATE_TEST_SUITE_P(Pairs, ListenerOfPair,
                         ::testing::Values(NoisePair{"IntroLonger", 88200 * 2, 17728},
                                           NoisePair{"IntroShorter", 8820, 44100},
                                           NoisePair{"EqualLengths", 26460, 26460}),
                         [](const ::testing::TestParamInfo<NoisePair>& info) {
                             return std::string(info.param.name);
                         });

// --- Stereo Ogg and MP3 pairs, kept at their own byte rate ----------------

// Embedded fixtures "pair-<kind>-loop" and "pair-<kind>-intro-<length>":
// stereo sweeps, a loop of 0.2 s and intros of 0.1, 0.2, 0.35 and 0.7 s.
struct FixturePair {
    const char* kind;       // ogg44, ogg48, mp344
    const char* extension;  // of the files
    const char* intro;      // shorter, equal, longer, long
};

std::vector<uint8_t> FixtureOf(const FixturePair& pair, const std::string& part) {
    return FixtureFile(std::string("pair-") + pair.kind + "-" + part + "." + pair.extension);
}

void PrintTo(const FixturePair& pair, std::ostream* out) {
    *out << pair.kind << " intro " << pair.intro;
}

std::string NameOf(const FixturePair& pair) {
    std::string intro = pair.intro;
    intro[0] = static_cast<char>(std::toupper(intro[0]));
    return std::string(pair.kind) + "Intro" + intro;
}

class ListenerOfFormat : public Listener, public ::testing::WithParamInterface<FixturePair> {};

TEST_P(ListenerOfFormat, HearsTheIntroOnceThenTheLoop) {
    const FixturePair& pair = GetParam();
    const auto intro = FixtureOf(pair, std::string("intro-") + pair.intro);
    const auto loop = FixtureOf(pair, "loop");
    ASSERT_FALSE(intro.empty());
    ASSERT_FALSE(loop.empty());
    const Heard heard = PlayAndListen(intro, loop);
    // Kept in the decoder's format: stereo at the source's rate.
    EXPECT_EQ(heard.format.channels, 2);
    EXPECT_EQ(heard.format.sampleRate, std::string(pair.kind) == "ogg48" ? 48000u : 44100u);
    ExpectSeamless(heard);
}

std::vector<FixturePair> AllFixturePairs() {
    std::vector<FixturePair> pairs;
    for (const auto& [kind, extension] : {std::pair{"ogg44", "ogg"}, std::pair{"ogg48", "ogg"},
                                          std::pair{"mp344", "mp3"}}) {
        for (const char* intro : {"shorter", "equal", "longer", "long"}) {
            pairs.push_back({kind, extension, intro});
        }
    }
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Pairs, ListenerOfFormat, ::testing::ValuesIn(AllFixturePairs()),
                         [](const ::testing::TestParamInfo<FixturePair>& info) {
                             return NameOf(info.param);
                         });

// --- Every way a host's clock may behave ---------------------------------

struct ClockCase {
    const char* name;
    HostClock clock;
    bool irregularTicks;
};

void PrintTo(const ClockCase& clock, std::ostream* out) { *out << clock.name; }

constexpr ClockCase kClocks[] = {
    {"RestartsRoundsDown", {MsRounding::kDown, MsRounding::kDown, false}, false},
    {"RestartsRoundsToNearest", {MsRounding::kNearest, MsRounding::kNearest, false}, false},
    {"RestartsRoundsUp", {MsRounding::kUp, MsRounding::kUp, false}, false},
    {"GrowsRoundsDown", {MsRounding::kDown, MsRounding::kDown, true}, false},
    {"GrowsRoundsToNearest", {MsRounding::kNearest, MsRounding::kNearest, true}, false},
    {"GrowsRoundsUp", {MsRounding::kUp, MsRounding::kUp, true}, false},
    {"DurationUpPositionDown", {MsRounding::kUp, MsRounding::kDown, false}, false},
    {"IrregularTicks", {MsRounding::kDown, MsRounding::kDown, false}, true},
    {"IrregularTicksGrowsRoundsUp", {MsRounding::kUp, MsRounding::kUp, true}, true},
};

class ListenerOfClock
    : public Listener,
      public ::testing::WithParamInterface<std::tuple<ClockCase, FixturePair>> {};

TEST_P(ListenerOfClock, HearsTheIntroOnceThenTheLoop) {
    const auto& [clock, pair] = GetParam();
    host.player.SetClock(clock.clock);
    ExpectSeamless(PlayAndListen(FixtureOf(pair, std::string("intro-") + pair.intro),
                                 FixtureOf(pair, "loop"), clock.irregularTicks));
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ListenerOfClock,
    ::testing::Combine(::testing::ValuesIn(kClocks),
                       ::testing::Values(FixturePair{"ogg44", "ogg", "longer"},
                                         FixturePair{"ogg48", "ogg", "long"},
                                         FixturePair{"mp344", "mp3", "long"})),
    [](const ::testing::TestParamInfo<std::tuple<ClockCase, FixturePair>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + NameOf(std::get<1>(info.param));
    });


// --- WAV sources that keep their own format, and pairs of two formats -----

// A stereo or mono sweep of `seconds` at `rate`, as a 16-bit WAV image.
std::vector<uint8_t> SweepWav(uint16_t channels, uint32_t rate, double seconds, double hz) {
    return PcmWav(channels, rate,
                  Sine(channels, rate, static_cast<uint32_t>(seconds * rate), hz, 0.4));
}

// A registry whose first "wav" entry stands at position 0 leaves WAV
// sources as they are: the merged sample plays at the sources' own rate,
// from 44.1 to 192 bytes a millisecond.
TEST_F(Listener, UnconvertedWavPairsPlayAtTheirOwnByteRate) {
    registry = std::make_unique<simhost::SoundFormatRegistry>(
        std::initializer_list<std::u16string_view>{u"wav", u"ogg", u"mp3"}, ScenarioDecodeMode(),
        ScenarioDecodeReads());
    host.registry = registry.get();
    convertsWav_ = false;  // the bank keeps them as they are
    const struct {
        uint16_t channels;
        uint32_t rate;
    } formats[] = {{2, 44100}, {2, 48000}, {1, 48000}, {1, 22050}};
    for (const auto& format : formats) {
        SCOPED_TRACE(std::to_string(format.rate) + " Hz, " + std::to_string(format.channels) +
                     " channel(s)");
        host.player.ClearHeard();
        const Heard heard = PlayAndListen(SweepWav(format.channels, format.rate, 0.5, 300),
                                          SweepWav(format.channels, format.rate, 0.15, 500));
        EXPECT_EQ(heard.format.sampleRate, format.rate);
        EXPECT_EQ(heard.format.channels, format.channels);
        ExpectSeamless(heard);
        // The next pair starts from a new object.
        session.DestroyRunObject(object, 0);
        object = session.CreateRunObject(u"music", false);
    }
}

// A WAV of any encoding (std::vector<float> of interleaved samples at half
// scale or less) as the author stored it.
std::vector<uint8_t> EncodedWav(uint16_t formatTag, uint16_t bits, uint16_t channels,
                                uint32_t rate, double seconds, double hz) {
    std::vector<float> samples;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint16_t ch = 0; ch < channels; ++ch) {
            samples.push_back(static_cast<float>(
                0.4 * std::sin(2 * std::numbers::pi * hz * (ch + 1) * f / rate)));
        }
    }
    simhost::WavShape shape;
    shape.formatTag = formatTag;
    shape.bitsPerSample = bits;
    shape.channels = channels;
    shape.sampleRate = rate;
    return simhost::WavFileBytes(shape, testsupport::EncodePcm(formatTag, bits, samples));
}

// WAV pairs are heard at their own rate and channel count, as 16-bit PCM;
// an intro and a loop of two formats are both brought to the richer of the
// two (the larger channel count, the higher rate) before they are merged,
// instead of one format's bytes being played as the other's.
TEST_F(Listener, EachPairIsHeardInItsOwnOrItsRicherFormat) {
    const struct {
        const char* what;
        std::vector<uint8_t> intro, loop;
        uint16_t channels;
        uint32_t rate;
    } cases[] = {
        {"16-bit stereo WAV at 48 kHz", EncodedWav(1, 16, 2, 48000, 0.5, 300),
         EncodedWav(1, 16, 2, 48000, 0.15, 500), 2, 48000},
        {"16-bit mono WAV at 22050 Hz", EncodedWav(1, 16, 1, 22050, 0.5, 300),
         EncodedWav(1, 16, 1, 22050, 0.15, 500), 1, 22050},
        {"8-bit stereo WAV at 44.1 kHz", EncodedWav(1, 8, 2, 44100, 0.3, 300),
         EncodedWav(1, 8, 2, 44100, 0.15, 500), 2, 44100},
        {"24-bit stereo WAV at 48 kHz", EncodedWav(1, 24, 2, 48000, 0.3, 300),
         EncodedWav(1, 24, 2, 48000, 0.15, 500), 2, 48000},
        {"stereo WAV intro at 44.1 kHz, stereo Ogg loop at 48 kHz",
         EncodedWav(1, 16, 2, 44100, 0.3, 300), FixtureFile("pair-ogg48-loop.ogg"), 2, 48000},
        {"mono WAV intro at 22050 Hz, stereo WAV loop at 44.1 kHz",
         EncodedWav(1, 16, 1, 22050, 0.3, 300), EncodedWav(1, 16, 2, 44100, 0.15, 500), 2,
         44100},
        {"stereo Ogg intro at 48 kHz, stereo MP3 loop at 44.1 kHz",
         FixtureFile("pair-ogg48-intro-shorter.ogg"), FixtureFile("pair-mp344-loop.mp3"), 2, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.player.ClearHeard();
        const Heard heard = PlayAndListen(c.intro, c.loop);
        EXPECT_EQ(heard.format.sampleRate, c.rate);
        EXPECT_EQ(heard.format.channels, c.channels);
        EXPECT_EQ(heard.format.bitsPerSample, 16);
        ExpectSeamless(heard);
        session.DestroyRunObject(object, 0);
        object = session.CreateRunObject(u"music", false);
    }
}

}  // namespace
}  // namespace scenarios
