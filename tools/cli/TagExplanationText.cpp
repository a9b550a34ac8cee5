/*
 * Turns a TagExplanation into lines of text for the author. TagExplanationText writes a header
 * with the rate, channels and length, then one line for each comment with the role the module gave
 * it. It then adds the chained links, if there are two or more, and ends with TagOutcomeText's
 * intro and loop spans and the warnings. Frame counts are also shown as seconds and as bytes of
 * 16-bit samples.
 */
#include "tools/cli/TagExplanationText.h"

#include <cstdio>

#include "tools/sound/TextFormat.h"

namespace play {
namespace {

unsigned long long AsUnsigned(uint64_t value) { return static_cast<unsigned long long>(value); }

// Frames as the split image holds them: 16-bit samples of every channel.
std::string FramesAndTime(const OggTagFacts& f, uint64_t frames) {
    // The byte count is frames × channels × 2. For example, 44100 frames of 44100 Hz stereo gives
    // "44100 frames, 1.000 s, 176400 bytes". A rate of 0 prints 0.000 s instead of dividing by
    // zero.
    return Format("%llu frames, %.3f s, %llu bytes", AsUnsigned(frames),
                  f.rate ? double(frames) / f.rate : 0.0, AsUnsigned(frames * f.channels * 2));
}

// A comment as listed: control characters (the new lines of lyrics, say)
// shown as '?', and long ones cut, so that each takes one line.
std::string Shown(const std::string& comment) {
    constexpr size_t kLongest = 72;
    // A comment longer than 72 characters keeps its first 69 and gets "...", so the cut text is
    // exactly 72 characters. A 100-character comment shows 69 characters plus the dots.
    std::string shown = comment.size() > kLongest ? comment.substr(0, kLongest - 3) + "..." : comment;
    for (char& c : shown) {
        // The cast keeps bytes of 0x80 and above from being negative, so UTF-8 text passes
        // unchanged. Only C0 controls and DEL become '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

std::string Span(uint64_t first, uint64_t count) {
    // The last frame is inclusive: Span(10, 5) gives "frames 10 to 14".
    return Format("frames %llu to %llu", AsUnsigned(first), AsUnsigned(first + count - 1));
}

// One line for each link of a chained file: where it lies, its format and
// whether it is heard.
std::string LinksText(const OggTagFacts& f) {
    using tornello::OggLinkFate;
    // A file with a single logical stream gets no links section at all.
    if (f.links.size() < 2) return "";
    std::string text = Format("links (%zu): the file chains logical streams; the module plays the "
                              "first and the\n  links after it that keep its format\n",
                              f.links.size());
    for (size_t i = 0; i < f.links.size(); ++i) {
        const tornello::OggLinkReport& link = f.links[i];
        // Links are numbered from 1, and their byte range is inclusive because End() is one past
        // the last byte.
        std::string line = Format("  %2zu. bytes %u to %u", i + 1, link.bytes.offset,
                                  link.bytes.End() - 1);
        // Links that could not be opened as Vorbis, or that the sound never reached, have no
        // serial, rate or channels worth showing.
        const bool opened = link.fate != OggLinkFate::kNotVorbis && link.fate != OggLinkFate::kNotRead;
        if (opened) line += Format(", serial %ld, %u Hz, %u ch", link.serial, link.rate, link.channels);
        // Frames are samples divided by channels. With zero channels the count is 0 instead of a
        // division by zero.
        const uint64_t frames = link.channels ? link.samples / link.channels : 0;
        switch (link.fate) {
            case OggLinkFate::kTaken:
                line += Format(": played, %llu frames", AsUnsigned(frames));
                break;
            case OggLinkFate::kBrokeOff:
                line += Format(": played up to a decoding error, %llu frames", AsUnsigned(frames));
                break;
            case OggLinkFate::kNotVorbis:
                line += ": not played, no Vorbis stream that can be opened";
                break;
            case OggLinkFate::kOtherFormat:
                line += ": not played, another format than link 1";
                break;
            case OggLinkFate::kNotRead:
                line += ": not played, the sound ended before it";
                break;
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace

// kOther, and any value outside the switch, give an empty string.
const char* CommentRoleText(CommentRole role) {
    switch (role) {
        case CommentRole::kOther: return "";
        case CommentRole::kLoopStart: return "taken: loop start";
        case CommentRole::kLoopLength: return "taken: loop length";
        case CommentRole::kReplaced: return "replaced by a later one";
        case CommentRole::kNearMiss: return "ignored (see the warnings)";
    }
    return "";
}

// The intro runs from frame 0, and the loop follows it directly. For example, with 1000 frames, an
// intro of 200 and a loop of 600, the loop covers frames 200 to 799. The 200 frames after it (800
// to 999) are reported as never heard.
std::string TagOutcomeText(const TagExplanation& explanation) {
    const OggTagFacts& f = explanation.facts;
    std::string text;
    if (explanation.givesLoop) {
        text += Format("intro: %-27s %s\n", Span(0, f.introFrames).c_str(),
                       FramesAndTime(f, f.introFrames).c_str());
        text += Format("loop:  %-27s %s\n", Span(f.introFrames, f.loopFrames).c_str(),
                       FramesAndTime(f, f.loopFrames).c_str());
        const uint64_t after = f.frames - f.introFrames - f.loopFrames;
        if (after > 0) {
            text += Format("after the loop: %s (%.3f s), never heard\n",
                           Span(f.introFrames + f.loopFrames, after).c_str(), double(after) / f.rate);
        }
    } else {
        text += "no loop: the module keeps the whole sound as the intro and makes an empty loop,\n"
                "  so oggLoopTag plays nothing\n";
    }
    if (!explanation.warnings.empty()) {
        text += "warnings:\n";
        for (const TagNote& note : explanation.warnings) text += "  - " + note.text + "\n";
    }
    return text;
}

std::string TagExplanationText(const TagExplanation& explanation, const std::string& path) {
    const OggTagFacts& f = explanation.facts;
    std::string text = Format("loop tags of %s: %u Hz, %u ch, %s\n", path.c_str(), f.rate,
                              f.channels, FramesAndTime(f, f.frames).c_str());
    text += "  the module takes comments that begin exactly with LOOPSTART= and LOOPLENGTH=\n"
            "  (upper case), reads the whole number at the start of each as frames, and\n"
            "  lets the last of each win\n";
    text += Format("comments (%zu):\n", explanation.comments.size());
    for (size_t i = 0; i < explanation.comments.size(); ++i) {
        const CommentReading& c = explanation.comments[i];
        std::string line = Format("  %2zu. %-32s", i + 1, Shown(c.text).c_str());
        // Only the start and length roles carry a parsed frame value. The other roles that are not
        // kOther show just their words.
        if (c.role == CommentRole::kLoopStart || c.role == CommentRole::kLoopLength) {
            line += Format(" %s %lld frames", CommentRoleText(c.role), static_cast<long long>(c.value));
        } else if (c.role != CommentRole::kOther) {
            line += Format(" %s", CommentRoleText(c.role));
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text + LinksText(f) + TagOutcomeText(explanation);
}

}  // namespace play
