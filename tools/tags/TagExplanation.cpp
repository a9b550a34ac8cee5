/*
 * Turns the facts read from an Ogg Vorbis file's comments and pages into a TagExplanation: each
 * comment's role as the module reads it, and warnings written as sentences that say what to write
 * instead. Explainer runs its steps in a fixed order. ReadComments classifies every comment and
 * remembers the last exact LOOPSTART= and LOOPLENGTH=. The value, repeat, outcome, damage and link
 * steps then read those roles together with the cut that the facts already hold. The parsing
 * helpers read a value as the module does (a sign, digits, the rest ignored), and also recognise
 * times, units and decimals, so a warning can give the frame count at the file's rate.
 */
#include "tools/tags/TagExplanation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "ogg/OggLoopTags.h"
#include "tools/sound/TextFormat.h"

namespace play {
namespace {

// Only comments that begin with exactly these bytes, upper case and with '=' straight after the
// name, are taken as loop tags.
constexpr std::string_view kStartPrefix = "LOOPSTART=";
constexpr std::string_view kLengthPrefix = "LOOPLENGTH=";

// Casts that match the %lld and %llu conversions that Format is given.
long long AsLong(int64_t value) { return static_cast<long long>(value); }
unsigned long long AsUnsigned(uint64_t value) { return static_cast<unsigned long long>(value); }

// The white space that the module's number reading skips.
bool IsSpace(char c) {
    // The six blank characters of the C locale; any other byte stops a skip.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class LoopTagName { kNone, kStart, kLength, kEnd };

// The loop tag that a comment's name looks like, however it is spelt: in
// any case, with '_', '-', '.' or blanks inside, or with ':' for '='.
LoopTagName Resembles(std::string_view comment) {
    // The name is what comes before the first '=' or ':', or the whole comment if it has neither.
    // Folding drops separators and upper-cases ASCII letters, so "loop_start = 10" and "Loop
    // Start:10" both fold to LOOPSTART.
    const std::string_view name = comment.substr(0, comment.find_first_of("=:"));
    std::string folded;
    for (char c : name) {
        if (c == '_' || c == '-' || c == '.' || IsSpace(c)) continue;
        folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (folded == "LOOPSTART") return LoopTagName::kStart;
    if (folded == "LOOPLENGTH" || folded == "LOOPLEN") return LoopTagName::kLength;
    if (folded == "LOOPEND" || folded == "LOOPSTOP") return LoopTagName::kEnd;
    return LoopTagName::kNone;
}

std::string_view ValueOf(std::string_view comment) {
    const size_t separator = comment.find_first_of("=:");
    // An empty view when there is no separator, so a bare name reads as holding no number.
    return separator == std::string_view::npos ? std::string_view() : comment.substr(separator + 1);
}

// A loop tag's value as the module reads it: blanks, a sign, digits; and
// what follows the digits, which the module ignores.
struct ValueShape {
    bool hasDigits = false;
    std::string_view rest;  // after the digits, blanks skipped
};

// For example, " -12.5 s " gives hasDigits true and rest ".5 s". A sign with no digits after it,
// such as "+", gives hasDigits false.
ValueShape ShapeOf(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && IsSpace(value[i])) ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    const size_t digits = i;
    while (i < value.size() && IsDigit(value[i])) ++i;
    ValueShape shape{i > digits, value.substr(i)};
    while (!shape.rest.empty() && IsSpace(shape.rest.front())) shape.rest.remove_prefix(1);
    while (!shape.rest.empty() && IsSpace(shape.rest.back())) shape.rest.remove_suffix(1);
    return shape;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// The number at the start of `value` with its fraction ("1.5" of "1.5s").
double DecimalOf(std::string_view value) {
    while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
    // Only a '+' is dropped here; std::from_chars accepts a leading '-' but not a '+'.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    std::string text(value);
    // A comma is read as a decimal point, so "1,5" gives 1.5.
    std::replace(text.begin(), text.end(), ',', '.');
    double number = 0;
    // from_chars stops at the first character that cannot extend the number ("1.5s" gives 1.5) and
    // leaves number at 0 when none is found.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// A value written as a time, "m:ss", "m:ss.fff" or "h:mm:ss" (blanks
// around it allowed, ',' for '.'): its length in seconds and how it is
// written, "minutes:seconds" or "hours:minutes:seconds". None for any other
// value.
struct TimeValue {
    double seconds = 0;
    const char* shape = "";
    std::string text;  // the value without the blanks around it
};

std::optional<TimeValue> TimeOf(std::string_view value) {
    while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
    const std::string_view trimmed = value;
    std::vector<std::string_view> fields;
    // Splits at every ':'; only two or three fields make a time.
    for (size_t colon; (colon = value.find(':')) != std::string_view::npos;) {
        fields.push_back(value.substr(0, colon));
        value.remove_prefix(colon + 1);
    }
    fields.push_back(value);
    if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
    };
    std::string_view last = fields.back();
    // Only the last field may carry a fraction, after '.' or ','. Every other part must be digits,
    // so "1:30.5" is a time and "1:3a" is not.
    const size_t point = last.find_first_of(".,");
    if (point != std::string_view::npos) {
        if (!digits(last.substr(point + 1))) return std::nullopt;
        last = last.substr(0, point);
    }
    double seconds = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!digits(i + 1 < fields.size() ? fields[i] : last)) return std::nullopt;
        // The fields add up in base 60: "1:02:03" gives (1*60+2)*60+3 = 3723 s. The digit check
        // uses the last field without its fraction, while DecimalOf reads the fraction in.
        seconds = seconds * 60 + DecimalOf(fields[i]);
    }
    return TimeValue{seconds, fields.size() == 2 ? "minutes:seconds" : "hours:minutes:seconds",
                     std::string(trimmed)};
}

class Explainer {
public:
    explicit Explainer(const OggTagFacts& facts) { result_.facts = facts; }

