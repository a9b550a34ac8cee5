/*
 * Tests for the loop tag reader: ParseLoopTagInteger turns the text after a tag's equals sign into
 * a saturated 64-bit value, and ReadLoopTags finds LOOPSTART and LOOPLENGTH in a libvorbis comment
 * record. Each test walks a table of cases and names the failing input through the assertion
 * message or SCOPED_TRACE. Comments builds records from plain strings, so the reader sees exactly
 * what an encoder would store.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ogg/OggLoopTags.h"

namespace tornello {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The cases pin the rules: skip ASCII white space, take at most one sign directly before the
// digits, and stop at the first byte that is not a digit. Text with no digits gives 0, and values
// out of range clamp to kMax or kMin instead of wrapping.
TEST(ParseLoopTagInteger, ReadsLeadingDecimalAndSaturates) {
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"100", 100},
        {"007", 7},
        {" 100", 100},                 // white space before the number
        {"\t\n\v\f\r 7", 7},
        {"+100", 100},
        {"-5", -5},
        {"100abc", 100},               // the rest is ignored
        {"1 2", 1},
        {"12.9", 12},
        {"0x10", 0},
        {"abc", 0},                    // no digits
        {"", 0},
        {"-", 0},
        {"+-1", 0},                    // one sign only
        {"- 1", 0},                    // no blank after the sign
        {"\xA0" "5", 0},               // a non-ASCII byte is not white space
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},  // beyond the range: the nearest limit
        {"99999999999999999999999", kMax},
        {"-9223372036854775807", kMin + 1},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"-99999999999999999999999", kMin},
        {"4294967396", 4294967396LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLoopTagInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

// A comment record holding `comments` in order, as libvorbis builds it.
class Comments {
public:
    // Comments are added in vector order, so a case controls which duplicate tag comes last.
    explicit Comments(const std::vector<std::string>& comments) {
        vorbis_comment_init(&record_);
        for (const std::string& text : comments) vorbis_comment_add(&record_, text.c_str());
    }
    ~Comments() { vorbis_comment_clear(&record_); }
    // Copying is removed because a copy would share the record's storage, and both destructors
    // would clear it.
    Comments(const Comments&) = delete;
    Comments& operator=(const Comments&) = delete;
    const vorbis_comment* get() const { return &record_; }

private:
    vorbis_comment record_;
};

// A tag counts only when the comment begins with the exact upper-case name and an equals sign.
// Each later match replaces the earlier value, even when its text parses to 0, and an absent tag
// stays 0.
TEST(ReadLoopTags, TakesExactPrefixesAndTheLastOfEach) {
    const struct {
        std::vector<std::string> comments;
        int64_t start, length;
    } cases[] = {
        {{}, 0, 0},
        {{"TITLE=x", "ARTIST=y"}, 0, 0},
        {{"LOOPSTART=100", "LOOPLENGTH=50"}, 100, 50},
        {{"LOOPLENGTH=50", "ARTIST=y", "LOOPSTART=100"}, 100, 50},
        {{"LOOPSTART=100"}, 100, 0},
        {{"LOOPLENGTH=-3"}, 0, -3},
        {{"loopstart=100", "LoopLength=50"}, 0, 0},     // case-sensitive
        {{" LOOPSTART=100"}, 0, 0},                      // at the very start only
        {{"XLOOPSTART=100"}, 0, 0},
        {{"TITLE=LOOPSTART=100"}, 0, 0},
        {{"LOOPSTARTX=100", "LOOPSTART:100", "LOOPSTART"}, 0, 0},
        {{"LOOPSTART= 100"}, 100, 0},
        {{"LOOPSTART=100abc"}, 100, 0},
        {{"LOOPSTART=abc"}, 0, 0},
        {{"LOOPSTART="}, 0, 0},
        {{"LOOPSTART=100", "LOOPSTART=abc"}, 0, 0},      // the last one wins
        {{"LOOPSTART=abc", "LOOPSTART=100"}, 100, 0},
        {{"LOOPSTART=1", "LOOPLENGTH=2", "LOOPSTART=3", "LOOPLENGTH=4"}, 3, 4},
        {{"LOOPSTART=99999999999999999999"}, kMax, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.comments));
        const Comments comments(c.comments);
        const LoopTags tags = ReadLoopTags(comments.get());
        EXPECT_EQ(tags.start, c.start);
        EXPECT_EQ(tags.length, c.length);
    }
}

// A null record is accepted and gives the same zeros as a record without loop tags.
TEST(ReadLoopTags, NoRecordGivesNoTags) {
    const LoopTags tags = ReadLoopTags(nullptr);
    EXPECT_EQ(tags.start, 0);
    EXPECT_EQ(tags.length, 0);
}

}  // namespace
}  // namespace tornello
