// Chained Ogg images: the split reads them link by link, each link in its
// own format, and its images are held byte for byte against straight reads
// (as of a pipe) of each link's own bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ogg/OggChain.h"
#include "ogg/OggLoopSplit.h"
#include "tests/unit/OggTestFixtures.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

using fixtures::DecodeStraight;
using fixtures::EncodeTaggedOgg;
using fixtures::Ramp;

// Every link holds 2000 frames. The tags are the first link's, with a loop
// that runs on into the second link; a later link's own LOOPSTART= is not
// read.
constexpr uint32_t kLinkFrames = 2000;
constexpr uint32_t kLoopStart = 100;
constexpr uint32_t kLoopEnd = 2600;

// A page fill that no link's audio reaches: the link's audio in one page,
// its last, as oggenc writes a short file.
constexpr long kOnePage = 65536;

enum class Damage {
    kNone,
    kCutInAudio,    // the image ends inside the last audio page but one
    kCutInHeaders,  // the image ends inside the second header page
    kDamagedPage,   // a byte of the last audio page but one is changed: a hole
};

struct LinkPlan {
    uint16_t channels;
    uint32_t rate;
    int serial;
    OggLinkFate fate;  // what the split is to make of it
    long pageFill = 256;
    Damage damage = Damage::kNone;
};

std::vector<uint8_t> LinkImage(const LinkPlan& plan, bool first) {
    const std::vector<std::string> comments =
        first ? std::vector<std::string>{"LOOPSTART=100", "LOOPLENGTH=2500"}
              : std::vector<std::string>{"LOOPSTART=7"};
    std::vector<uint8_t> image = EncodeTaggedOgg(plan.channels, plan.rate,
                                                 Ramp(plan.channels, kLinkFrames), comments,
                                                 plan.serial, plan.pageFill);
    // Pages 0 and 1 hold the headers, the audio follows.
    const std::vector<fixtures::Page> pages = fixtures::PagesOf(image);
    if (plan.damage != Damage::kNone && pages.size() < 4) {
        throw std::logic_error("a damaged link needs two audio pages");
    }
    if (plan.pageFill == kOnePage && pages.size() != 3) {
        throw std::logic_error("a link of large pages is to hold its audio in one page");
    }
    const fixtures::Page& audio = pages[pages.size() - 2];
    switch (plan.damage) {
        case Damage::kNone: break;
        case Damage::kCutInAudio: image.resize(audio.offset + audio.length / 2); break;
        case Damage::kCutInHeaders: image.resize(pages[1].offset + pages[1].length / 2); break;
        case Damage::kDamagedPage: image[audio.offset + audio.length / 2] ^= 0x55; break;
    }
    return image;
}

bool GivesSound(OggLinkFate fate) {
    return fate == OggLinkFate::kTaken || fate == OggLinkFate::kBrokeOff;
}

