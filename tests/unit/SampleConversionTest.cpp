/*
 * Tests ConvertSampleToWav, which replaces a sample in the simulated host's bank with 16-bit 44100
 * Hz mono PCM WAV under a new name. The PCM comes from a decoder made through the format registry.
 * The fixture wires a registry into the host and the native records before each test, and it fails
 * any test that leaves a contract error or an unreleased decoder. Real decoders check the stored
 * bytes in whole and short reads. A scripted decoder records the exact call order and checks odd
 * sizes, overflow and the failure paths, which must keep the old image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Records.h"
#include "simhost/DecodeMode.h"
#include "simhost/DecodeReads.h"
#include "simhost/ShortDecoder.h"
#include "simhost/SimDecoder.h"
#include "simhost/SimHost.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/StreamDecoder.h"
#include "simhost/WavFileBytes.h"
#include "simhost/native/NativeRecords.h"
#include "tests/support/SyntheticWav.h"
#include "tests/unit/AudioFixtures.h"
#include "wav/SampleConversion.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

using fixtures::Le16;
using fixtures::Le32;
using simhost::DecodeMode;
using simhost::DecodeReads;
using simhost::SoundFormatRegistry;

// The format fields in the order ExpectLayoutB compares them with the converted image's format
// chunk.
struct Format {
    uint16_t tag, channels;
    uint32_t rate, byteRate;
    uint16_t blockAlign, bits;
};

// The target format: PCM tag 1, mono, 44100 Hz, 88200 bytes a second (44100 frames of 2 bytes),
// blocks of 2 bytes, 16 bits.
const Format kTarget{1, 1, 44100, 88200, 2, 16};

class Conversion : public ::testing::Test {
protected:
    void SetUp() override { UseRegistry(SoundFormatRegistry::Standard()); }

    // Checked after every test, so any path that skips Release on a decoder, even one that throws,
    // fails here.
    void TearDown() override {
        EXPECT_EQ(host.ContractErrors(), 0);
        EXPECT_EQ(simhost::StreamDecoder::Live(), 0) << "a decoder was not released";
    }

    // After the new registry is installed, the host points at it, the records are synced with the
    // host again and the object header in `storage` is rewritten. Only then does the next
    // conversion see the current registry.
    void UseRegistry(std::unique_ptr<SoundFormatRegistry> next) {
        registry = std::move(next);
        host.registry = registry.get();
        records.Sync(host);
        records.InitObjectHeader(runData(), u"obj");
    }

    // `storage` is a vector of uint64_t, so RunData sits 8-byte aligned, and sizeof(RunData) / 8 +
    // 1 words always cover its bytes.
    RunData* runData() { return reinterpret_cast<RunData*>(storage.data()); }
    int32_t Add(const std::vector<uint8_t>& image) {
        return host.bank.Add(u"sample", image.data(), static_cast<uint32_t>(image.size()));
    }
    bool Convert(int32_t handle) {
        // Every conversion goes through a snapshot taken from the RunData's host and renames the
        // sample to "renamed", which ExpectLayoutB checks.
        return ConvertSampleToWav(TakeHostSnapshot(runData()->Host()), handle, u"renamed");
    }
    std::vector<uint8_t> Image(int32_t handle) { return host.bank.Image(handle); }

    // Checks that the image is laid out as the conversion writes it, in
    // `format`, under the new name, and returns the PCM.
    std::vector<uint8_t> ExpectLayoutB(int32_t handle, const Format& format) {
        // Gives no value when the bytes are not laid out as a converted image, and the method then
        // returns an empty PCM after the failed expectation.
        const auto image = simhost::ReadConvertedWav(Image(handle));
        EXPECT_TRUE(image.has_value()) << "not laid out as a converted image";
        if (!image) return {};
        EXPECT_EQ(image->formatTag, format.tag);
        EXPECT_EQ(image->channels, format.channels);
        EXPECT_EQ(image->sampleRate, format.rate);
        EXPECT_EQ(image->byteRate, format.byteRate);
        EXPECT_EQ(image->blockAlign, format.blockAlign);
        EXPECT_EQ(image->bitsPerSample, format.bits);
        EXPECT_EQ(image->extraSize, 0u);
        EXPECT_EQ(host.bank.Name(handle), u"renamed");
        return image->pcm;
    }

    simhost::SimHost host;
    simhost::native::NativeRecords records;
    std::vector<uint64_t> storage = std::vector<uint64_t>(sizeof(RunData) / 8 + 1);
    std::unique_ptr<SoundFormatRegistry> registry;
};

// A converted sample would come out byte for byte as it is: it is not
// replaced, so that a fill copying from it elsewhere keeps its image.
TEST_F(Conversion, ConvertingAConvertedSampleLeavesItInPlace) {
    const auto source = fixtures::Sine(48000, 4800, 441, {0.5, 0.5});
    const int32_t handle = Add(fixtures::EncodeWav({1, 24, 2, 48000}, source));
    // The first conversion rewrites the 24-bit stereo 48000 Hz image. The second finds it already
    // in the target format, returns false and keeps the very same stored bytes, pointer included.
    ASSERT_TRUE(Convert(handle));
    const std::vector<uint8_t> first = Image(handle);
    const uint8_t* stored = host.bank.Data(handle);
    EXPECT_FALSE(Convert(handle));
    EXPECT_EQ(Image(handle), first);
    EXPECT_EQ(host.bank.Data(handle), stored);
}

// A decoder may deliver less than each read asks for: the conversion reads
// on until it has all the decoder announced, and stores what it stores when
// every read delivers all that is asked, in either decode mode.
TEST_F(Conversion, ShortReadsStoreWhatWholeReadsStore) {
    const struct {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"24-bit WAV brought to 16 bits",
         fixtures::EncodeWav({1, 24, 2, 48000}, fixtures::Sine(48000, 24000, 441, {0.5, 0.3}))},
        {"16-bit WAV rewritten with its PCM as it is",
         testsupport::RewrittenPcmWav(1, 44100, testsupport::NoiseSamples(44100, 5))},
        {"Ogg", fixtures::EncodeOgg(2, 44100, fixtures::Sine(44100, 22050, 441, {0.5, 0.3}))},
    };
    for (const auto& c : cases) {
        for (const DecodeMode mode : {DecodeMode::kAtOpen, DecodeMode::kStreaming}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::string(simhost::DecodeModeName(mode)));
            // Each case is converted twice under the same decode mode, once with whole reads and
            // once with short reads, into two separate samples, so the two images can be compared.
            UseRegistry(SoundFormatRegistry::Standard(mode, DecodeReads::kWhole));
            const int32_t wholeReads = Add(c.image);
            ASSERT_TRUE(Convert(wholeReads));
            UseRegistry(SoundFormatRegistry::Standard(mode, DecodeReads::kShort));
            const int32_t shortReads = Add(c.image);
            ASSERT_TRUE(Convert(shortReads));

            const std::vector<uint8_t> want = Image(wholeReads);
            const std::vector<uint8_t> got = Image(shortReads);
            // The images must be more than eight short reads long, so that the short-read path
            // really splits the data many times.
            ASSERT_GT(want.size(), 8 * simhost::kShortReadCap);
            // `at` is the first differing byte, reported only to help read a failure; the equality
            // check itself compares the whole images.
            const auto [at, _] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
            EXPECT_TRUE(got == want) << "first difference at byte " << (at - got.begin()) << " of "
                                     << got.size() << " (want " << want.size() << ")";
        }
    }
}

// Read in short reads, a decoder that announces more than it delivers
// still gives all it has, and the rest of the PCM stays zero.
TEST_F(Conversion, ShortReadsOfADecoderThatEndsEarlyLeaveZerosAfterItsBytes) {
    // Position 0 holds an "aiff" entry with an empty factory, since position 0 is refused. The
    // "wav" decoder announces 20000 bytes but delivers only 12000, in short reads.
    UseRegistry(std::make_unique<SoundFormatRegistry>(std::vector<SoundFormatRegistry::Entry>{
        {u"aiff", {}},
        {u"wav", [] { return new simhost::ShortDecoder(20000, 12000, DecodeReads::kShort); }}}));
    // The eight silent samples only bring the sample in under the wav type; the stored PCM is the
    // decoder's pattern, as checked below.
    const int32_t handle = Add(fixtures::EncodeWav({1, 24, 1, 44100}, std::vector<float>(8)));
    ASSERT_TRUE(Convert(handle));
    const std::vector<uint8_t> pcm = ExpectLayoutB(handle, kTarget);
    ASSERT_EQ(pcm.size(), 20000u);
    for (uint32_t i = 0; i < pcm.size(); ++i) {
        ASSERT_EQ(pcm[i], i < 12000 ? simhost::ShortDecoder::Pattern(i) : 0) << i;
    }
}

// Images of other kinds are checked through the exports; here, what only
// the conversion itself can be given.
TEST_F(Conversion, NoImageNoSampleOrNoRegistryConvertsNothing) {
    const std::vector<uint8_t> wav = fixtures::EncodeWav({1, 16, 1, 44100}, std::vector<float>(8));
    // No image, a handle the bank never gave out, and a snapshot made from the context alone,
    // which carries no registry: none of these converts.
    EXPECT_FALSE(Convert(Add({})));
    EXPECT_FALSE(Convert(999));
    EXPECT_FALSE(ConvertSampleToWav(HostSnapshot{host.context}, Add(wav), u"x"));
}

// A registry entry that records which position made a decoder.
SoundFormatRegistry::Entry Tracked(std::u16string name, int* used, int position) {
    // `inner` is the standard factory for `name` and may be empty; the wrapper records its
    // position in the list each time it is called and makes nothing when `inner` is empty.
    auto inner = SoundFormatRegistry::DecoderFor(name);
    return {name, [inner, used, position] {
                *used = position;
                return inner ? inner() : nullptr;
            }};
}

TEST_F(Conversion, RegistryIsSearchedByExactNameAndPositionZeroIsRefused) {
    const std::vector<uint8_t> wav =
        fixtures::EncodeWav({1, 24, 2, 44100}, fixtures::Sine(44100, 100, 441, {0.5, 0.5}));
    // `countCalls` is compared with the registry's CountCalls() after the conversion.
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
        // A converted sample must have been made at the expected position. In the "wav at 0" case
        // the later "wav" is not used either, so the refusal at position 0 ends the search.
        EXPECT_EQ(Convert(handle), c.expectedPosition >= 0);
        EXPECT_EQ(used, c.expectedPosition);
        EXPECT_EQ(registry->CountCalls(), c.countCalls);
        if (c.expectedPosition < 0) {
            // A failed lookup leaves the stored image byte for byte as it was added.
            EXPECT_EQ(Image(handle), wav);
        }
    }
    // With the registry taken away and the records synced again, the conversion has nothing to
    // search and converts nothing.
    host.registry = nullptr;
    records.Sync(host);
    EXPECT_FALSE(Convert(Add(wav)));
}

// A decoder whose answers a test sets, recording the calls it gets.
struct Script {
    uint32_t dataSize = 0;
    uint32_t convertedSize = 0;  // after SetOutputFormat; 0: unchanged
    // The same format as kTarget with no extra bytes, so by default the stream needs no
    // conversion.
    tornello::HostFormatRecord stream{1, 1, 44100, 88200, 2, 16, 0};
    bool throwOnRead = false;
    std::string calls;
};

class ScriptedDecoder final : public simhost::SimDecoder {
public:
    // The stream format is copied from the script when the decoder is made, so a change to
    // `script.stream` counts only for decoders made after it.
    explicit ScriptedDecoder(Script& script) : script_(script) { streamFormat = script.stream; }
    // The destructor is private, so Release, which logs and then deletes this decoder, is the only
    // way to destroy it.
    void Release() override {
        script_.calls += "release.";
        delete this;
    }
    int32_t Open(tornello::HostMemStream*) override { return Log("open"), 1; }
    void Close() override { Log("close"); }
    uint32_t GetDataSize() override {
        Log("size");
        // Once SetOutputFormat has run, a nonzero `convertedSize` is reported instead of
        // `dataSize`. In the first case below, 400 becomes 200, which is why the size is asked for
        // twice.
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
    // Throws when the script asks for it. Otherwise it fills the whole request with 0x11 and
    // reports every byte delivered, so the stored PCM is all 0x11.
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
    // The empty "aiff" entry keeps position 0, which the conversion refuses, so the scripted
    // decoder sits at position 1.
    void Use(const std::u16string& typeName) {
        UseRegistry(std::make_unique<SoundFormatRegistry>(std::vector<SoundFormatRegistry::Entry>{
            {u"aiff", {}}, {typeName, [this] { return new ScriptedDecoder(script); }}}));
    }
    Script script;
    const std::vector<uint8_t> wav = fixtures::EncodeWav({1, 24, 1, 44100}, std::vector<float>(4));
    // Eight bytes that begin with the Ogg page marker, enough to store a sample the scripted
    // decoder then decodes.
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

    // For the "ogg" type no output format is set: the size is asked for twice and the plain read
    // is used.
    Use(u"ogg");
    script = {};
    script.dataSize = 8;
    ASSERT_TRUE(Convert(Add(ogg)));
    EXPECT_EQ(script.calls, "open.size.size.position0.read.close.release.");
}

TEST_F(ScriptedConversion, EqualSizeButOtherFormatStillConverts) {
    // 16-bit PCM described as WAVE_FORMAT_EXTENSIBLE has as many bytes as
    // the plain 16-bit PCM it is brought to.
    Use(u"wav");
    script.dataSize = 400;
    // Stereo at 22050 Hz with 4-byte blocks is 22050 × 4 = 88200 bytes a second, the same rate as
    // mono 16-bit at 44100 Hz. Only the format differs, and the converted read is still taken.
    script.stream = {0xFFFE, 2, 22050, 88200, 4, 16, 22};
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
        // 46 bytes come before the PCM, and one byte follows it for both the odd and the even
        // size: 3 bytes make a 50-byte image and 4 make 51.
        ASSERT_EQ(image.size(), size + 47u);
        // The word at offset 4 reads 42 for both sizes, while the word at 42 holds the PCM size
        // and the PCM starts at 46.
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
        // The script is reset for each case so that `calls` holds this conversion's calls only.
        script = {};
        script.dataSize = c.dataSize;
        const int32_t handle = Add(ogg);
        // A zero size gives nothing to store. 0xFFFFFFF0 plus the 47 bytes around the PCM passes
        // 2^32. Both are refused before the old image is touched.
        EXPECT_FALSE(Convert(handle)) << c.what;
        EXPECT_EQ(Image(handle), ogg) << c.what;
        EXPECT_TRUE(script.calls.ends_with("close.release.")) << c.what << ": " << script.calls;
    }

    script = {};
    script.dataSize = 8;
    script.throwOnRead = true;
    const int32_t handle = Add(ogg);
    // The decoder's exception passes out of Convert, yet the stored image stays as it was.
    EXPECT_THROW(Convert(handle), std::runtime_error);
    EXPECT_EQ(Image(handle), ogg);
    // Even when the read throws, the decoder is closed and released, and TearDown then finds no
    // live decoder.
    EXPECT_TRUE(script.calls.ends_with("read.close.release.")) << script.calls;
}

}  // namespace
}  // namespace tornello
