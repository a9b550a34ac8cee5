#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "extension/Records.h"
#include "simhost/ShortDecoder.h"
#include "simhost/SimDecoder.h"
#include "simhost/SimHost.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/StreamDecoder.h"
#include "simhost/native/NativeRecords.h"
#include "tests/unit/AudioFixtures.h"
#include "wav/SampleConversion.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

using fixtures::Le16;
using fixtures::Le32;
using simhost::SoundFormatRegistry;

struct Format {
    uint16_t tag, channels;
    uint32_t rate, byteRate;
    uint16_t blockAlign, bits;
};

const Format kTarget{1, 1, 44100, 88200, 2, 16};

class Conversion : public ::testing::Test {
protected:
    void SetUp() override { UseRegistry(SoundFormatRegistry::Standard()); }

    void TearDown() override {
        EXPECT_EQ(host.ContractErrors(), 0);
        EXPECT_EQ(simhost::StreamDecoder::Live(), 0) << "a decoder was not released";
    }

    void UseRegistry(std::unique_ptr<SoundFormatRegistry> next) {
        registry = std::move(next);
        host.registry = registry.get();
        records.Sync(host);
        records.InitObjectHeader(runData(), u"obj");
    }

    RunData* runData() { return reinterpret_cast<RunData*>(storage.data()); }
    int32_t Add(const std::vector<uint8_t>& image) {
        return host.bank.Add(u"sample", image.data(), static_cast<uint32_t>(image.size()));
    }
    bool Convert(int32_t handle) {
        return ConvertSampleToWav(TakeHostSnapshot(runData()->Host()), handle, u"renamed");
    }
    std::vector<uint8_t> Image(int32_t handle) { return host.bank.Image(handle); }

    // Checks the layout B header and returns the PCM.
    std::vector<uint8_t> ExpectLayoutB(int32_t handle, const Format& format) {
        const std::vector<uint8_t> image = Image(handle);
        EXPECT_GE(image.size(), 47u);
        if (image.size() < 47) return {};
        const uint32_t dataSize = static_cast<uint32_t>(image.size() - 47);
        EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(image, 4), 38 + dataSize + dataSize % 2);
        EXPECT_EQ(std::memcmp(image.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le32(image, 16), 18u);
        EXPECT_EQ(Le16(image, 20), format.tag);
        EXPECT_EQ(Le16(image, 22), format.channels);
        EXPECT_EQ(Le32(image, 24), format.rate);
        EXPECT_EQ(Le32(image, 28), format.byteRate);
        EXPECT_EQ(Le16(image, 32), format.blockAlign);
        EXPECT_EQ(Le16(image, 34), format.bits);
        EXPECT_EQ(Le16(image, 36), 0u);
        EXPECT_EQ(std::memcmp(image.data() + 38, "data", 4), 0);
        EXPECT_EQ(Le32(image, 42), dataSize);
        EXPECT_EQ(image.back(), 0);
        EXPECT_EQ(host.bank.Name(handle), u"renamed");
        return std::vector<uint8_t>(image.begin() + 46, image.end() - 1);
    }

    simhost::SimHost host;
    simhost::native::NativeRecords records;
    std::vector<uint64_t> storage = std::vector<uint64_t>(sizeof(RunData) / 8 + 1);
    std::unique_ptr<SoundFormatRegistry> registry;
};

std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm) {
    std::vector<int16_t> out(pcm.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    }
    return out;
}

// Largest difference from a sine of `hz` and `amplitude` at `rate`, away
// from the edges where a resampler's filter has no history.
double SineError(const std::vector<int16_t>& samples, uint32_t rate, double hz, double amplitude,
                 int channels = 1, int channel = 0) {
    double worst = 0;
    const size_t frames = samples.size() / channels;
    for (size_t f = 300; f + 300 < frames; ++f) {
        const double ideal = amplitude * 32768 * std::sin(2 * std::numbers::pi * hz * f / rate);
        worst = std::max(worst, std::abs(samples[f * channels + channel] - ideal));
    }
    return worst;
}

TEST_F(Conversion, StereoWavAt44100BecomesItsMonoDownmix) {
    const uint32_t frames = 4410;
    const auto source = fixtures::Sine(44100, frames, 441, {0.6, -0.2});
    const int32_t handle = Add(fixtures::EncodeWav({1, 16, 2, 44100}, source));

    ASSERT_TRUE(Convert(handle));
    const std::vector<int16_t> pcm = Samples(ExpectLayoutB(handle, kTarget));
    ASSERT_EQ(pcm.size(), frames);
    for (uint32_t f = 0; f < frames; ++f) {
        const int left = fixtures::ToInt16(source[2 * f]);
        const int right = fixtures::ToInt16(source[2 * f + 1]);
        ASSERT_EQ(pcm[f], std::lrint((left + right) / 2.0)) << f;
    }

    uint32_t offset = 0, size = 0;
    const std::vector<uint8_t> image = Image(handle);
    ASSERT_TRUE(FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size));
    EXPECT_EQ(offset, 46u);
    EXPECT_EQ(size, frames * 2);
}