TEST(ChainedOgg, EachLinkIsReadOnItsOwnAndTheFirstOtherFormatEndsTheSound) {
    using enum OggLinkFate;
    const struct {
        const char* name;
        std::vector<LinkPlan> links;
    } cases[] = {
        {"same format", {{1, 8000, 1, kTaken}, {1, 8000, 2, kTaken}}},
        // The seekable open of the whole chain drops the first link's page
        // when it is the link's only audio page.
        {"same format, each link in one page",
         {{1, 8000, 1, kTaken, kOnePage}, {1, 8000, 2, kTaken, kOnePage}}},
        {"same format, stereo", {{2, 8000, 1, kTaken}, {2, 8000, 2, kTaken}}},
        // A stream that begins again under the same serial number.
        {"same serial number", {{1, 8000, 5, kTaken}, {1, 8000, 5, kTaken}}},
        {"another rate", {{1, 8000, 1, kTaken}, {1, 11025, 2, kOtherFormat}}},
        {"another channel count", {{1, 8000, 1, kTaken}, {2, 8000, 2, kOtherFormat}}},
        {"stereo then mono, in one page each",
         {{2, 8000, 1, kTaken, kOnePage}, {1, 8000, 2, kOtherFormat, kOnePage}}},
        {"stereo, 6 channels, mono",
         {{2, 8000, 1, kTaken}, {6, 8000, 2, kOtherFormat}, {1, 8000, 3, kNotRead}}},
        {"two alike, then another format",
         {{1, 8000, 1, kTaken}, {1, 8000, 2, kTaken}, {2, 8000, 3, kOtherFormat}}},
        {"a link cut short in its audio",
         {{1, 8000, 1, kTaken}, {1, 8000, 2, kTaken, 256, Damage::kCutInAudio}}},
        {"a link cut short in its headers",
         {{1, 8000, 1, kTaken}, {1, 8000, 2, kNotVorbis, 256, Damage::kCutInHeaders}}},
        {"a damaged page in the first link",
         {{1, 8000, 1, kBrokeOff, 256, Damage::kDamagedPage}, {1, 8000, 2, kNotRead}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> chain;
        std::vector<OggLinkBytes> bytes;
        std::vector<uint8_t> pcm;  // straight reads of the links that give sound
        std::vector<uint64_t> samples;
        bool distinctSerials = true;
        for (size_t i = 0; i < c.links.size(); ++i) {
            const LinkPlan& plan = c.links[i];
            const std::vector<uint8_t> image = LinkImage(plan, i == 0);
            bytes.push_back({static_cast<uint32_t>(chain.size()), static_cast<uint32_t>(image.size())});
            chain.insert(chain.end(), image.begin(), image.end());
            const std::vector<uint8_t> straight =
                GivesSound(plan.fate) ? DecodeStraight(image).pcm : std::vector<uint8_t>{};
            pcm.insert(pcm.end(), straight.begin(), straight.end());
            samples.push_back(straight.size() / 2);
            if (i > 0 && plan.serial == c.links[0].serial) distinctSerials = false;
        }
        const uint16_t channels = c.links[0].channels;
        const uint32_t rate = c.links[0].rate;
        const size_t frameBytes = 2u * channels;
        const size_t frames = pcm.size() / frameBytes;
        ASSERT_GT(frames, kLoopStart);
        const size_t loopEnd = std::min<size_t>(kLoopEnd, frames);
        const std::span<const uint8_t> sound(pcm);
        const WavImage intro = BuildWavImage(sound.first(kLoopStart * frameBytes), channels, rate);
        const WavImage loop = BuildWavImage(
            sound.subspan(kLoopStart * frameBytes, (loopEnd - kLoopStart) * frameBytes), channels,
            rate);

        const auto size = static_cast<uint32_t>(chain.size());
        for (const SplitOutcome& outcome :
             {SplitOggSized(chain.data(), size), SplitOggGrowing(chain.data(), size)}) {
            EXPECT_EQ(outcome.path, SplitPath::kGrowing);
            EXPECT_TRUE(outcome.images.intro == intro);
            EXPECT_TRUE(outcome.images.loop == loop)
                << "loop of " << outcome.images.loop.size() << " bytes, expected " << loop.size();
            ASSERT_EQ(outcome.links.size(), c.links.size());
            for (size_t i = 0; i < c.links.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "link " << i + 1);
                const OggLinkReport& report = outcome.links[i];
                const LinkPlan& plan = c.links[i];
                EXPECT_EQ(report.fate, plan.fate);
                EXPECT_EQ(report.bytes.offset, bytes[i].offset);
                EXPECT_EQ(report.bytes.size, bytes[i].size);
                EXPECT_EQ(report.samples, samples[i]);
                if (plan.fate == kNotVorbis || plan.fate == kNotRead) continue;
                EXPECT_EQ(report.channels, plan.channels);
                EXPECT_EQ(report.rate, plan.rate);
                EXPECT_EQ(report.serial, plan.serial);
            }
        }
        // Where every link carries the sound on, the split's sound is what
        // a straight read of the whole chain gives, stepping over the hole
        // that libvorbisfile reports where it crosses into the next link.
        bool allTaken = distinctSerials;
        for (const LinkPlan& plan : c.links) allTaken = allTaken && plan.fate == kTaken;
        if (allTaken) {
            EXPECT_TRUE(DecodeStraight(chain, true).pcm == pcm);
        }
    }
}

TEST(ChainedOgg, OneLinkIsSplitSizedAndReportedAlone) {
    const std::vector<uint8_t> ogg =
        EncodeTaggedOgg(2, 8000, Ramp(2, kLinkFrames), {"LOOPSTART=100", "LOOPLENGTH=2500"}, 9);
    const SplitOutcome outcome = SplitOggSized(ogg.data(), static_cast<uint32_t>(ogg.size()));
    EXPECT_EQ(outcome.path, SplitPath::kSized);
    ASSERT_EQ(outcome.links.size(), 1u);
    EXPECT_EQ(outcome.links[0].fate, OggLinkFate::kTaken);
    EXPECT_EQ(outcome.links[0].bytes.size, ogg.size());
    EXPECT_EQ(outcome.links[0].samples, 2u * kLinkFrames);
    EXPECT_EQ(outcome.links[0].serial, 9);
}

}  // namespace
}  // namespace tornello