    // ReadComments must run first, because every later step reads result_.comments, lastStart_ and
    // lastLength_. Warnings appear in the order of these calls.
    TagExplanation Explain() {
        ReadComments();
        ExplainValue(lastStart_, "LOOPSTART=");
        ExplainValue(lastLength_, "LOOPLENGTH=");
        ExplainRepeats(kStartPrefix, "LOOPSTART=");
        ExplainRepeats(kLengthPrefix, "LOOPLENGTH=");
        ExplainOutcome();
        ExplainDamage();
        ExplainLinks();
        // The result is moved out, so an Explainer serves for one call only.
        return std::move(result_);
    }

private:
    const OggTagFacts& Facts() const { return result_.facts; }

    void Warn(TagWarning warning, std::string text) {
        result_.warnings.push_back({warning, std::move(text)});
    }

    // Frames that `seconds` last at the file's rate.
    long long FramesOf(double seconds) const { return std::llround(seconds * Facts().rate); }

    void ReadComments() {
        for (size_t i = 0; i < Facts().comments.size(); ++i) {
            const std::string& text = Facts().comments[i];
            CommentReading reading{text, CommentRole::kOther, 0};
            const std::string_view view(text);
            // Exact tags are parsed with the module's own ParseLoopTagInteger, so reading.value is
            // the number the module uses.
            if (view.starts_with(kStartPrefix) || view.starts_with(kLengthPrefix)) {
                const bool start = view.starts_with(kStartPrefix);
                const std::string_view value =
                    view.substr(start ? kStartPrefix.size() : kLengthPrefix.size());
                reading.value = tornello::ParseLoopTagInteger(std::string(value).c_str());
                int& last = start ? lastStart_ : lastLength_;
                // When the same name comes again, the earlier exact tag becomes kReplaced, so only
                // the last of each name keeps its loop role.
                if (last >= 0) result_.comments[static_cast<size_t>(last)].role = CommentRole::kReplaced;
                last = static_cast<int>(i);
                reading.role = start ? CommentRole::kLoopStart : CommentRole::kLoopLength;
            } else if (const LoopTagName name = Resembles(view); name != LoopTagName::kNone) {
                reading.role = CommentRole::kNearMiss;
                reading.value = tornello::ParseLoopTagInteger(std::string(ValueOf(view)).c_str());
                // Called while reading, so LoopEndHint sees only the near misses that come before
                // this comment; a misspelt start written after the end is not used.
                ExplainNearMiss(i, text, name, reading.value);
            }
            result_.comments.push_back(std::move(reading));
        }
    }

