// Fuzz target of the loop-tag parser fed comment strings directly, not
// through Ogg pages: the input is the number of channels and samples of a
// sound (6 bytes), then comments separated by NUL bytes (an empty one is a
// null entry). The numbers must be those that the C library's strtoll reads
// in base 10 (same white space, sign and saturation), the last LOOPSTART=
// and LOOPLENGTH= must win, and the cut must lie inside the sound, on whole
// frames, exactly where the tags say whenever nothing wraps.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ogg/OggLoopTags.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

int64_t Strtoll(const char* text) {
    errno = 0;
    return std::strtoll(text, nullptr, 10);
}

void CheckCut(const tornello::LoopTags& tags, uint32_t channels, size_t total) {
    const tornello::LoopCut cut = tornello::CutAtLoopTags(tags, channels, total);
    if (!cut.hasLoop) {
        Check(cut.introEnd == total && cut.loopEnd == total && cut.endsWithSound);
        return;
    }
    Check(cut.introEnd > 0 && cut.introEnd < cut.loopEnd && cut.loopEnd <= total);
    Check(!cut.endsWithSound || cut.loopEnd == total);
    if (channels != 0) {
        Check(cut.introEnd % channels == 0);
        Check(cut.endsWithSound || cut.loopEnd % channels == 0);
    }
    // Where no product wraps, the cut is exactly the tags'.
    const uint64_t start = static_cast<uint64_t>(tags.start);
    const uint64_t end = start + static_cast<uint64_t>(tags.length);
    if (tags.start > 0 && tags.length > 0 && end <= UINT32_MAX / (channels == 0 ? 1 : channels)) {
        Check(cut.introEnd == start * channels);
        const bool inside = end * channels <= total;
        Check(cut.loopEnd == (inside ? end * channels : total));
        Check(cut.endsWithSound == !inside);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The sound: a channel count of one byte (as Vorbis has) and a sample
    // count of 40 bits, beyond what 32-bit indices reach.
    uint32_t channels = size > 0 ? data[0] : 0;
    uint64_t total = 0;
    for (size_t i = 1; i < 6 && i < size; ++i) total |= uint64_t{data[i]} << (8 * (i - 1));
    const size_t skip = size < 6 ? size : 6;

    // The comments, NUL-terminated copies; an empty one becomes a null
    // entry, which the parser skips.
    std::vector<std::string> texts;
    std::string current;
    for (size_t i = skip; i < size; ++i) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty()) texts.push_back(current);
    // As libvorbis lists them: one pointer a comment and a null after the
    // last; a record with no comments has that list, or none at all (an odd
    // sample count says which).
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.empty() ? nullptr : text.data());
    pointers.push_back(nullptr);
    vorbis_comment comments{};
    comments.comments = static_cast<int>(texts.size());
    comments.user_comments = texts.empty() && (total & 1) ? nullptr : pointers.data();

    tornello::LoopTags expected;
    for (const std::string& text : texts) {
        Check(tornello::ParseLoopTagInteger(text.c_str()) == Strtoll(text.c_str()));
        if (text.rfind("LOOPSTART=", 0) == 0) expected.start = Strtoll(text.c_str() + 10);
        if (text.rfind("LOOPLENGTH=", 0) == 0) expected.length = Strtoll(text.c_str() + 11);
    }
    const tornello::LoopTags tags = tornello::ReadLoopTags(&comments);
    Check(tags.start == expected.start && tags.length == expected.length);
    Check(tornello::ReadLoopTags(nullptr).start == 0);

    CheckCut(tags, channels, static_cast<size_t>(total));
    return 0;
}
