/*
 * Tests ExplainLoopTags and TagExplanationText on Ogg files built in memory with chosen Vorbis
 * comments. Every file goes through ReadOggLoop with kLengthOnly first, so the tests check both
 * the cut the module makes (intro and loop frames) and the warnings that account for it. The
 * table-driven test compares the kinds of warnings exactly, in order, and requires a hint phrase
 * in their text. The text tests search the rendered report for substrings. The chained test
 * appends a second Ogg link with another format, or with its header pages cut off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/OggTestFixtures.h"
#include "tools/tags/OggLoopReading.h"
#include "tools/tags/TagExplanation.h"
#include "tools/cli/TagExplanationText.h"

namespace play {
namespace {

using W = TagWarning;

// The hints' numbers follow from these values: 1.5 s is 66150 frames, 10 ms is 441, and a start of
// 100 with no usable length loops the last 1000 - 100 = 900 frames.
constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 1000;

// The explanation of an Ogg file of kFrames frames with these comments,
// read through the module's tag reader and split.
TagExplanation ExplainFile(const std::vector<std::string>& comments, uint16_t channels = 1) {
    // A single-link file of kFrames ramp frames carrying exactly the given comments.
    SoundFile file{"fixture.ogg", u"fixture", SoundType::kOgg,
                   fixtures::EncodeTaggedOgg(channels, kRate, fixtures::Ramp(channels, kFrames), comments)};
    return ExplainLoopTags(ReadOggLoop(file, OggSound::kLengthOnly).facts);
}

// Only the kind of each warning, in order, so a case's list must match in both order and count.
std::vector<W> WarningsOf(const TagExplanation& explanation) {
    std::vector<W> warnings;
    for (const TagNote& note : explanation.warnings) warnings.push_back(note.warning);
    return warnings;
}

// The warnings' text, one per line. Looking for an empty hint in it always succeeds, because
// find("") returns 0, so cases with "" check no text.
std::string AllWarnings(const TagExplanation& explanation) {
    std::string text;
    for (const TagNote& note : explanation.warnings) text += note.text + "\n";
    return text;
}

// Where no usable start is found, the module plays the whole file with no loop: intro 1000, loop
// 0. A start with a missing, zero or negative length loops to the end, 900 frames. Numbers are
// read up to the first non-digit, so "1.5" gives 1 and "10ms" gives 10; the hints give the
// intended value in frames at kRate.
TEST(ExplainLoopTags, SpellingsAndValues) {
    const struct {
        std::vector<std::string> comments;
        uint64_t intro, loop;  // as the module cuts: loop 0 is no loop
        std::vector<W> warnings;
        const char* hint;  // a phrase the warnings must hold, or ""
    } cases[] = {
        {{"LOOPSTART=100", "LOOPLENGTH=50"}, 100, 50, {}, ""},
        {{"LOOPSTART= 100", "LOOPLENGTH=+50", "TITLE=x"}, 100, 50, {}, ""},
        {{"LOOPSTART=100", "LOOPSTART=100", "LOOPLENGTH=50"}, 100, 50, {}, ""},
        {{"loopstart=100", "LOOPLENGTH=50"}, 1000, 0, {W::kNearMissName, W::kNoStart}, "write LOOPSTART=100"},
        {{"LOOP_START=100", "Loop_Length=50"}, 1000, 0, {W::kNearMissName, W::kNearMissName, W::kNoStart},
         "write LOOPLENGTH=50"},
        {{" LOOPSTART=100", "LOOPLENGTH=50"}, 1000, 0, {W::kNearMissName, W::kNoStart}, ""},
        {{"LOOPSTART:100", "LOOPLENGTH=50"}, 1000, 0, {W::kNearMissName, W::kNoStart}, ""},
        {{"LOOPSTART=100", "LOOPLEN=50"}, 100, 900, {W::kNearMissName, W::kNoLength}, "write LOOPLENGTH=50"},
        {{"LOOPSTART=100", "LOOPEND=150"}, 100, 900, {W::kLoopEnd, W::kNoLength},
         "write LOOPLENGTH=50; if it is the loop's last frame, LOOPLENGTH=51"},
        {{"LOOP_START=100", "LOOP_END=150"}, 1000, 0, {W::kNearMissName, W::kLoopEnd, W::kNoStart},
         "LOOPLENGTH=50"},
        {{"LOOPSTART=1.5", "LOOPLENGTH=50"}, 1, 50, {W::kDecimal}, "write LOOPSTART=66150"},
        {{"LOOPSTART=10ms", "LOOPLENGTH=50"}, 10, 50, {W::kUnit}, "write LOOPSTART=441"},
        {{"LOOPSTART=100", "LOOPLENGTH=0.5 s"}, 100, 900, {W::kUnit, W::kLengthZero},
         "write LOOPLENGTH=22050"},
        {{"LOOPSTART=0:10.0", "LOOPLENGTH=50"}, 1000, 0, {W::kTime, W::kStartZero},
         "looks like a time (minutes:seconds), but the module reads whole frames only and stops "
         "at the ':', reading 0. 0:10.0 is 441000 frames at 44100 Hz: write LOOPSTART=441000"},
        {{"LOOPSTART=100", "LOOPLENGTH= 0:00,5 "}, 100, 900, {W::kTime, W::kLengthZero},
         "reading 0. 0:00,5 is 22050 frames at 44100 Hz: write LOOPLENGTH=22050"},
        {{"LOOPSTART=1:00:01", "LOOPLENGTH=50"}, 1, 50, {W::kTime},
         "(hours:minutes:seconds), but the module reads whole frames only and stops at the ':', "
         "reading 1. 1:00:01 is 158804100 frames"},
        {{"LOOP_START=0:00.01", "LOOPLENGTH=50"}, 1000, 0, {W::kNearMissName, W::kNoStart},
         "write LOOPSTART=441 (the value looks like a time, minutes:seconds"},
        // Text with a ':' that is no time is only trailing text.
        {{"LOOPSTART=100:x", "LOOPLENGTH=50"}, 100, 50, {W::kTrailingText}, "reads 100"},
        {{"LOOPSTART=100:10:10:10", "LOOPLENGTH=50"}, 100, 50, {W::kTrailingText}, "reads 100"},
        {{"LOOPSTART=100abc", "LOOPLENGTH=50"}, 100, 50, {W::kTrailingText}, "reads 100"},
        {{"LOOPSTART=abc", "LOOPLENGTH=50"}, 1000, 0, {W::kNoNumber, W::kStartZero}, ""},
        {{"LOOPSTART=100", "LOOPSTART=abc", "LOOPLENGTH=50"}, 1000, 0,
         {W::kNoNumber, W::kRepeated, W::kStartZero}, "takes the last, 0"},
        {{"LOOPSTART=100", "LOOPSTART=200", "LOOPLENGTH=50"}, 200, 50, {W::kRepeated}, "comments 1, 2"},
        {{"LOOPSTART=0", "LOOPLENGTH=50"}, 1000, 0, {W::kStartZero}, ""},
        {{"LOOPSTART=-5", "LOOPLENGTH=50"}, 1000, 0, {W::kNegativeStart}, ""},
        {{"LOOPSTART=1000", "LOOPLENGTH=10"}, 1000, 0, {W::kStartPastEnd}, "last frame is 999"},
        {{"LOOPSTART=999", "LOOPLENGTH=1"}, 999, 1, {W::kStartOnLastFrame}, ""},
        {{"LOOPSTART=100"}, 100, 900, {W::kNoLength}, ""},
        {{"LOOPSTART=100", "LOOPLENGTH=0"}, 100, 900, {W::kLengthZero}, ""},
        {{"LOOPSTART=100", "LOOPLENGTH=-3"}, 100, 900, {W::kNegativeLength}, ""},
        {{"LOOPSTART=900", "LOOPLENGTH=500"}, 900, 100, {W::kLoopCut}, "400 frames past the end"},
        {{"LOOPSTART=100", "LOOPLENGTH=900"}, 100, 900, {}, ""},
        // 2^32 + 100: the module keeps the low 32 bits and loops from 100.
        {{"LOOPSTART=4294967396", "LOOPLENGTH=50"}, 100, 50, {W::kWrapped}, ""},
        {{"TITLE=no tags"}, 1000, 0, {W::kNoStart}, ""},
    };
    // The case's comments joined in brackets label any failure.
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& comment : c.comments) name += "[" + comment + "]";
        const TagExplanation explanation = ExplainFile(c.comments);
        EXPECT_EQ(explanation.facts.introFrames, c.intro) << name;
        EXPECT_EQ(explanation.facts.loopFrames, c.loop) << name;
        // A loop is given exactly when the module's loop is longer than zero frames.
        EXPECT_EQ(explanation.givesLoop, c.loop > 0) << name;
        EXPECT_EQ(WarningsOf(explanation), c.warnings) << name << "\n" << AllWarnings(explanation);
        // The hint must appear somewhere in the warnings' text, not in any one warning.
        EXPECT_NE(AllWarnings(explanation).find(c.hint), std::string::npos)
            << name << " lacks \"" << c.hint << "\" in\n" << AllWarnings(explanation);
    }
}

// Stereo 16-bit means 4 bytes per frame, so 1000 frames are 4000 bytes, the 441-frame intro is
// 1764 bytes and the 200-frame loop is 800. The later LOOPSTART=441 replaces comment 2, and the
// loop ends at 441 + 200 - 1 = 640, leaving frames 641 to 999 never heard.
TEST(ExplainLoopTags, TextShowsEachCommentsRoleAndTheCutInFramesSecondsAndBytes) {
    const TagExplanation explanation =
        ExplainFile({"ENCODER=test", "LOOPSTART=50", "loopend=9", "LOOPSTART=441", "LOOPLENGTH=200"}, 2);
    const std::string text = TagExplanationText(explanation, "song.ogg");
    for (const char* expected : {
             "loop tags of song.ogg: 44100 Hz, 2 ch, 1000 frames, 0.023 s, 4000 bytes",
             "   1. ENCODER=test\n",
             "   2. LOOPSTART=50                     replaced by a later one\n",
             "   3. loopend=9                        ignored (see the warnings)\n",
             "   4. LOOPSTART=441                    taken: loop start 441 frames\n",
             "   5. LOOPLENGTH=200                   taken: loop length 200 frames\n",
             "intro: frames 0 to 440             441 frames, 0.010 s, 1764 bytes\n",
             "loop:  frames 441 to 640           200 frames, 0.005 s, 800 bytes\n",
             "after the loop: frames 641 to 999 (0.008 s), never heard\n",
         }) {
        // Each expected line is looked for as a substring, so the report's other lines and the
        // order of these lines are not checked.
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
    }
}

// A newline inside a comment is shown as '?', and a long comment is cut with "..." so that each
// comment stays on one line of the list.
TEST(ExplainLoopTags, ListsEachCommentOnOneLine) {
    const std::string lyrics = "LYRICS=first line\nsecond line " + std::string(100, 'x');
    const std::string text = TagExplanationText(ExplainFile({lyrics, "LOOPSTART=10"}), "song.ogg");
    EXPECT_NE(text.find("   1. LYRICS=first line?second line xxx"), std::string::npos) << text;
    EXPECT_NE(text.find("xxx...\n   2. LOOPSTART=10 "), std::string::npos) << text;
}

// With no comments at all, the report still prints an empty comment list and says why nothing
// loops.
TEST(ExplainLoopTags, SaysWhenNothingLoops) {
    const std::string text = TagExplanationText(ExplainFile({}), "plain.ogg");
    EXPECT_NE(text.find("comments (0):"), std::string::npos) << text;
    EXPECT_NE(text.find("no loop: "), std::string::npos) << text;
    EXPECT_NE(text.find("no comment begins with LOOPSTART="), std::string::npos) << text;
}

// When the second link has the first's format, the module's sound spans both links, 2000 frames,
// so a 1500-frame loop from 100 fits. With any other format only the first link's 1000 frames
// play: kLinksLeftOut is reported, and a loop that reached into the second link is cut and flagged
// as cut short. A start past the first link gives no loop and so no cut-short flag.
TEST(ExplainLoopTags, ChainedFilesSayWhichLinksPlayAndWhetherTheTaggedLoopIsCutShort) {
    // A mono first link of 1000 frames, tagged, then a second link.
    const struct {
        const char* name;
        std::vector<std::string> comments;
        uint16_t channels;      // the second link's
        uint32_t rate;
        bool cutInHeaders;      // the file ends inside its second header page
        uint64_t frames;        // the module's sound
        std::vector<W> warnings;
        bool cutShort;
    } cases[] = {
        {"same format", {"LOOPSTART=100", "LOOPLENGTH=1500"}, 1, kRate, false, 2000, {}, false},
        {"stereo, loop inside the first", {"LOOPSTART=100", "LOOPLENGTH=500"}, 2, kRate, false,
         1000, {W::kLinksLeftOut}, false},
        {"stereo, loop into it", {"LOOPSTART=100", "LOOPLENGTH=1500"}, 2, kRate, false, 1000,
         {W::kLoopCut, W::kLinksLeftOut, W::kLoopCutShort}, true},
        {"another rate, no length", {"LOOPSTART=100"}, 1, 22050, false, 1000,
         {W::kNoLength, W::kLinksLeftOut, W::kLoopCutShort}, true},
        {"another rate, start in it", {"LOOPSTART=1500"}, 1, 22050, false, 1000,
         {W::kStartPastEnd, W::kLinksLeftOut}, false},
        // The pages say the file is cut short, the links which of them plays.
        {"cut short", {"LOOPSTART=100", "LOOPLENGTH=1500"}, 1, kRate, true, 1000,
         {W::kLoopCut, W::kDamaged, W::kLinksLeftOut, W::kLoopCutShort}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes =
            fixtures::EncodeTaggedOgg(1, kRate, fixtures::Ramp(1, kFrames), c.comments, 1);
        std::vector<uint8_t> second = fixtures::EncodeTaggedOgg(
            c.channels, c.rate, fixtures::Ramp(c.channels, kFrames), {}, 2);
        // Truncates the second link halfway through its second page, which is where the file ends
        // inside the header pages.
        if (c.cutInHeaders) {
            const fixtures::Page headers = fixtures::PagesOf(second).at(1);
            second.resize(headers.offset + headers.length / 2);
        }
        // Appending one Ogg stream to another makes a chained file of two links.
        bytes.insert(bytes.end(), second.begin(), second.end());
        const TagExplanation explanation =
            ExplainLoopTags(ReadOggLoop({"chain.ogg", u"chain", SoundType::kOgg, bytes}, OggSound::kLengthOnly).facts);
        EXPECT_EQ(explanation.facts.frames, c.frames);
        // Both links are listed even when only the first one plays.
        EXPECT_EQ(explanation.facts.links.size(), 2u);
        EXPECT_EQ(WarningsOf(explanation), c.warnings) << AllWarnings(explanation);
        EXPECT_EQ(explanation.loopCutShort, c.cutShort);
        const std::string text = TagExplanationText(explanation, "chain.ogg");
        // The link list appears only for chained files; the single-link check below expects no
        // "links (" at all.
        EXPECT_NE(text.find("links (2):"), std::string::npos) << text;
    }
    // One link: no list of links.
    EXPECT_EQ(TagExplanationText(ExplainFile({"LOOPSTART=10"}), "one.ogg").find("links ("),
              std::string::npos);
}

}  // namespace
}  // namespace play
