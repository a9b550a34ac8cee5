/*
 * Tests for writing loop tags into an Ogg Vorbis image: WithLoopTags returns new bytes with
 * LOOPSTART and LOOPLENGTH in the Vorbis comments, and WriteLoopTagsCopy puts those bytes in a
 * file beside the input. Each result is checked three ways: by reading it back through
 * ReadOggLoop, by the counts the writer reports in LoopTagsWritten, and by comparing libogg
 * packets before and after. Refusals are checked by phrases of the Failure message. The TaggedCopy
 * fixture writes its input to a temporary directory so that path checks, links and leftover files
 * can be tested on disk.
 */
#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/unit/OggTestFixtures.h"
#include "tools/tags/LoopTagWriter.h"
#include "tools/tags/OggLoopReading.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 8000;
// Every fixture holds 6000 frames, so its last frame is 5999; the refusal cases depend on this.
constexpr uint32_t kFrames = 6000;

SoundFile OggFile(std::vector<uint8_t> bytes, std::string path = "song.ogg") {
    return {std::move(path), u"song", SoundType::kOgg, std::move(bytes)};
}

SoundFile TaggedFile(const std::vector<std::string>& comments, uint16_t channels = 1,
                     long pageFill = 256) {
    // The Ramp audio is identical for any comment list, so the packets after the comment header
    // can be compared exactly.
    return OggFile(fixtures::EncodeTaggedOgg(channels, kRate, fixtures::Ramp(channels, kFrames),
                                             comments, 1, pageFill));
}