TEST_F(Conversion, WavSourcesAreBroughtTo44100MonoSixteenBit) {
    const struct {
        fixtures::WavFormat format;
        double tolerance;  // in 16-bit steps
    } cases[] = {
        {{1, 16, 2, 48000}, 40},
        {{1, 16, 1, 22050}, 40},
        {{1, 16, 2, 22050}, 40},  // same byte count after conversion
        {{1, 8, 1, 44100}, 200},
        {{1, 8, 1, 88200}, 200},  // same byte count after conversion
        {{1, 24, 2, 44100}, 2},
        {{1, 32, 2, 96000}, 40},
        {{3, 32, 1, 32000}, 40},
        {{3, 32, 2, 11025}, 40},
        {{1, 16, 1, 44100}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.formatTag << "/" << c.format.bits << "/"
                                        << c.format.channels << "/" << c.format.rate);
        const uint32_t frames = c.format.rate / 5;
        std::vector<double> amplitudes = {0.5};
        if (c.format.channels == 2) amplitudes = {0.7, 0.3};
        const auto source = fixtures::Sine(c.format.rate, frames, 441, amplitudes);
        const int32_t handle = Add(fixtures::EncodeWav(c.format, source));

        ASSERT_TRUE(Convert(handle));
        const std::vector<int16_t> pcm = Samples(ExpectLayoutB(handle, kTarget));
        EXPECT_EQ(pcm.size(), 8820u);  // 0.2 s at 44100 Hz
        EXPECT_LT(SineError(pcm, 44100, 441, 0.5), c.tolerance);
    }
}

// A converted sample would come out byte for byte as it is: it is not
// replaced, so that a fill copying from it elsewhere keeps its image.
TEST_F(Conversion, ConvertingAConvertedSampleLeavesItInPlace) {
    const auto source = fixtures::Sine(48000, 4800, 441, {0.5, 0.5});
    const int32_t handle = Add(fixtures::EncodeWav({1, 16, 2, 48000}, source));
    ASSERT_TRUE(Convert(handle));
    const std::vector<uint8_t> first = Image(handle);
    const uint8_t* stored = host.bank.Data(handle);
    EXPECT_FALSE(Convert(handle));
    EXPECT_EQ(Image(handle), first);
    EXPECT_EQ(host.bank.Data(handle), stored);
}

TEST_F(Conversion, OggAndMp3KeepTheirDecodersFormat) {
    const struct {
        const char* what;
        std::vector<uint8_t> (*encode)(uint16_t, uint32_t, const std::vector<float>&);
        uint16_t channels;
        uint32_t rate;
        bool id3;
    } cases[] = {
        {"ogg stereo 44100", fixtures::EncodeOgg, 2, 44100, false},
        {"ogg mono 22050", fixtures::EncodeOgg, 1, 22050, false},
        {"mp3 stereo 48000", fixtures::EncodeMp3, 2, 48000, false},
        {"mp3 mono 22050, ID3 tag", fixtures::EncodeMp3, 1, 22050, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t frames = c.rate / 2;
        const auto source = fixtures::Sine(c.rate, frames, 441, std::vector<double>(c.channels, 0.5));
        std::vector<uint8_t> image = c.encode(c.channels, c.rate, source);
        if (c.id3) {
            // An empty ID3v2 tag in front of the first frame.
            const uint8_t tag[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
            image.insert(image.begin(), std::begin(tag), std::end(tag));
        } else if (c.encode == fixtures::EncodeMp3) {
            ASSERT_EQ(image[0], 0xFF);
        }
        const int32_t handle = Add(image);

        ASSERT_TRUE(Convert(handle));
        const uint16_t blockAlign = static_cast<uint16_t>(2 * c.channels);
        const std::vector<int16_t> pcm = Samples(
            ExpectLayoutB(handle, {1, c.channels, c.rate, c.rate * blockAlign, blockAlign, 16}));
        // Lossy codecs: the length is the decoder's (an MP3 decoder may add
        // padding), the tone is the source's.
        EXPECT_GE(pcm.size(), static_cast<size_t>(frames) * c.channels);
        EXPECT_LE(pcm.size(), static_cast<size_t>(frames + 4096) * c.channels);
        if (c.encode == fixtures::EncodeOgg) {
            EXPECT_EQ(pcm.size(), static_cast<size_t>(frames) * c.channels);
            EXPECT_LT(SineError(pcm, c.rate, 441, 0.5, c.channels, c.channels - 1), 800);
        }
    }
}

TEST_F(Conversion, LeavesUnknownAndUnusableSamplesAlone) {
    const std::vector<uint8_t> wav = fixtures::EncodeWav({1, 16, 1, 44100}, std::vector<float>(8));
    std::vector<uint8_t> id4 = {'I', 'D', '4', 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x00};
    std::vector<uint8_t> riffGarbage = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"ID plus another third byte", id4},
        {"RIFX", {'R', 'I', 'F', 'X', 0, 0, 0, 0}},
        {"fLaC", {'f', 'L', 'a', 'C', 0, 0, 0, 34}},
        {"RIF, too short for RIFF", {'R', 'I', 'F'}},
        {"ID, too short for ID3", {'I', 'D'}},
        {"RIFF that no decoder can open", riffGarbage},
    };
    for (const auto& c : cases) {
        const int32_t handle = Add(c.image);
        EXPECT_FALSE(Convert(handle)) << c.what;
        EXPECT_EQ(Image(handle), c.image) << c.what;
        EXPECT_EQ(host.bank.Name(handle), u"sample") << c.what;
    }
    // Empty images and unknown handles: no info or no data to read.
    EXPECT_FALSE(Convert(Add({})));
    EXPECT_FALSE(Convert(999));
    // A host that gives no registry.
    EXPECT_FALSE(ConvertSampleToWav(HostSnapshot{host.context}, Add(wav), u"x"));
}

