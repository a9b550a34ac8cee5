// Samples of the bank rewritten as PCM WAV images through the host's
// decoders, as a merge does it to its intro and loop: WAV brought to 44100
// Hz mono 16-bit, Ogg and MP3 kept in their decoder's format, images of
// other kinds and unusable registries leaving the sample as it was.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/ShortDecoder.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/World.h"
#include "tests/support/PcmEncoding.h"

namespace scenarios {
namespace {

using simhost::SampleParam;
using simhost::SoundFormatRegistry;

using tornello::kTornelloPreLoad;

std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm) {
    std::vector<int16_t> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    }
    return samples;
}

class Conversion : public Scenario {
protected:
    void SetUp() override {
        UseRegistry(SoundFormatRegistry::Standard(ScenarioDecodeMode(), ScenarioDecodeReads()));
        session.StartApp();
        object = session.CreateRunObject(u"music", false);
    }

    void UseRegistry(std::unique_ptr<SoundFormatRegistry> next) {
        registry = std::move(next);
        host.registry = registry.get();
    }

    int32_t Add(const std::vector<uint8_t>& image) {
        return host.bank.Add(u"sample", image.data(), static_cast<uint32_t>(image.size()));
    }

    // Merges `handle` as the intro of a pair, which converts it first. The
    // loop is a short mono 44100 Hz WAV unless given: a pair of two formats
    // would be brought to one.
    void PreLoadAsIntro(int32_t handle, const std::vector<uint8_t>& loopImage = PcmWav(
                                            1, 44100, std::vector<int16_t>(100, 7))) {
        const int32_t loop = host.bank.Add(u"loop", loopImage.data(),
                                           static_cast<uint32_t>(loopImage.size()));
        session.RunAction(object, kTornelloPreLoad, {SampleParam(handle), SampleParam(loop)});
    }

    // The sample's image after the conversion, which must be of layout B
    // and keep the sample's name.
    LayoutBImage Converted(int32_t handle) {
        EXPECT_EQ(host.bank.Name(handle), u"sample");
        const auto image = ReadLayoutB(host.bank.Image(handle));
        EXPECT_TRUE(image.has_value()) << "sample " << handle << " is not a layout B image";
        return image.value_or(LayoutBImage{});
    }

    void ExpectFormat(const LayoutBImage& image, uint16_t channels, uint32_t rate) {
        EXPECT_EQ(image.formatTag, 1);
        EXPECT_EQ(image.channels, channels);
        EXPECT_EQ(image.sampleRate, rate);
        EXPECT_EQ(image.byteRate, rate * 2u * channels);
        EXPECT_EQ(image.blockAlign, 2u * channels);
        EXPECT_EQ(image.bitsPerSample, 16);
        EXPECT_EQ(image.extraSize, 0);
    }

    std::unique_ptr<SoundFormatRegistry> registry;
    simhost::Session::RunObject* object = nullptr;
};

// A 16-bit PCM WAV keeps its PCM, channels and rate. A plain one is kept
// as it is, image and all, for every other use the game makes of it; one
// whose first bytes "data" are not its data chunk (a comment that says
// "data") is rewritten as layout B with the same PCM, so that the merge
// finds the PCM the player plays.
TEST_F(Conversion, A16BitPcmWavKeepsItsPcmChannelsAndRate) {
    const struct {
        uint16_t channels;
        uint32_t rate;
        bool rewritten;
    } cases[] = {{2, 44100, false}, {2, 48000, false}, {1, 22050, false}, {6, 96000, false},
                 {2, 44100, true},  {1, 22050, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.rate << " Hz"
                                        << (c.rewritten ? ", comment says data" : ""));
        // Every channel a sequence of its own, so that a remix would show.
        std::vector<int16_t> pcm;
        for (uint32_t f = 0; f < 2000; ++f) {
            for (uint16_t ch = 0; ch < c.channels; ++ch) {
                pcm.push_back(static_cast<int16_t>(
                    static_cast<int32_t>((f * 37 + ch * 9001) % 40001) - 20000));
            }
        }
        const auto wav =
            c.rewritten ? RewrittenPcmWav(c.channels, c.rate, pcm) : PcmWav(c.channels, c.rate, pcm);
        const int32_t handle = Add(wav);
        PreLoadAsIntro(handle, PcmWav(c.channels, c.rate, std::vector<int16_t>(100u * c.channels, 7)));

        if (!c.rewritten) {
            EXPECT_TRUE(host.bank.Image(handle) == wav) << "a plain 16-bit WAV was rewritten";
            continue;
        }
        const LayoutBImage image = Converted(handle);
        ExpectFormat(image, c.channels, c.rate);
        EXPECT_EQ(Samples(image.pcm), pcm);
    }
}