    void ExplainNearMiss(size_t index, const std::string& text, LoopTagName name, int64_t value) {
        // Comments are numbered from 1 in every message.
        const std::string quoted = Format("comment %zu \"%s\"", index + 1, text.c_str());
        if (name == LoopTagName::kEnd) {
            Warn(TagWarning::kLoopEnd,
                 quoted + " is ignored: the module reads no loop end, only LOOPLENGTH=, the "
                          "number of frames in the loop. " + LoopEndHint(value));
            return;
        }
        const char* wanted = name == LoopTagName::kStart ? "LOOPSTART=" : "LOOPLENGTH=";
        // A time is written as the frames it lasts, which the module reads.
        const std::optional<TimeValue> time = TimeOf(ValueOf(text));
        const std::string frames =
            time ? Format("%lld (the value looks like a time, %s, of that many frames at %u Hz)",
                          FramesOf(time->seconds), time->shape, Facts().rate)
                 : Format("%lld", AsLong(value));
        Warn(TagWarning::kNearMissName,
             quoted + Format(" is ignored: the module reads only comments that begin exactly with "
                             "%s (upper case, no '_' or blank, '=' right after the name); write "
                             "%s%s",
                             wanted, wanted, frames.c_str()));
    }

    // What to write for a loop end of `end`, counted from the loop start
    // that the file gives, if any.
    std::string LoopEndHint(int64_t end) const {
        // A positive start from the tags the module reads comes first. Failing that, the start is
        // the last near-miss start comment read so far.
        int64_t start = Facts().loopStart;
        if (start <= 0) {
            for (const CommentReading& c : result_.comments) {
                if (c.role == CommentRole::kNearMiss && Resembles(c.text) == LoopTagName::kStart) {
                    start = c.value;
                }
            }
        }
        // With no usable start, or an end that is not after it, only the formula is given. Start
        // 1000 and end 5000 give 4000, or 4001 if 5000 is the loop's last frame.
        if (start <= 0 || end <= start) {
            return "Write LOOPLENGTH=end-start, or end-start+1 if the end is the loop's last frame.";
        }
        return Format("If %lld is the first frame after the loop, write LOOPLENGTH=%lld; if it is "
                      "the loop's last frame, LOOPLENGTH=%lld.",
                      AsLong(end), AsLong(end - start), AsLong(end - start + 1));
    }