// The packets of the image's first logical stream, in order, as libogg
// reads them: the three Vorbis headers, then the audio.
std::vector<std::vector<uint8_t>> PacketsOf(const std::vector<uint8_t>& bytes) {
    // The sync buffer is sized to the whole image so that it can be handed over in one write.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_stream_state stream;
    bool started = false;
    std::vector<std::vector<uint8_t>> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // The stream takes its serial from the first page; pages of any later stream fail
        // ogg_stream_pagein and are skipped, so only the first logical stream's packets are
        // collected.
        if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
        started = true;
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            packets.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    }
    // The stream state exists only if at least one page was read, so an image with no pages clears
    // only the sync state.
    if (started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

// The comments as the module reads them from the image.
std::vector<std::string> CommentsOf(const std::vector<uint8_t>& bytes) {
    return ReadOggLoop(OggFile(bytes), OggSound::kLengthOnly).facts.comments;
}

size_t Count(const std::vector<std::string>& comments, const std::string& comment) {
    return static_cast<size_t>(std::count(comments.begin(), comments.end(), comment));
}

// Returns the Failure's message, or an empty string if the call returns normally; any other
// exception propagates and fails the test.
std::string Refusal(auto write) {
    try {
        write();
    } catch (const Failure& error) {
        return error.what();
    }
    return "";
}

TEST(WithLoopTags, WritesTheLoopKeepsEveryOtherCommentAndLeavesTheAudioAsItWas) {
    // A 70000-byte value makes the comment header too large for a single Ogg page.
    const std::string longComment = "DESCRIPTION=" + std::string(70000, 'd');  // spans pages
    const struct {
        const char* name;
        std::vector<std::string> comments;
        std::vector<std::string> kept;  // as read back: names in upper case
        // Counts every LOOPSTART or LOOPLENGTH comment, whatever its case, including an empty one
        // such as "LOOPSTART=", which is replaced rather than listed as empty.
        size_t replaced;
        std::vector<std::string> empty;  // left out: TagLib writes no empty value
        uint16_t channels;
        long pageFill;
    } cases[] = {
        {"no comments", {}, {}, 0, {}, 1, 256},
        {"others only", {"TITLE=Song", "ARTIST=A", "ARTIST=B"}, {"TITLE=Song", "ARTIST=A", "ARTIST=B"},
         0, {}, 2, 256},
        {"loop tags replaced, in any case",
         {"LOOPSTART=5", "TITLE=Song", "LOOPLENGTH=7", "loopstart=9", "LoopLength=x"}, {"TITLE=Song"},
         4, {}, 1, 256},
        {"near misses kept", {"LOOP_START=1", "LOOPEND=9", " LOOPSTART=3"},
         {"LOOP_START=1", "LOOPEND=9", " LOOPSTART=3"}, 0, {}, 1, 256},
        {"names in lower case", {"title=Song", "Album=X"}, {"TITLE=Song", "ALBUM=X"}, 0, {}, 1, 256},
        {"UTF-8 and new lines", {"TITLE=Caf\xC3\xA9 \xE2\x99\xAA", "LYRICS=one\ntwo"},
         {"TITLE=Caf\xC3\xA9 \xE2\x99\xAA", "LYRICS=one\ntwo"}, 0, {}, 2, 256},
        {"an empty value", {"TITLE=Song", "COMMENT=", "LOOPSTART="}, {"TITLE=Song"}, 1, {"COMMENT="}, 1, 256},
        {"audio in one page", {"TITLE=Song"}, {"TITLE=Song"}, 0, {}, 2, 1 << 20},
        {"a comment header over several pages", {longComment, "LOOPSTART=1"}, {longComment}, 1, {}, 1, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundFile in = TaggedFile(c.comments, c.channels, c.pageFill);
        LoopTagsWritten written;
        // A loop starting at 1000 with length 2500 gives a 1000-frame intro and ends at 3500,
        // inside the 6000 frames.
        const std::vector<uint8_t> out = WithLoopTags(in, 1000, 2500, written);

        const OggLoopReading reading = ReadOggLoop(OggFile(out), OggSound::kLengthOnly);
        EXPECT_EQ(reading.facts.loopStart, 1000);
        EXPECT_EQ(reading.facts.loopLength, 2500);
        EXPECT_EQ(reading.facts.introFrames, 1000u);
        EXPECT_EQ(reading.facts.loopFrames, 2500u);
        const std::vector<std::string> comments = CommentsOf(out);
        EXPECT_EQ(Count(comments, "LOOPSTART=1000"), 1u);
        EXPECT_EQ(Count(comments, "LOOPLENGTH=2500"), 1u);
        // Kept comments plus exactly one LOOPSTART and one LOOPLENGTH; a duplicate or a leftover
        // loop tag would change this count.
        EXPECT_EQ(comments.size(), c.kept.size() + 2);
        for (const std::string& kept : c.kept) {
            // Comparing counts rather than presence also catches a repeated comment, such as two
            // ARTIST values, being merged or doubled.
            EXPECT_EQ(Count(comments, kept), Count(c.kept, kept)) << kept.substr(0, 40);
        }
        EXPECT_EQ(written.commentsKept, c.kept.size());
        EXPECT_EQ(written.tagsReplaced, c.replaced);
        EXPECT_EQ(written.emptyLeftOut, c.empty);

        const auto before = PacketsOf(in.bytes);
        const auto after = PacketsOf(out);
        ASSERT_GT(before.size(), 3u);
        ASSERT_EQ(after.size(), before.size());
        // Packet 1, the comment header, is expected to differ and is not compared.
        EXPECT_TRUE(after[0] == before[0]) << "the identification header changed";
        EXPECT_TRUE(after[2] == before[2]) << "the set-up header changed";
        for (size_t i = 3; i < before.size(); ++i) {
            // Packets from index 3 on are audio, so any difference there means the sound itself
            // changed.
            EXPECT_TRUE(after[i] == before[i]) << "audio packet " << i - 3 << " changed";
        }
    }
}

TEST(WithLoopTags, RefusesWhatItCannotWriteAsAsked) {
    const SoundFile plain = TaggedFile({"TITLE=Song"});
    const SoundFile wav{"song.wav", u"song", SoundType::kWav, {'R', 'I', 'F', 'F'}};
    const SoundFile mp3{"song.mp3", u"song", SoundType::kMp3, {'I', 'D', '3'}};
    const struct {
        const char* name;
        SoundFile file;
        uint64_t start, length;
        const char* message;  // a phrase of it
    } cases[] = {
        {"a WAV file", wav, 1000, 100,
         "cannot write loop tags into song.wav: it is a WAV file, and the module reads LOOPSTART= "
         "and LOOPLENGTH= only from the Vorbis comments of an Ogg Vorbis file"},
        {"an MP3 file", mp3, 1000, 100, "it is an MP3 file"},
        {"no Vorbis", OggFile({'O', 'g', 'g', 'S', 0}), 1000, 100, "is no Ogg Vorbis stream"},
        {"start 0", plain, 0, 100, "LOOPSTART=0 LOOPLENGTH=100: a loop must start after the first frame"},
        {"length 0", plain, 1000, 0, "a loop holds at least one frame"},
        {"start past the end", plain, 6000, 10, "the loop starts past the sound of song.ogg, whose last frame is 5999"},
        {"end past the end", plain, 1000, 5001, "the loop ends 1 frames past the end of the sound"},
        {"a comment without '='", TaggedFile({"TITLE=Song", "JUSTTEXT"}), 1000, 100,
         "TagLib would not keep comment 2 \"JUSTTEXT\" of song.ogg as it is"},
        {"a name that is not ASCII", TaggedFile({"T\xC3\x8DTLE=x"}), 1000, 100,
         "TagLib would not keep comment 1"},
        {"a value that is not UTF-8", TaggedFile({"TITLE=Caf\xE9"}), 1000, 100,
         "TagLib would not keep comment 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopTagsWritten written;
        const std::string message = Refusal([&] { WithLoopTags(c.file, c.start, c.length, written); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

class TaggedCopy : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test runs apart, and remove_all clears anything left by
        // an earlier run with the same id.
        dir_ = fs::path(testing::TempDir()) / ("loop-tag-writer-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The "sub" directory supports both the sub/.. path that leads back to the input and the
        // case of an output that is a directory.
        fs::create_directories(dir_ / "sub");
        in_ = TaggedFile({"TITLE=Song", "LOOPSTART=10"});
        // The path points at the copy on disk, so the writer can recognise an output that names
        // the input file.
        in_.path = (dir_ / "song.ogg").string();
        std::ofstream(in_.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(in_.bytes.data()), static_cast<std::streamsize>(in_.bytes.size()));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<uint8_t> Read(const fs::path& path) const {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    SoundFile in_;
};

TEST_F(TaggedCopy, WritesTheCopyWholeAndLeavesTheInputAlone) {
    const fs::path out = dir_ / "looped.ogg";
    // A file already at the output path must be replaced completely by the tagged bytes.
    std::ofstream(out) << "an older file of that name";
    const LoopTagsWritten written = WriteLoopTagsCopy(in_, out.string(), 1000, 2500);
    LoopTagsWritten again;
    EXPECT_TRUE(Read(out) == WithLoopTags(in_, 1000, 2500, again));
    EXPECT_TRUE(Read(in_.path) == in_.bytes);
    EXPECT_EQ(written.path, out.string());
    // TITLE is kept and the one LOOPSTART=10 is replaced; the writer adds LOOPLENGTH, which no
    // count here includes.
    EXPECT_EQ(written.commentsKept, 1u);
    EXPECT_EQ(written.tagsReplaced, 1u);
    // The temporary ".writing" file used during the write must not remain after a successful
    // write.
    EXPECT_FALSE(fs::exists(out.string() + ".writing"));
}

TEST_F(TaggedCopy, RefusesToWriteOverTheInputUnderAnyName) {
    fs::create_symlink(in_.path, dir_ / "link.ogg");
    fs::create_hard_link(in_.path, dir_ / "hard.ogg");
    // This hard link makes the temporary name of an output called "song" the input itself, so even
    // the temporary write would overwrite it.
    fs::create_hard_link(in_.path, dir_ / "song.writing");
    const struct {
        fs::path out;
        std::string message;
    } cases[] = {
        {in_.path, "will not write the tagged copy over its input"},
        {dir_ / "sub" / ".." / "song.ogg", "will not write the tagged copy over its input"},
        {dir_ / "link.ogg", "will not write the tagged copy over its input"},
        {dir_ / "hard.ogg", "will not write the tagged copy over its input"},
        {dir_ / "song", "will not write " + (dir_ / "song.writing").string() + " on the way to"},
        {dir_ / "sub", "it is a directory"},
        {dir_ / "none" / "looped.ogg", "is no directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.string());
        const std::string message =
            Refusal([&] { WriteLoopTagsCopy(in_, c.out.string(), 1000, 2500); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // After each refusal the input on disk is checked, so a refused case cannot have changed
        // it.
        EXPECT_TRUE(Read(in_.path) == in_.bytes);
    }
}

TEST_F(TaggedCopy, WritesNothingWhenItRefuses) {
    const fs::path out = dir_ / "looped.ogg";
    std::ofstream(out) << "kept";
    // A loop from 1000 lasting 9000 frames ends at 10000, past the 6000 frames, so the write is
    // refused before any file is touched.
    EXPECT_NE(Refusal([&] { WriteLoopTagsCopy(in_, out.string(), 1000, 9000); }), "");
    // The earlier file at the output path keeps its four bytes, so the refusal replaced nothing.
    EXPECT_EQ(Read(out), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
    EXPECT_FALSE(fs::exists(out.string() + ".writing"));
}

}  // namespace
}  // namespace play
