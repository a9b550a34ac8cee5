/*
 * Makes a copy of an Ogg Vorbis file with its LOOPSTART and LOOPLENGTH comments replaced.
 * WriteLoopTagsCopy checks the type and the paths. WithLoopTags reads the file's facts and checks
 * that the module would cut the loop exactly. It then lets TagLib save tagged bytes into memory
 * and rereads them against the expected comments and sound. Only bytes that pass are written,
 * first to the pending path and then renamed to out.
 */
#include "tools/tags/LoopTagWriter.h"

#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "ogg/OggLoopTags.h"
#include "tools/tags/OggLoopReading.h"
#include "tools/sound/OutputPath.h"
#include "tools/sound/TextFormat.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

// The %llu conversions in Format need unsigned long long, whatever type uint64_t is on the
// platform.
unsigned long long AsUnsigned(uint64_t value) { return static_cast<unsigned long long>(value); }

// A comment with its name in upper case, as TagLib writes every name back:
// a comment's name is the same in any case.
std::string WithNameInUpperCase(const std::string& comment) {
    std::string text = comment;
    // With no '=', find gives npos and the whole comment counts as its name.
    const size_t separator = std::min(text.find('='), text.size());
    for (size_t i = 0; i < separator; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
    return text;
}

bool IsLoopTag(const std::string& upperCaseComment) {
    const std::string_view text(upperCaseComment);
    return text.starts_with("LOOPSTART=") || text.starts_with("LOOPLENGTH=");
}

// "NAME=": TagLib neither reads nor writes a comment with no value.
bool HasNoValue(const std::string& comment) {
    const size_t separator = comment.find('=');
    return separator != std::string::npos && separator > 0 && separator + 1 == comment.size();
}

// Where a copy is written before it is renamed to `out`, whole.
std::string PendingPath(const std::string& out) { return out + ".writing"; }

// Refuses a loop that the module would not cut exactly so from the file's
// sound.
void CheckLoopFits(const std::string& path, const OggTagFacts& f, uint64_t start, uint64_t length) {
    const std::string loop =
        Format("LOOPSTART=%llu LOOPLENGTH=%llu", AsUnsigned(start), AsUnsigned(length));
    if (start == 0) throw Failure(loop + ": a loop must start after the first frame");
    if (length == 0) throw Failure(loop + ": a loop holds at least one frame");
    // Start 0 and length 0 are refused above, so this check and the next leave a loop wholly
    // inside the sound; the next one compares with frames - start so that start + length cannot
    // overflow.
    if (start >= f.frames) {
        // frames - min(frames, 1) is the last frame's index, and 0 for a sound with no frames
        // instead of a wrapped value.
        throw Failure(loop + Format(": the loop starts past the sound of %s, whose last frame is %llu",
                                      path.c_str(), AsUnsigned(f.frames - std::min<uint64_t>(f.frames, 1))));
    }
    // For 1000 frames, start 900 and length 200, the loop ends 200 - 100 = 100 frames past the
    // end.
    if (length > f.frames - start) {
        throw Failure(loop + Format(": the loop ends %llu frames past the end of the sound of %s "
                                      "(%llu frames)",
                                      AsUnsigned(length - (f.frames - start)), path.c_str(),
                                      AsUnsigned(f.frames)));
    }
    const tornello::LoopCut cut =
        tornello::CutAtLoopTags({static_cast<int64_t>(start), static_cast<int64_t>(length)},
                                f.channels, f.frames * f.channels);
    // The module's cut is set against exact sample offsets: start 44100 and length 88200 on 2
    // channels must give introEnd 88200 and loopEnd 264600.
    if (!cut.hasLoop || cut.introEnd != start * f.channels ||
        cut.loopEnd != (start + length) * f.channels) {
        throw Failure(loop + ": the module counts samples (frames times channels) in 32 bits, "
                               "and these values wrap there: it would cut another loop");
    }
}

// The file's bytes with its loop tags replaced by TagLib.
std::vector<uint8_t> SavedByTagLib(const SoundFile& ogg, uint64_t start, uint64_t length) {
    TagLib::ByteVectorStream stream(TagLib::ByteVector(reinterpret_cast<const char*>(ogg.bytes.data()),
                                                       static_cast<unsigned int>(ogg.bytes.size())));
    // TagLib works on an in-memory stream, so the input file is never touched; false skips reading
    // audio properties.
    TagLib::Ogg::Vorbis::File file(&stream, false);
    if (!file.isValid() || file.tag() == nullptr) {
        throw Failure("TagLib cannot read " + ogg.path + " as Ogg Vorbis");
    }
    TagLib::Ogg::XiphComment& tag = *file.tag();
    // Removing before adding replaces, rather than adds to, any loop tags of these names.
    tag.removeFields("LOOPSTART");
    tag.removeFields("LOOPLENGTH");
    tag.addField("LOOPSTART", TagLib::String(std::to_string(start)));
    tag.addField("LOOPLENGTH", TagLib::String(std::to_string(length)));
    if (!file.save()) throw Failure("TagLib cannot write loop tags into a copy of " + ogg.path);
    const TagLib::ByteVector& saved = *stream.data();
    return std::vector<uint8_t>(saved.begin(), saved.end());
}

// Refuses a copy whose comments are not the file's own, less its loop
// tags, with the two new ones; or whose sound or cut differs.
void CheckCopy(const SoundFile& ogg, const OggTagFacts& before, std::vector<std::string> expected,
               const std::vector<uint8_t>& copy, uint64_t start, uint64_t length) {
    // The copy is read back as a SoundFile under the input's path and name.
    const OggTagFacts after =
        ReadOggLoop({ogg.path, ogg.name, SoundType::kOgg, copy}, OggSound::kLengthOnly).facts;
    std::vector<std::string> found;
    for (const std::string& comment : after.comments) found.push_back(WithNameInUpperCase(comment));
    // Sorting makes comment order irrelevant and lets binary_search look through found below.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    if (found != expected) {
        // On a mismatch, the first kept comment of the file that is missing from the copy is
        // named, counted from 1; if none is missing, the failure is general.
        for (size_t i = 0; i < before.comments.size(); ++i) {
            const std::string comment = WithNameInUpperCase(before.comments[i]);
            if (!IsLoopTag(comment) && !HasNoValue(comment) &&
                !std::binary_search(found.begin(), found.end(), comment)) {
                throw Failure(Format("TagLib would not keep comment %zu \"%s\" of %s as it is (it "
                                       "keeps a name of printable ASCII before an '=', and a value "
                                       "of UTF-8 text): nothing was written",
                                       i + 1, before.comments[i].c_str(), ogg.path.c_str()));
            }
        }
        throw Failure("TagLib would write other comments than those of " + ogg.path +
                        " with the new loop tags: nothing was written");
    }
    // Besides the sound's length, channels and rate, the loop read back from the copy must be the
    // one asked for.
    if (after.frames != before.frames || after.channels != before.channels ||
        after.rate != before.rate || after.introFrames != start || after.loopFrames != length) {
        throw Failure("the copy that TagLib would write of " + ogg.path +
                        " does not sound as the file does: nothing was written");
    }
}

}  // namespace