    // Warnings about the text of the loop tag that the module takes.
    void ExplainValue(int index, const char* prefix) {
        // No exact tag of this name was taken, so there is nothing to check.
        if (index < 0) return;
        const CommentReading& reading = result_.comments[static_cast<size_t>(index)];
        // prefix holds the same text as the exact prefix the comment matched, so its length skips
        // the name and the '='.
        const std::string_view value = std::string_view(reading.text).substr(std::strlen(prefix));
        const ValueShape shape = ShapeOf(value);
        const long long read = AsLong(reading.value);
        const std::string quoted = Format("\"%s\"", reading.text.c_str());
        if (!shape.hasDigits) {
            Warn(TagWarning::kNoNumber,
                 quoted + " holds no number: the module reads it as 0 (whole frames, written in "
                          "decimal digits)");
            return;
        }
        // Digits alone, with optional blanks around them, draw no warning. Past this point rest is
        // not empty, so rest[0] below can be read.
        if (shape.rest.empty()) return;
        // Times are checked before units: "1:30" warns as a time, and the module reads it as 1.
        if (const std::optional<TimeValue> time = TimeOf(value)) {
            Warn(TagWarning::kTime,
                 quoted + Format(" looks like a time (%s), but the module reads whole frames "
                                 "only and stops at the ':', reading %lld. %s is %lld frames at "
                                 "%u Hz: write %s%lld",
                                 time->shape, read, time->text.c_str(),
                                 FramesOf(time->seconds), Facts().rate, prefix,
                                 FramesOf(time->seconds)));
            return;
        }
        const std::string rest = Lower(shape.rest);
        // A decimal needs a digit right after the point, so "12.5" counts while "12." falls
        // through to the trailing-text warning.
        const bool decimal = (rest[0] == '.' || rest[0] == ',') && rest.size() > 1 && IsDigit(rest[1]);
        std::string unit = rest;
        if (decimal) {
            size_t i = 1;
            while (i < unit.size() && IsDigit(unit[i])) ++i;
            unit = unit.substr(i);
            while (!unit.empty() && IsSpace(unit.front())) unit.erase(0, 1);
        }
        const bool milliseconds = unit == "ms" || unit == "msec" || unit == "millisecond" ||
                                  unit == "milliseconds";
        const bool seconds = unit == "s" || unit == "sec" || unit == "second" || unit == "seconds";
        if (milliseconds || seconds) {
            // DecimalOf reads the whole number with its fraction: "1500ms" gives 1.5 s, which is
            // 66150 frames at 44100 Hz.
            const double amount = DecimalOf(value) / (milliseconds ? 1000.0 : 1.0);
            Warn(TagWarning::kUnit,
                 quoted + Format(" gives a time, but the module counts frames: it reads %lld "
                                 "frames. %s is %lld frames at %u Hz: write %s%lld",
                                 read, std::string(shape.rest).c_str(), FramesOf(amount),
                                 Facts().rate, prefix, FramesOf(amount)));
        } else if (decimal) {
            // A bare decimal is taken to be seconds for the suggestion only; the warning still
            // states what the module reads.
            Warn(TagWarning::kDecimal,
                 quoted + Format(" has a decimal point: the module reads whole frames and stops "
                                 "there, reading %lld. If the value is in seconds, write %s%lld "
                                 "(%u Hz)",
                                 read, prefix, FramesOf(DecimalOf(value)), Facts().rate));
        } else {
            Warn(TagWarning::kTrailingText,
                 quoted + Format(" has text after the number, which the module ignores: it "
                                 "reads %lld",
                                 read));
        }
    }

    // Each value is compared with the first one found, and a warning is given only when some value
    // differs. LOOPSTART= at comments 2 and 5 with 100 and 200 gives "comments 2, 5" and the last
    // value, 200. Replaced comments count too, since only the text is matched.
    void ExplainRepeats(std::string_view prefix, const char* name) {
        std::vector<size_t> found;
        bool differ = false;
        for (size_t i = 0; i < result_.comments.size(); ++i) {
            const CommentReading& c = result_.comments[i];
            if (!std::string_view(c.text).starts_with(prefix)) continue;
            if (!found.empty() && result_.comments[found.front()].value != c.value) differ = true;
            found.push_back(i);
        }
        if (!differ) return;
        std::string numbers;
        for (size_t i : found) numbers += (numbers.empty() ? "" : ", ") + std::to_string(i + 1);
        Warn(TagWarning::kRepeated,
             Format("%s is given %zu times with different values (comments %s): the module takes "
                    "the last, %lld",
                    name, found.size(), numbers.c_str(),
                    AsLong(result_.comments[found.back()].value)));
    }

    void ExplainOutcome() {
        const OggTagFacts& f = Facts();
        // Whether a loop plays comes from the cut that the facts already hold, not from the raw
        // tag values.
        result_.givesLoop = f.loopFrames > 0;
        const bool hasStart = lastStart_ >= 0;
        // Only the first matching reason is given. A start that is positive and inside the sound
        // yet gives no loop falls to the last branch.
        if (!hasStart) {
            Warn(TagWarning::kNoStart, "no comment begins with LOOPSTART=: the module finds no loop");
        } else if (f.loopStart == 0) {
            Warn(TagWarning::kStartZero,
                 "the loop start reads as 0, which gives no loop: a loop must start after the "
                 "first frame");
        } else if (f.loopStart < 0) {
            Warn(TagWarning::kNegativeStart,
                 Format("the loop start reads as %lld: a negative start gives no loop",
                        AsLong(f.loopStart)));
        } else if (!result_.givesLoop && static_cast<uint64_t>(f.loopStart) >= f.frames) {
            // With 1000 frames and LOOPSTART=1000, the message gives 999 as the last frame.
            Warn(TagWarning::kStartPastEnd,
                 Format("LOOPSTART=%lld lies past the sound, whose last frame is %lld: no loop",
                        AsLong(f.loopStart), AsLong(static_cast<int64_t>(f.frames) - 1)));
        } else if (!result_.givesLoop) {
            WarnWrapped("LOOPSTART");
        }
        if (result_.givesLoop) ExplainLoop();
    }