// A registry entry that records which position made a decoder.
SoundFormatRegistry::Entry Tracked(std::u16string name, int* used, int position) {
    auto inner = SoundFormatRegistry::DecoderFor(name);
    return {name, [inner, used, position] {
                *used = position;
                return inner ? inner() : nullptr;
            }};
}

TEST_F(Conversion, RegistryIsSearchedByExactNameAndPositionZeroIsRefused) {
    const std::vector<uint8_t> wav =
        fixtures::EncodeWav({1, 16, 2, 44100}, fixtures::Sine(44100, 100, 441, {0.5, 0.5}));
    const struct {
        const char* what;
        std::vector<std::u16string> names;
        int expectedPosition;  // -1: not converted
        int countCalls;
    } cases[] = {
        {"usual", {u"aiff", u"wav", u"ogg", u"mp3"}, 1, 3},
        {"wav at 0 and again later", {u"wav", u"ogg", u"wav"}, -1, 2},
        {"case matters", {u"aiff", u"WAV", u"wav "}, -1, 5},
        {"first exact match", {u"aiff", u"WAV", u"wav", u"wav"}, 2, 4},
        {"empty", {}, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int used = -1;
        std::vector<SoundFormatRegistry::Entry> entries;
        for (size_t i = 0; i < c.names.size(); ++i) {
            entries.push_back(Tracked(c.names[i], &used, static_cast<int>(i)));
        }
        UseRegistry(std::make_unique<SoundFormatRegistry>(std::move(entries)));
        const int32_t handle = Add(wav);
        EXPECT_EQ(Convert(handle), c.expectedPosition >= 0);
        EXPECT_EQ(used, c.expectedPosition);
        EXPECT_EQ(registry->CountCalls(), c.countCalls);
        if (c.expectedPosition < 0) {
            EXPECT_EQ(Image(handle), wav);
        }
    }
    host.registry = nullptr;
    records.Sync(host);
    EXPECT_FALSE(Convert(Add(wav)));
}

TEST_F(Conversion, ShortDecoderLeavesZerosAtTheEnd) {
    UseRegistry(std::make_unique<SoundFormatRegistry>(std::vector<SoundFormatRegistry::Entry>{
        {u"aiff", {}}, {u"wav", [] { return new simhost::ShortDecoder(1000, 600); }}}));
    const int32_t handle = Add(fixtures::EncodeWav({1, 16, 1, 44100}, std::vector<float>(500)));

    ASSERT_TRUE(Convert(handle));
    const std::vector<uint8_t> pcm = ExpectLayoutB(handle, kTarget);
    ASSERT_EQ(pcm.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(pcm[i], i < 600 ? simhost::ShortDecoder::Pattern(i) : 0) << i;
    }
}

// A decoder whose answers a test sets, recording the calls it gets.
struct Script {
    uint32_t dataSize = 0;
    uint32_t convertedSize = 0;  // after SetOutputFormat; 0: unchanged
    tornello::HostFormatRecord stream{1, 1, 44100, 88200, 2, 16, 0};
    bool throwOnRead = false;
    std::string calls;
};

class ScriptedDecoder final : public simhost::SimDecoder {
public:
    explicit ScriptedDecoder(Script& script) : script_(script) { streamFormat = script.stream; }
    void Release() override {
        script_.calls += "release.";
        delete this;
    }
    int32_t Open(tornello::HostMemStream*) override { return Log("open"), 1; }
    void Close() override { Log("close"); }
    uint32_t GetDataSize() override {
        Log("size");
        return converted_ && script_.convertedSize != 0 ? script_.convertedSize : script_.dataSize;
    }
    void SetPosition(uint32_t position) override { Log("position" + std::to_string(position)); }
    int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        Log("read");
        return Fill(buffer, size, bytesRead);
    }
    void SetOutputFormat(const tornello::HostFormatRecord* format) override {
        Log("output");
        outputFormat = *format;
        converted_ = true;
    }
    int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        Log("converted");
        return Fill(buffer, size, bytesRead);
    }

