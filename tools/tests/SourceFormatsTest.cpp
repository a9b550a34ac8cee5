/*
 * Checks how each source's format is probed and then reported. ProbeSourceFormat is tried on WAV
 * data encoded in memory (integer and float), on Ogg and MP3 fixture files read from the source
 * tree, and on a cut-off Ogg stream that must give no format. SourceFormatsText and DescribeChange
 * are checked on hand-built SourceFormats, comparing the whole text, so any change in wording or
 * word order fails these tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/AudioFixtures.h"
#include "tools/sound/SourceFormats.h"

namespace play {
namespace {

// Reads the named file from the fixtures directory whole into a SoundFile of the given type. If
// the file cannot be opened, the stream yields no bytes and the sound's data is empty.
SoundFile Fixture(const std::string& name, SoundType type) {
    const std::string path = std::string(TORNELLO_SOURCE_DIR) + "/tests/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    return {path, u"fixture", type, {std::istreambuf_iterator<char>(in), {}}};
}

// Going by the expected results, EncodeWav's first field {1 or 3} picks integer or float samples,
// followed by bits, channels and rate: {3, 32, 1, 22050} must probe as 1 channel, 22050 Hz, 32-bit
// float.
TEST(ProbeSourceFormat, ReadsEachTypeAsTheHostsDecoderDoes) {
    const SoundFile wav{"in.wav", u"in", SoundType::kWav,
                        fixtures::EncodeWav({1, 24, 2, 48000}, std::vector<float>(200, 0.25f))};
    EXPECT_EQ(ProbeSourceFormat(wav), (PcmFormat{2, 48000, 24, false}));
    const SoundFile floats{"f.wav", u"f", SoundType::kWav,
                           fixtures::EncodeWav({3, 32, 1, 22050}, std::vector<float>(100, 0.25f))};
    EXPECT_EQ(ProbeSourceFormat(floats), (PcmFormat{1, 22050, 32, true}));
    EXPECT_EQ(ProbeSourceFormat(Fixture("tone-stereo-22050.ogg", SoundType::kOgg)),
              (PcmFormat{2, 22050, 16, false}));
    EXPECT_EQ(ProbeSourceFormat(Fixture("tone-mono-22050.mp3", SoundType::kMp3)),
              (PcmFormat{1, 22050, 16, false}));
    // Only the Ogg capture pattern and three stray bytes: the probe must give nullopt rather than
    // a guessed format.
    const SoundFile broken{"x.ogg", u"x", SoundType::kOgg, {'O', 'g', 'g', 'S', 0, 1, 2}};
    EXPECT_EQ(ProbeSourceFormat(broken), std::nullopt);
}

TEST(SourceFormatsText, SaysWhatBecameOfEachSource) {
    const PcmFormat heard{1, 44100, 16, false};
    const PcmFormat stereo48{2, 48000, 16, false};
    SourceFormats formats;
    formats.heard = heard;
    formats.sources = {{"intro", SoundType::kWav, stereo48, heard},
                       {"loop", SoundType::kMp3, heard, heard}};
    EXPECT_EQ(SourceFormatsText(formats),
              "input: intro 48000 Hz 2 ch 16-bit (WAV), loop 44100 Hz 1 ch 16-bit (MP3)\n"
              "heard: 44100 Hz 1 ch 16-bit; intro downmixed from 2 ch, resampled from 48000 Hz "
              "by the host's WAV decoder, loop as it was\n");

    // A source left in another format than the merged sample's: its bytes
    // are heard as if they were the merged sample's.
    formats.sources = {{"intro", SoundType::kOgg, stereo48, stereo48},
                       {"loop", SoundType::kWav, std::nullopt, heard}};
    // A source given with nullopt as its input format is listed as "(format unknown)", and the
    // unconverted source's format is spelled out in full in the heard line.
    EXPECT_EQ(SourceFormatsText(formats),
              "input: intro 48000 Hz 2 ch 16-bit (Ogg Vorbis), loop (format unknown) (WAV)\n"
              "heard: 44100 Hz 1 ch 16-bit; intro copied unconverted from 48000 Hz 2 ch 16-bit "
              "(it does not sound as it should), loop as it was\n");

    // Changes are named in the order channels, rate, bits; going from 1 to 2 channels is "spread",
    // while going from 2 to 1 (above) is "downmixed".
    EXPECT_EQ(DescribeChange({1, 22050, 8, false}, {2, 44100, 16, false}),
              "spread from 1 ch, resampled from 22050 Hz, converted from 8-bit");
}

}  // namespace
}  // namespace play