    void ExplainLoop() {
        const OggTagFacts& f = Facts();
        // The cut puts the intro's end somewhere other than the tagged start; the only reason this
        // code names for that is the 32-bit wrap.
        if (f.loopStart < 0 || f.introFrames != static_cast<uint64_t>(f.loopStart)) {
            WarnWrapped("LOOPSTART");
            return;
        }
        const auto start = static_cast<uint64_t>(f.loopStart);
        const uint64_t loopEnd = f.introFrames + f.loopFrames;
        // A start on frame 999 of 1000 leaves a loop of one frame.
        if (start + 1 == f.frames) {
            Warn(TagWarning::kStartOnLastFrame,
                 "the loop starts on the sound's last frame: it is one frame long");
        }
        if (lastLength_ < 0) {
            Warn(TagWarning::kNoLength,
                 "no comment begins with LOOPLENGTH=: the loop runs to the end of the sound");
        } else if (f.loopLength == 0) {
            Warn(TagWarning::kLengthZero,
                 "the loop length reads as 0: the loop runs to the end of the sound");
        } else if (f.loopLength < 0) {
            Warn(TagWarning::kNegativeLength,
                 Format("the loop length reads as %lld: a negative length makes the loop run to "
                        "the end of the sound",
                        AsLong(f.loopLength)));
        } else if (static_cast<uint64_t>(f.loopLength) > f.frames - start && loopEnd == f.frames) {
            Warn(TagWarning::kLoopCut,
                 Format("the loop would end %lld frames past the end of the sound: the module "
                        "cuts it at the end, to %llu frames",
                        AsLong(f.loopLength - static_cast<int64_t>(f.frames - start)),
                        AsUnsigned(f.loopFrames)));
        } else if (start + static_cast<uint64_t>(f.loopLength) != loopEnd) {
            WarnWrapped("LOOPLENGTH");
        }
    }

    void ExplainDamage() {
        const OggTagFacts& f = Facts();
        // Sets damaged as well, so ExplainLinks does not report a break-off a second time.
        if (!f.pages.Damaged()) return;
        result_.damaged = true;
        Warn(TagWarning::kDamaged, OggDamageText(f.pages, f.frames, f.rate));
    }

    // A sound that ends before the file does: at a decoding error, or at
    // the first link of a chain that cannot carry it on.
    void ExplainLinks() {
        using tornello::OggLinkFate;
        const OggTagFacts& f = Facts();
        // The loop returns at the first link not taken. A kNotRead link there gets no fate
        // warning, yet can still get the loop-cut-short warning below.
        for (size_t i = 0; i < f.links.size(); ++i) {
            const tornello::OggLinkReport& link = f.links[i];
            if (link.fate == OggLinkFate::kTaken) continue;
            const unsigned long long frames = AsUnsigned(f.frames);
            if (link.fate == OggLinkFate::kBrokeOff && result_.damaged) {
                // Said with the damage found in the pages.
            } else if (link.fate == OggLinkFate::kBrokeOff) {
                const std::string which = f.links.size() > 1 ? Format(" of link %zu", i + 1) : "";
                Warn(TagWarning::kBrokeOff,
                     Format("decoding%s stops at a damaged or missing page: the module's sound "
                            "ends there, after %llu frames",
                            which.c_str(), frames));
            } else if (link.fate == OggLinkFate::kNotVorbis) {
                Warn(TagWarning::kLinksLeftOut,
                     Format("link %zu of the chained file is no Vorbis stream that can be opened "
                            "(is the file cut short?): the module's sound ends before it, after "
                            "%llu frames",
                            i + 1, frames));
            } else if (link.fate == OggLinkFate::kOtherFormat) {
                Warn(TagWarning::kLinksLeftOut,
                     Format("link %zu of the chained file is %u Hz, %u ch where the first is %u Hz, "
                            "%u ch: the module plays one format, so its sound ends before link "
                            "%zu, after %llu frames. Encode every link in the first one's format "
                            "to have them all",
                            i + 1, link.rate, link.channels, f.rate, f.channels, i + 1, frames));
            }
            // The tagged loop ends past the module's sound: at the frame the
            // length gives, or with no length at the end of the file.
            const bool lengthGiven = f.loopLength > 0;
            // With no positive length the loop runs to the file's end, which lies past the
            // module's sound. Otherwise, 1000 frames with 200 of intro and a length of 900 give
            // 900 > 800, so the loop is cut short.
            const bool endsPast =
                !lengthGiven ||
                static_cast<uint64_t>(f.loopLength) > f.frames - std::min(f.frames, f.introFrames);
            if (result_.givesLoop && endsPast) {
                result_.loopCutShort = true;
                Warn(TagWarning::kLoopCutShort,
                     Format("the tagged loop runs on past frame %llu into what the module leaves "
                            "out: the loop that plays is cut there, not the one the tags ask for",
                            AsUnsigned(f.frames)));
            }
            return;  // the first link not taken says why the sound ends
        }
    }