private:
    ~ScriptedDecoder() = default;
    void Log(const std::string& call) { script_.calls += call + "."; }
    int32_t Fill(void* buffer, uint32_t size, uint32_t* bytesRead) {
        if (script_.throwOnRead) throw std::runtime_error("decoder failure");
        std::memset(buffer, 0x11, size);
        *bytesRead = size;
        return 1;
    }

    Script& script_;
    bool converted_ = false;
};

class ScriptedConversion : public Conversion {
protected:
    void Use(const std::u16string& typeName) {
        UseRegistry(std::make_unique<SoundFormatRegistry>(std::vector<SoundFormatRegistry::Entry>{
            {u"aiff", {}}, {typeName, [this] { return new ScriptedDecoder(script); }}}));
    }
    Script script;
    const std::vector<uint8_t> wav = fixtures::EncodeWav({1, 16, 1, 44100}, std::vector<float>(4));
    const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
};

TEST_F(ScriptedConversion, CallsTheDecoderInOrder) {
    Use(u"wav");
    script.dataSize = 400;
    script.convertedSize = 200;
    ASSERT_TRUE(Convert(Add(wav)));
    EXPECT_EQ(script.calls, "open.size.output.size.position0.converted.close.release.");

    script = {};
    script.dataSize = 8;  // already PCM 44100 Hz mono 16-bit: the plain read
    ASSERT_TRUE(Convert(Add(wav)));
    EXPECT_EQ(script.calls, "open.size.output.size.position0.read.close.release.");

    Use(u"ogg");
    script = {};
    script.dataSize = 8;
    ASSERT_TRUE(Convert(Add(ogg)));
    EXPECT_EQ(script.calls, "open.size.size.position0.read.close.release.");
}

TEST_F(ScriptedConversion, EqualSizeButOtherFormatStillConverts) {
    // 22050 Hz stereo 16-bit has as many bytes as 44100 Hz mono 16-bit.
    Use(u"wav");
    script.dataSize = 400;
    script.stream = {1, 2, 22050, 88200, 4, 16, 0};
    ASSERT_TRUE(Convert(Add(wav)));
    EXPECT_NE(script.calls.find("converted"), std::string::npos) << script.calls;
}

TEST_F(ScriptedConversion, OddAndEvenSizesAndTheTrailingByte) {
    Use(u"ogg");
    for (uint32_t size : {3u, 4u}) {
        script.dataSize = size;
        const int32_t handle = Add(ogg);
        ASSERT_TRUE(Convert(handle));
        const std::vector<uint8_t> image = Image(handle);
        ASSERT_EQ(image.size(), size + 47u);
        EXPECT_EQ(Le32(image, 4), 42u);
        EXPECT_EQ(Le32(image, 42), size);
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 46, image.begin() + 46 + size),
                  std::vector<uint8_t>(size, 0x11));
        EXPECT_EQ(image.back(), 0);
    }
}

TEST_F(ScriptedConversion, FailuresKeepTheOldImageAndReleaseTheDecoder) {
    Use(u"ogg");
    const struct {
        const char* what;
        uint32_t dataSize;
    } cases[] = {
        {"nothing decoded", 0},
        {"image size would not fit in 32 bits", 0xFFFFFFF0u},
    };
    for (const auto& c : cases) {
        script = {};
        script.dataSize = c.dataSize;
        const int32_t handle = Add(ogg);
        EXPECT_FALSE(Convert(handle)) << c.what;
        EXPECT_EQ(Image(handle), ogg) << c.what;
        EXPECT_TRUE(script.calls.ends_with("close.release.")) << c.what << ": " << script.calls;
    }

    script = {};
    script.dataSize = 8;
    script.throwOnRead = true;
    const int32_t handle = Add(ogg);
    EXPECT_THROW(Convert(handle), std::runtime_error);
    EXPECT_EQ(Image(handle), ogg);
    EXPECT_TRUE(script.calls.ends_with("read.close.release.")) << script.calls;
}

}  // namespace
}  // namespace tornello
