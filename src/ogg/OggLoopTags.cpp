/*
 * Reads the LOOPSTART and LOOPLENGTH values from a Vorbis comment record and turns them into
 * sample indices that split a decoded sound into an intro and a loop. ReadLoopTags strips each
 * matching prefix and passes the rest to ParseLoopTagInteger. CutAtLoopTags then combines the
 * resulting LoopTags with the channel count and total sample count.
 */
#include "ogg/OggLoopTags.h"

#include <cstring>

namespace tornello {
namespace {

constexpr char kLoopStartPrefix[] = "LOOPSTART=";
constexpr char kLoopLengthPrefix[] = "LOOPLENGTH=";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text after `prefix` when `comment` begins with it, else null.
const char* AfterPrefix(const char* comment, const char* prefix, size_t prefixLength) {
    return std::strncmp(comment, prefix, prefixLength) == 0 ? comment + prefixLength : nullptr;
}

}  // namespace

int64_t ParseLoopTagInteger(const char* text) {
    while (IsSpace(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;

    // The magnitude is gathered unsigned and stopped at the limit of its
    // sign: 2^63 - 1 upward, 2^63 downward.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (; IsDigit(*text); ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // This stops an overflow before it happens. With limit 2^63-1, magnitude
        // 922337203685477580 and digit 8 give (limit-8)/10 = 922337203685477579, so the limit is
        // taken. A saturated magnitude stays at the limit for every later digit.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    // A magnitude of 2^63 does not fit int64_t, so it maps straight to INT64_MIN instead of being
    // negated.
    return magnitude == limit ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

LoopTags ReadLoopTags(const vorbis_comment* comments) {
    LoopTags tags;
    if (comments == nullptr || comments->user_comments == nullptr) return tags;
    for (int i = 0; i < comments->comments; ++i) {
        const char* comment = comments->user_comments[i];
        if (comment == nullptr) continue;
        // sizeof counts the terminating zero, hence the minus one.
        if (const char* value = AfterPrefix(comment, kLoopStartPrefix, sizeof kLoopStartPrefix - 1)) {
            tags.start = ParseLoopTagInteger(value);
        } else if (const char* value =
                       AfterPrefix(comment, kLoopLengthPrefix, sizeof kLoopLengthPrefix - 1)) {
            tags.length = ParseLoopTagInteger(value);
        }
    }
    return tags;
}

LoopCut CutAtLoopTags(const LoopTags& tags, uint32_t channels, size_t total) {
    const uint32_t start = static_cast<uint32_t>(tags.start);
    const uint32_t length = static_cast<uint32_t>(tags.length);
    uint32_t loopStart = start * channels;
    // For example, start 100, length 50 and 2 channels give loopStart 200 and loopEnd 300.
    uint32_t loopEnd = (start + length) * channels;
    if (channels != 0) {
        loopStart -= loopStart % channels;
        loopEnd -= loopEnd % channels;
    }
    // Zero channels make loopStart 0, so that case also ends here.
    if (loopStart == 0 || loopStart >= total) return {total, total, false, true};
    if (loopStart < loopEnd && loopEnd <= total) return {loopStart, loopEnd, true, false};
    return {loopStart, total, true, true};
}

}  // namespace tornello