    // Used wherever the cut disagrees with the tags in a way that no other warning explains.
    void WarnWrapped(const char* name) {
        Warn(TagWarning::kWrapped,
             Format("the module counts samples (frames times channels) in 32 bits, and the "
                    "%s value wraps there: it cuts as shown, not where the value says",
                    name));
    }

    // Also holds the copy of the facts that Facts() reads.
    TagExplanation result_;
    // Comment indexes into result_.comments; -1 until an exact tag is read. A later tag of the
    // same name moves the index on.
    int lastStart_ = -1;  // index of the LOOPSTART= comment taken, if any
    int lastLength_ = -1;
};

}  // namespace

TagExplanation ExplainLoopTags(const OggTagFacts& facts) { return Explainer(facts).Explain(); }

// A value outside the listed enumerators leaves the switch and gets "?".
const char* TagWarningName(TagWarning warning) {
    switch (warning) {
        case TagWarning::kNearMissName: return "near-miss-name";
        case TagWarning::kLoopEnd: return "loop-end";
        case TagWarning::kNoNumber: return "no-number";
        case TagWarning::kDecimal: return "decimal";
        case TagWarning::kUnit: return "unit";
        case TagWarning::kTime: return "time";
        case TagWarning::kTrailingText: return "trailing-text";
        case TagWarning::kRepeated: return "repeated";
        case TagWarning::kNoStart: return "no-start";
        case TagWarning::kStartZero: return "start-zero";
        case TagWarning::kNegativeStart: return "negative-start";
        case TagWarning::kStartPastEnd: return "start-past-end";
        case TagWarning::kStartOnLastFrame: return "start-on-last-frame";
        case TagWarning::kNoLength: return "no-length";
        case TagWarning::kLengthZero: return "length-zero";
        case TagWarning::kNegativeLength: return "negative-length";
        case TagWarning::kLoopCut: return "loop-cut";
        case TagWarning::kWrapped: return "wrapped";
        case TagWarning::kBrokeOff: return "broke-off";
        case TagWarning::kLinksLeftOut: return "links-left-out";
        case TagWarning::kLoopCutShort: return "loop-cut-short";
        case TagWarning::kDamaged: return "damaged";
    }
    return "?";
}

// As with TagWarningName, a value outside the listed enumerators gets "?".
const char* LinkFateName(tornello::OggLinkFate fate) {
    switch (fate) {
        case tornello::OggLinkFate::kTaken: return "taken";
        case tornello::OggLinkFate::kBrokeOff: return "broke-off";
        case tornello::OggLinkFate::kNotVorbis: return "not-vorbis";
        case tornello::OggLinkFate::kOtherFormat: return "other-format";
        case tornello::OggLinkFate::kNotRead: return "not-read";
    }
    return "?";
}

}  // namespace play
