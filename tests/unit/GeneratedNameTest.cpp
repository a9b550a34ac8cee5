/*
 * Checks FormatGeneratedName, which writes a pattern into a fixed char16_t buffer. Each %d is
 * replaced by the next value in turn, and the result is cut to the buffer and terminated.
 */
#include <gtest/gtest.h>

#include <string>

#include "playback/GeneratedName.h"

namespace tornello {
namespace {

std::u16string Format(std::string_view pattern, std::initializer_list<int32_t> values) {
    char16_t buffer[kSampleNameCapacity];
    // The buffer is prefilled with '#', so the result can only end where FormatGeneratedName wrote
    // a terminator, not at a zero that happened to be left in it.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    FormatGeneratedName(buffer, pattern, values);
    return std::u16string(buffer);
}

// When there are fewer values than %d, a remaining %d is kept as text, as gen_9_%d shows.
TEST(GeneratedName, ReplacesEachPercentDInTurn) {
    const struct {
        std::string_view pattern;
        std::initializer_list<int32_t> values;
        std::u16string name;
    } cases[] = {
        {"gen_%d_%d", {3, 4}, u"gen_3_4"},
        {"gen_%d_%d", {5, 5}, u"gen_5_5"},
        {"gen_%d_%d", {65535, 0}, u"gen_65535_0"},
        {"gen_%d_%d", {-1, 2147483647}, u"gen_-1_2147483647"},
        {"gen_%d", {-2147483647 - 1}, u"gen_-2147483648"},
        {"gen_intro_%d", {12}, u"gen_intro_12"},
        {"gen_%d_%d", {9}, u"gen_9_%d"},
        {"plain", {}, u"plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.values), c.name) << c.pattern;
    }
}

TEST(GeneratedName, IsCutToTheBufferAndTerminated) {
    const std::string longPattern(100, 'x');
    EXPECT_EQ(Format(longPattern, {}), std::u16string(63, u'x'));
    const std::string nearEnd(60, 'y');
    // Digits are cut like text: 60 'y's followed by 123456 keep only 123, the same 63 units as the
    // 100-unit pattern.
    EXPECT_EQ(Format(nearEnd + "%d", {123456}), std::u16string(60, u'y') + u"123");
}

}  // namespace
}  // namespace tornello
