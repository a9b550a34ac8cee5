// The Ogg split's two ways held against each other: the sized path (the
// stream decoded straight into images sized from its announced length)
// must give, byte for byte, what the growing path (the whole sound into one
// growing buffer, then cut) gives, on every fixture, on every entry of the
// fuzz corpus and on every prefix of these, and on streams whose decoded
// length differs from the announced one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ogg/OggLoopSplit.h"
#include "ogg/OggSplitStream.h"
#include "tests/unit/OggTestFixtures.h"

namespace tornello {
namespace {

using fixtures::EncodeTaggedOgg;
using fixtures::Ramp;
using fixtures::WithLastGranule;

const char* PathName(SplitPath path) {
    switch (path) {
        case SplitPath::kFailed: return "failed";
        case SplitPath::kSized: return "sized";
        case SplitPath::kFellBack: return "fell back";
        case SplitPath::kGrowing: return "growing";
    }
    return "?";
}

// Splits `size` bytes of `bytes` both ways, from a copy of exactly that
// length (so that a read past it shows under the sanitizers), expects the
// same images and returns the way the sized split went.
SplitPath ExpectSameImages(const uint8_t* bytes, size_t size) {
    const std::vector<uint8_t> copy(bytes, bytes + size);
    const uint8_t* data = copy.empty() ? nullptr : copy.data();
    const auto length = static_cast<uint32_t>(copy.size());
    const SplitOutcome growing = SplitOggGrowing(data, length);
    const SplitOutcome sized = SplitOggSized(data, length);
    EXPECT_NE(growing.path, SplitPath::kSized);
    EXPECT_NE(growing.path, SplitPath::kFellBack);
    // Compared as a whole, then the sizes, so that a failure says little
    // rather than printing megabytes.
    const bool sameIntro = sized.images.intro == growing.images.intro;
    const bool sameLoop = sized.images.loop == growing.images.loop;
    EXPECT_TRUE(sameIntro && sameLoop)
        << "size " << size << ", sized path " << PathName(sized.path) << ": intro "
        << sized.images.intro.size() << " bytes against " << growing.images.intro.size()
        << (sameIntro ? " (same)" : " (differs)") << ", loop " << sized.images.loop.size()
        << " bytes against " << growing.images.loop.size() << (sameLoop ? " (same)" : " (differs)");
    EXPECT_EQ(sized.path == SplitPath::kFailed, growing.path == SplitPath::kFailed);
    return sized.path;
}

SplitPath ExpectSameImages(const std::vector<uint8_t>& bytes) {
    return ExpectSameImages(bytes.data(), bytes.size());
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The regular files of a directory of the source tree, by name.
std::vector<std::filesystem::path> FilesIn(const std::string& directory) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TORNELLO_SOURCE_DIR) / directory)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SplitOggPaths, EveryFixtureFileGivesTheSameImagesAndIsSplitSized) {
    const auto files = FilesIn("tests/fixtures");
    ASSERT_FALSE(files.empty());
    int oggFiles = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = ReadFile(file);
        ASSERT_FALSE(bytes.empty());
        const SplitPath path = ExpectSameImages(bytes);
        if (file.extension() == ".ogg") {
            // A whole file made by oggenc: its announced length holds.
            EXPECT_EQ(path, SplitPath::kSized);
            ++oggFiles;
        } else {
            EXPECT_EQ(path, SplitPath::kFailed);
        }
    }
    EXPECT_GT(oggFiles, 0);
}