TEST_F(Conversion, WavSourcesBecome16BitAtTheirOwnChannelsAndRate) {
    const struct {
        uint16_t formatTag, bits, channels;
        uint32_t rate;
        double tolerance;  // in 16-bit steps
    } cases[] = {
        {1, 8, 1, 44100, 200},
        {1, 8, 2, 22050, 200},
        {1, 24, 2, 44100, 1},
        {1, 24, 2, 48000, 1},
        {1, 32, 2, 96000, 1},
        {3, 32, 1, 32000, 1},
        {3, 32, 2, 11025, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formatTag << "/" << c.bits << "/" << c.channels
                                        << "/" << c.rate);
        // A fifth of a second of a 441 Hz sine at half scale on every channel.
        std::vector<float> samples;
        for (uint32_t f = 0; f < c.rate / 5; ++f) {
            const double value = 0.5 * std::sin(2 * std::numbers::pi * 441 * f / c.rate);
            samples.insert(samples.end(), c.channels, static_cast<float>(value));
        }
        simhost::WavShape shape;
        shape.formatTag = c.formatTag;
        shape.bitsPerSample = c.bits;
        shape.channels = c.channels;
        shape.sampleRate = c.rate;
        const int32_t handle =
            Add(simhost::WavFileBytes(shape, testsupport::EncodePcm(c.formatTag, c.bits, samples)));
        PreLoadAsIntro(handle, PcmWav(c.channels, c.rate, std::vector<int16_t>(100u * c.channels, 7)));

        const LayoutBImage image = Converted(handle);
        ExpectFormat(image, c.channels, c.rate);
        const std::vector<int16_t> pcm = Samples(image.pcm);
        ASSERT_EQ(pcm.size(), samples.size());
        // No resampling: every frame, ends included, is the sine's own.
        double worst = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const size_t f = i / c.channels;
            const double ideal = 0.5 * 32768 * std::sin(2 * std::numbers::pi * 441 * f / c.rate);
            worst = std::max(worst, std::abs(pcm[i] - ideal));
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

TEST_F(Conversion, OggAndMp3KeepTheirDecodersFormat) {
    // Fixtures: 0.2 s of a sine or of sweeps at half scale.
    std::vector<uint8_t> mp3 = FixtureFile("tone-mono-22050.mp3");
    ASSERT_FALSE(mp3.empty());
    ASSERT_EQ(mp3[0], 0xFF);
    // An empty ID3v2 tag in front of the first frame.
    std::vector<uint8_t> taggedMp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    taggedMp3.insert(taggedMp3.end(), mp3.begin(), mp3.end());
    const struct {
        const char* what;
        std::vector<uint8_t> image;
        uint16_t channels;
        uint32_t rate;
        uint32_t extraFrames;  // an MP3 decoder may keep some padding
    } cases[] = {
        {"ogg stereo 22050", FixtureFile("tone-stereo-22050.ogg"), 2, 22050, 0},
        {"ogg stereo 44100", FixtureFile("pair-ogg44-loop.ogg"), 2, 44100, 0},
        {"ogg stereo 48000", FixtureFile("pair-ogg48-loop.ogg"), 2, 48000, 0},
        {"mp3 mono 22050", mp3, 1, 22050, 2 * 1152},
        {"mp3 behind an ID3 tag", taggedMp3, 1, 22050, 2 * 1152},
        {"mp3 stereo 44100", FixtureFile("pair-mp344-loop.mp3"), 2, 44100, 3 * 1152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.image.empty());
        const int32_t handle = Add(c.image);
        // Its loop is a copy of it, of the same format once decoded.
        PreLoadAsIntro(handle, c.image);

        const LayoutBImage image = Converted(handle);
        ExpectFormat(image, c.channels, c.rate);
        ASSERT_EQ(image.pcm.size() % image.blockAlign, 0u);
        const size_t frames = image.pcm.size() / image.blockAlign;
        EXPECT_GE(frames, c.rate / 5);
        EXPECT_LE(frames, c.rate / 5 + c.extraFrames);
        // The sound is there: about half scale in the middle.
        const std::vector<int16_t> samples = Samples(image.pcm);
        int peak = 0;
        for (size_t i = samples.size() / 3; i < 2 * samples.size() / 3; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        EXPECT_GT(peak, 12000);
        EXPECT_LT(peak, 21000);
    }
}

TEST_F(Conversion, OtherKindsOfImageAreLeftAsTheyAre) {
    const struct {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"ID plus a third byte other than 3", {'I', 'D', '4', 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB}},
        {"RIFX", {'R', 'I', 'F', 'X', 0, 0, 0, 0}},
        {"fLaC", {'f', 'L', 'a', 'C', 0, 0, 0, 34}},
        {"RIF, too short for RIFF", {'R', 'I', 'F'}},
        {"ID, too short for ID3", {'I', 'D'}},
        {"RIFF that no decoder can open", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        const int32_t handle = Add(c.image);
        PreLoadAsIntro(handle);
        EXPECT_EQ(host.bank.Image(handle), c.image) << c.what;
    }
}

TEST_F(Conversion, ARegistryWithWavAtPositionZeroLeavesWavSamplesAlone) {
    UseRegistry(std::make_unique<SoundFormatRegistry>(
        std::initializer_list<std::u16string_view>{u"wav", u"ogg", u"mp3", u"wav"},
        ScenarioDecodeMode(), ScenarioDecodeReads()));
    const auto wav = PcmWav(2, 44100, Sine(2, 44100, 1000, 441, 0.5));
    const int32_t wavSample = Add(wav);
    PreLoadAsIntro(wavSample);
    EXPECT_EQ(host.bank.Image(wavSample), wav);

    // Other types still find their decoders further on.
    const int32_t oggSample = Add(FixtureFile("tone-stereo-22050.ogg"));
    PreLoadAsIntro(oggSample);
    ExpectFormat(Converted(oggSample), 2, 22050);
}

TEST_F(Conversion, ADecoderThatDeliversLessLeavesZerosAtTheEnd) {
    UseRegistry(std::make_unique<SoundFormatRegistry>(std::vector<SoundFormatRegistry::Entry>{
        {u"aiff", {}},
        {u"wav", [] { return new simhost::ShortDecoder(1000, 600, ScenarioDecodeReads()); }}}));
    const int32_t handle = Add(RewrittenPcmWav(1, 44100, std::vector<int16_t>(500, 1)));
    PreLoadAsIntro(handle);

    const LayoutBImage image = Converted(handle);
    ExpectFormat(image, 1, 44100);
    ASSERT_EQ(image.pcm.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(image.pcm[i], i < 600 ? simhost::ShortDecoder::Pattern(i) : 0) << i;
    }
}

}  // namespace
}  // namespace scenarios