void CheckCarriesLoopTags(const SoundFile& file) {
    if (file.type == SoundType::kOgg) return;
    // "an" goes only before MP3 and "a" before WAV; an Ogg file has already returned above.
    throw Failure("cannot write loop tags into " + file.path + ": it is " +
                    (file.type == SoundType::kMp3 ? "an " : "a ") + SoundTypeName(file.type) +
                    " file, and the module reads LOOPSTART= and LOOPLENGTH= only from the Vorbis "
                    "comments of an Ogg Vorbis file (a WAV or MP3 file has none that it reads); "
                    "encode it as Ogg Vorbis first");
}

std::vector<uint8_t> WithLoopTags(const SoundFile& ogg, uint64_t loopStart, uint64_t loopLength,
                                  LoopTagsWritten& written) {
    CheckCarriesLoopTags(ogg);
    const OggTagFacts before = ReadOggLoop(ogg, OggSound::kLengthOnly).facts;
    CheckLoopFits(ogg.path, before, loopStart, loopLength);
    std::vector<std::string> expected;
    // written is the caller's object, so every field is set afresh rather than added to.
    written.loopStart = loopStart;
    written.loopLength = loopLength;
    written.commentsKept = 0;
    written.tagsReplaced = 0;
    written.emptyLeftOut.clear();
    // Each comment lands in one of three places. A loop tag is counted as replaced. One with an
    // empty value is left out in its own case, because TagLib would not write it. Any other is
    // expected back in upper case.
    for (const std::string& comment : before.comments) {
        const std::string upper = WithNameInUpperCase(comment);
        if (IsLoopTag(upper)) {
            ++written.tagsReplaced;
        } else if (HasNoValue(upper)) {
            written.emptyLeftOut.push_back(comment);
        } else {
            expected.push_back(upper);
            ++written.commentsKept;
        }
    }
    // The new tags, with their names already in upper case, complete what the reread copy must
    // hold.
    expected.push_back("LOOPSTART=" + std::to_string(loopStart));
    expected.push_back("LOOPLENGTH=" + std::to_string(loopLength));
    std::vector<uint8_t> copy = SavedByTagLib(ogg, loopStart, loopLength);
    CheckCopy(ogg, before, std::move(expected), copy, loopStart, loopLength);
    return copy;
}

void CheckCopyPath(const std::string& in, const std::string& out) {
    namespace fs = std::filesystem;
    std::error_code error;
    // An input and an output that are one file, even under two names, are refused; with the
    // error_code form, a check that cannot be made reports false instead of throwing.
    if (fs::equivalent(in, out, error)) {
        throw Failure("will not write the tagged copy over its input " +
                        (out == in ? in : out + ", which is " + in + " under another name") +
                        ": name another file");
    }
    // The copy is written under this name first.
    if (fs::equivalent(in, PendingPath(out), error)) {
        // The pending file is written and then renamed to out, which would overwrite the input and
        // then move it away.
        throw Failure("will not write " + PendingPath(out) + " on the way to " + out + ": it is " +
                        in + ", the input; name another file");
    }
    CheckOutputPath(out);
}

LoopTagsWritten WriteLoopTagsCopy(const SoundFile& in, const std::string& out, uint64_t loopStart,
                                  uint64_t loopLength) {
    namespace fs = std::filesystem;
    CheckCarriesLoopTags(in);
    CheckCopyPath(in.path, out);
    LoopTagsWritten written;
    const std::vector<uint8_t> copy = WithLoopTags(in, loopStart, loopLength, written);
    written.path = out;

    // Writing a pending file and renaming it means that a failed write leaves out as it was.
    const std::string pending = PendingPath(out);
    std::error_code error;
    {
        std::ofstream file(pending, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(copy.data()), static_cast<std::streamsize>(copy.size()));
        file.close();
        if (!file) {
            // The reason is taken before remove, which could change errno.
            const std::string reason = std::strerror(errno);
            fs::remove(pending, error);
            throw Failure("cannot write " + pending + ": " + reason);
        }
    }
    fs::rename(pending, out, error);
    if (error) {
        // The message is kept because remove reuses error.
        const std::string reason = error.message();
        fs::remove(pending, error);
        throw Failure("cannot write " + out + ": " + reason);
    }
    return written;
}

}  // namespace play