TEST(SplitOggPaths, PrefixesOfTheFixtureFilesGiveTheSameImages) {
    // Files cut short anywhere: in the headers, in the middle, in the last
    // page. Every 23rd length and the last 300 lengths of each Ogg file.
    // (A file cut after a whole page announces the length up to that page,
    // which then holds: most cuts are split sized.)
    int sized = 0;
    for (const auto& file : FilesIn("tests/fixtures")) {
        if (file.extension() != ".ogg") continue;
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = ReadFile(file);
        for (size_t length = 0; length < bytes.size(); ++length) {
            if (length % 23 != 0 && length + 300 < bytes.size()) continue;
            if (ExpectSameImages(bytes.data(), length) == SplitPath::kSized) ++sized;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(sized, 0);
}

TEST(SplitOggPaths, EveryFuzzCorpusEntryAndEveryPrefixGivesTheSameImages) {
    int entries = 0;
    for (const std::string corpus :
         {"tests/fuzz/corpus/split_ogg_by_loop_tags", "tests/fuzz/corpus/find_wav_data"}) {
        for (const auto& file : FilesIn(corpus)) {
            SCOPED_TRACE(file.string());
            const std::vector<uint8_t> bytes = ReadFile(file);
            for (size_t length = 0; length <= bytes.size(); ++length) {
                ExpectSameImages(bytes.data(), length);
                if (HasFailure()) return;
            }
            ++entries;
        }
    }
    EXPECT_GE(entries, 10);
}

TEST(SplitOggPaths, AnAnnouncedLengthThatDoesNotHoldFallsBackWithTheSameImages) {
    const struct {
        const char* name;
        std::vector<std::string> comments;
    } tagSets[] = {
        {"no tags", {}},
        {"loop to the end", {"LOOPSTART=300"}},
        {"loop inside", {"LOOPSTART=300", "LOOPLENGTH=1000"}},
        {"loop up to the last frame", {"LOOPSTART=300", "LOOPLENGTH=4700"}},
    };
    for (const auto& tags : tagSets) {
        for (uint16_t channels : {1, 2}) {
            const std::vector<uint8_t> ogg =
                EncodeTaggedOgg(channels, 8000, Ramp(channels, 5000), tags.comments);
            for (const int64_t delta : {int64_t{-700}, int64_t{-1}, int64_t{1}, int64_t{700}, int64_t{4000}, int64_t{1} << 40}) {
                SCOPED_TRACE(testing::Message() << tags.name << ", " << channels
                                                << " channels, granule moved by " << delta);
                const std::vector<uint8_t> changed = WithLastGranule(ogg, delta);
                const SplitPath path = ExpectSameImages(changed);
                if (delta == int64_t{1} << 40) {
                    // Out of proportion with the image: growing from the start.
                    EXPECT_EQ(path, SplitPath::kGrowing);
                }
            }
            SCOPED_TRACE(testing::Message() << tags.name << ", " << channels << " channels");
            EXPECT_EQ(ExpectSameImages(ogg), SplitPath::kSized);
        }
    }
}

TEST(SplitOggPaths, ChainedStreamsGiveTheSameImages) {
    // Two logical streams, the tags in the first: a chained image is split
    // on the growing path from the start (its links are read one by one,
    // OggChain.h), however the cut falls. Cut short anywhere, it is split
    // sized again once no second link is left.
    const struct {
        uint16_t first, second;
        std::vector<std::string> comments;
    } cases[] = {
        {1, 1, {"LOOPSTART=100", "LOOPLENGTH=1500"}},
        {1, 1, {"LOOPSTART=100"}},
        {1, 2, {"LOOPSTART=100"}},
        {1, 2, {}},
        {1, 2, {"LOOPSTART=100", "LOOPLENGTH=50"}},
        {2, 1, {"LOOPSTART=100"}},
        {2, 1, {"LOOPSTART=100", "LOOPLENGTH=1800"}},
        {2, 1, {"LOOPSTART=1900"}},
        {2, 1, {"LOOPSTART=100", "LOOPLENGTH=50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " channels "
                                        << testing::PrintToString(c.comments));
        std::vector<uint8_t> ogg = EncodeTaggedOgg(c.first, 8000, Ramp(c.first, 1000), c.comments);
        const size_t firstLink = ogg.size();
        const std::vector<uint8_t> second =
            EncodeTaggedOgg(c.second, 8000, Ramp(c.second, 1000), {"LOOPSTART=7"}, 2);
        ogg.insert(ogg.end(), second.begin(), second.end());
        EXPECT_EQ(ExpectSameImages(ogg), SplitPath::kGrowing);
        for (size_t length = 0; length < ogg.size(); length += 37) {
            ExpectSameImages(ogg.data(), length);
            if (HasFailure()) return;
        }
        EXPECT_EQ(ExpectSameImages(ogg.data(), firstLink), SplitPath::kSized);
    }
}

TEST(SplitOggPaths, NothingToOpenFailsBothWays) {
    const std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    EXPECT_EQ(SplitOggSized(nullptr, 100).path, SplitPath::kFailed);
    EXPECT_EQ(SplitOggGrowing(nullptr, 100).path, SplitPath::kFailed);
    EXPECT_EQ(ExpectSameImages(riff), SplitPath::kFailed);
}

// The loop handed out instead of written into its image (the stream
// switched over once the intro is decoded, with the read that ended the
// intro run on into the loop) gives the very bytes of the loop's image, in
// order, for a loop that ends with the sound and one that ends before it.
TEST(SplitOggPaths, AHandedOutLoopGivesTheLoopsBytes) {
    for (const std::vector<std::string>& comments :
         {std::vector<std::string>{"LOOPSTART=1234"},
          std::vector<std::string>{"LOOPSTART=3000", "LOOPLENGTH=9000"}}) {
        SCOPED_TRACE(comments.back());
        const std::vector<uint8_t> ogg = EncodeTaggedOgg(2, 8000, Ramp(2, 14000), comments);
        const SplitOutcome whole = SplitOggGrowing(ogg.data(), static_cast<uint32_t>(ogg.size()));
        ASSERT_GT(whole.images.loop.size(), kWavHeaderSizeA);
        std::unique_ptr<OggSplitStream> stream =
            OggSplitStream::Open(ogg.data(), static_cast<uint32_t>(ogg.size()));
        ASSERT_NE(stream, nullptr);
        while (stream->Filled() < stream->IntroBytes()) {
            ASSERT_EQ(stream->Decode(1), OggSplitStream::State::kDecoding);
        }
        EXPECT_GT(stream->Filled(), stream->IntroBytes()) << "no read ran on into the loop";
        stream->HandOutLoop();
        std::vector<uint8_t> loop;
        for (;;) {
            const OggSplitStream::State state = stream->Decode(5000);
            loop.insert(loop.end(), stream->Pending(), stream->Pending() + stream->PendingCount());
            stream->TakePending();
            if (state != OggSplitStream::State::kDecoding) {
                EXPECT_EQ(state, OggSplitStream::State::kDone);
                break;
            }
        }
        EXPECT_TRUE(std::equal(loop.begin(), loop.end(),
                               whole.images.loop.begin() + kWavHeaderSizeA,
                               whole.images.loop.end()))
            << loop.size() << " bytes handed out, " << whole.images.loop.size() - kWavHeaderSizeA
            << " in the loop";
    }
}

}  // namespace
}  // namespace tornello
