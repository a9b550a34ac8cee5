// tornello-play: loads the module into the simulated host and renders, to a
// WAV file, exactly what a listener of a game would hear from an intro and
// a loop, or from one loop-tagged Ogg Vorbis file; then checks the seam,
// scores each join, and on request draws the joins and suggests a better
// loop length, which --write-tags writes into a copy of the file before it
// plays the copy. --tags only explains how the module reads a file's tags.
// --find-loop searches untagged music for its loop, and with --write-tags
// writes the best one found into a copy and plays that; of several tracks
// or a folder, it prints a line a track and writes the copies into a folder.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/Audition.h"
#include "tools/cli/AuditionPageContent.h"
#include "tools/cli/ExitStatus.h"
#include "tools/cli/FoundLoopsReport.h"
#include "tools/cli/LoopSearchBatch.h"
#include "tools/cli/TrackSearch.h"
#include "tools/cli/TrackSource.h"
#include "tools/seam/HeardJoins.h"
#include "tools/seam/IdealSamples.h"
#include "tools/cli/Json.h"
#include "tools/loops/LoopFinder.h"
#include "tools/seam/LoopSuggestion.h"
#include "tools/tags/LoopTagWriter.h"
#include "tools/cli/LoopTagsWrittenReport.h"
#include "tools/tags/OggLoopReading.h"
#include "tools/tags/OggStreamCheck.h"
#include "tools/sound/OutputPath.h"
#include "tools/cli/PlayOptions.h"
#include "tools/cli/ReportJson.h"
#include "tools/page/PageHtml.h"
#include "tools/seam/SeamPicture.h"
#include "tools/seam/SeamReport.h"
#include "tools/sound/SoundFile.h"
#include "tools/sound/SoundLimits.h"
#include "tools/sound/SourceFormats.h"
#include "tools/cli/TagExplanationText.h"
#include "tools/cli/ToolError.h"
#include "tools/sound/Failure.h"
#include "tools/sound/WavWriter.h"

namespace play {
namespace {

// Renders longer than this report their progress.
constexpr uint64_t kProgressFromMs = 20000;

// The report goes out as text, part by part as it is found, or as one JSON
// object at the end; lines about files written go to standard error then.
// Where a page is asked for, the joins and loops found are gathered on it
// too, and it is written at the end.
class Report {
public:
    explicit Report(const PlayOptions& options) : json_(options.json), pagePath_(options.page) {}

    bool WantsPage() const { return !pagePath_.empty(); }
    void Page(std::string title) { page_.title = std::move(title); }
    void Page(PageSection section) {
        if (WantsPage()) page_.sections.push_back(std::move(section));
    }

    void Text(const std::string& text) {
        if (!json_) std::fputs(text.c_str(), stdout);
    }
    void Note(const std::string& line) { std::fputs(line.c_str(), json_ ? stderr : stdout); }
    void Set(std::string key, Json value) { object_.Set(std::move(key), std::move(value)); }
    void Finish() {
        if (WantsPage()) {
            WriteAuditionPage(pagePath_, page_);
            Note("page to hear and see the joins: " + pagePath_ + "\n");
            Set("page", pagePath_);
        }
        if (json_) std::fputs(object_.Dump().c_str(), stdout);
    }

private:
    bool json_;
    std::string pagePath_;
    AuditionPage page_;
    Json object_ = Json::MakeObject();
};

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto canonical = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(path, ignored);
    };
    return canonical(a) == canonical(b);
}

// Refuses outputs that would write over the input or over each other: the
// WAV heard, the picture, the page and the tagged copy are four files.
void CheckOutputsSpareInput(const PlayOptions& options, const std::string& input) {
    CheckOutputPath(options.page);
    const std::pair<const char*, const std::string*> outputs[] = {{"--out", &options.out},
                                                                  {"--picture", &options.picture},
                                                                  {"--page", &options.page},
                                                                  {"--write-tags", &options.writeTags}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const auto& [name, path] = outputs[i];
        if (path->empty()) continue;
        // The tagged copy's own check (CheckCopyPath) says more.
        if (path != &options.writeTags && SameFile(*path, input)) {
            throw ToolError(std::string("will not write over the input: ") + name + " names " + input);
        }
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            if (!outputs[j].second->empty() && SameFile(*path, *outputs[j].second)) {
                throw ToolError(std::string(name) + " and " + outputs[j].first + " name the same file, " +
                                *path + ": give each its own");
            }
        }
    }
}

TrackSource ReadOggSource(const std::string& path) {
    TrackSource source = ReadTrackSource(path);
    if (source.file.type != SoundType::kOgg) {
        throw ToolError(path + " is a " + SoundTypeName(source.file.type) +
                        " file, not Ogg Vorbis");
    }
    return source;
}

uint64_t SearchFrames(const PlayOptions& options, uint32_t rate) {
    return std::max<uint64_t>(1, std::llround(options.searchMs * rate / 1000.0));
}

// Only the suggestion looks at the sound; the tags' explanation needs its
// length alone.
OggSound SoundNeeded(const PlayOptions& options) {
    return options.suggest ? OggSound::kDecoded : OggSound::kLengthOnly;
}

// Explains the file's loop tags. Before an audition only the intro and loop
// they give are shown, with any warning, unless they give none.
TagExplanation ExplainTags(const std::string& path, const OggLoopReading& reading, bool inFull,
                           Report& report, const char* key = "tags") {
    TagExplanation explanation = ExplainLoopTags(reading.facts);
    report.Text(inFull || !explanation.givesLoop ? TagExplanationText(explanation, path)
                                                 : "loop tags of " + path + ":\n" +
                                                       TagOutcomeText(explanation));
    report.Set(key, TagExplanationJson(explanation, path));
    return explanation;
}

LoopSuggestion Suggest(const PlayOptions& options, const OggLoopReading& reading, Report& report) {
    const OggTagFacts& f = reading.facts;
    const LoopSuggestion suggestion =
        SuggestLoopLength(reading.pcm, f.introFrames, f.loopFrames, SearchFrames(options, f.rate));
    report.Text(LoopSuggestionText(suggestion, reading.pcm, options.searchMs, options.WritesTags()));
    report.Set("suggestion", LoopSuggestionJson(suggestion, f.rate, options.searchMs));
    if (report.WantsPage()) report.Page(SuggestionSection(suggestion, reading.pcm));
    return suggestion;
}

// --write-tags: explains the --ogg file's tags, searches for the loop length
// that joins best and writes the loop into the copy, which is played after.
// The exit status when nothing was written because the tags give no loop to
// search from.
std::optional<int> WriteTaggedCopy(const PlayOptions& options, Report& report) {
    TrackSource in = ReadTrackSource(options.ogg);
    CheckCarriesLoopTags(in.file);
    CheckCopyPath(options.ogg, options.writeTags);
    const OggLoopReading reading = ReadOggLoop(in.file, OggSound::kDecoded);
    if (!ExplainTags(options.ogg, reading, false, report, "sourceTags").givesLoop) {
        report.Text("nothing written: --suggest searches around a tagged loop, and the tags give "
                    "none\n");
        report.Finish();
        return kStatusNoLoop;
    }
    const LoopSuggestion suggestion = Suggest(options, reading, report);
    const LoopTagsWritten written = WriteLoopTagsCopy(in.file, options.writeTags, suggestion.loopStart,
                                                      suggestion.suggestedLength);
    report.Text(LoopTagsWrittenText(written));
    report.Set("written", LoopTagsWrittenJson(written));
    return std::nullopt;
}

int ExplainOnly(const PlayOptions& options) {
    CheckOutputsSpareInput(options, options.tags);
    Report report(options);
    report.Page("tornello-play: the loop of " + options.tags);
    const OggLoopReading reading = ReadOggLoop(ReadOggSource(options.tags).file, SoundNeeded(options));
    const bool loops = ExplainTags(options.tags, reading, true, report).givesLoop;
    if (loops && options.suggest) Suggest(options, reading, report);
    report.Finish();
    return loops ? kStatusOk : kStatusNoLoop;
}

// Searches the --find-loop file and reports the loops found.
LoopSearch ReportFoundLoops(const std::string& path, const SoundFile& file, Report& report) {
    const TrackSearch found = SearchTrack(file, "searching");
    report.Text(FoundLoopsText(found.search, found.track, path));
    report.Set("loopSearch", FoundLoopsJson(found.search, found.track, path));
    if (report.WantsPage()) {
        for (PageSection& section : FoundLoopsSections(found.search, found.track)) report.Page(std::move(section));
    }
    if (!found.damage.empty()) report.Text(found.damage + "\n");
    report.Set("damage", found.damage.empty() ? Json() : Json(found.damage));
    return found.search;
}

int FindLoopOnly(const PlayOptions& options) {
    const std::string& path = options.findLoop.front();
    CheckOutputsSpareInput(options, path);
    Report report(options);
    report.Page("tornello-play: loops found in " + path);
    const TrackSource source = ReadTrackSource(path);
    const LoopSearch search = ReportFoundLoops(path, source.file, report);
    report.Finish();
    if (search.candidates.empty()) return kStatusNoLoop;
    return search.candidates.front().Verdict() == SeamVerdict::kClicks ? kStatusJoinClicks : kStatusOk;
}

// --find-loop with --write-tags: writes the best loop found into the copy,
// which is played after. The exit status when nothing was written because
// no loop was found.
std::optional<int> WriteFoundLoopCopy(const PlayOptions& options, Report& report) {
    const std::string& path = options.findLoop.front();
    TrackSource in = ReadTrackSource(path);
    CheckCarriesLoopTags(in.file);
    CheckCopyPath(path, options.writeTags);
    const LoopSearch search = ReportFoundLoops(path, in.file, report);
    if (search.candidates.empty()) {
        report.Text("nothing written: no loop was found to write\n");
        report.Finish();
        return kStatusNoLoop;
    }
    const LoopCandidate& best = search.candidates.front();
    const LoopTagsWritten written = WriteLoopTagsCopy(in.file, options.writeTags, best.start, best.length);
    report.Text(LoopTagsWrittenText(written));
    report.Set("written", LoopTagsWrittenJson(written));
    return std::nullopt;
}

PcmFormat FormatOf(const simhost::PcmLayout& layout) {
    return {layout.channels, layout.sampleRate, layout.bitsPerSample, false};
}

// `inputs`: the sources' formats as read, the tagged Ogg's or the intro's
// and the loop's.
SourceFormats FormatsOf(const AuditionRequest& request,
                        const std::vector<std::optional<PcmFormat>>& inputs,
                        const AuditionResult& result) {
    SourceFormats formats;
    formats.heard = FormatOf(result.heardFormat);
    const auto source = [](std::string role, const SoundFile& file,
                           const std::optional<PcmFormat>& input, const PcmClip& clip) {
        return SourceFormats::Source{std::move(role), file.type, input, FormatOf(clip.format)};
    };
    if (request.taggedOgg) {
        formats.sources.push_back(source("", *request.taggedOgg, inputs.at(0), result.intro));
    } else {
        formats.sources.push_back(source("intro", *request.intro, inputs.at(0), result.intro));
        formats.sources.push_back(source("loop", *request.loop, inputs.at(1), result.loop));
    }
    return formats;
}

void DrawJoins(const std::string& path, const AuditionResult& result, const Pcm16& heard,
               const std::vector<HeardJoin>& joins, Report& report) {
    if (joins.empty()) {
        report.Note("no picture: the render heard no join\n");
        return;
    }
    const IdealSamples ideal(result.intro.pcm, result.loop.pcm, heard.channels);
    SeamPictureRequest request{&heard, &ideal, {}};
    for (const HeardJoin& join : joins) {
        char title[160];
        std::snprintf(title, sizeof title, "%s at %.3f s (heard frame %llu): %s, score %.2f",
                      JoinKindName(join.kind), heard.Seconds(join.frame),
                      static_cast<unsigned long long>(join.frame), VerdictName(join.score.verdict),
                      join.score.score);
        request.joins.push_back({title, join.frame});
    }
    struct CachesReleased {
        ~CachesReleased() { ReleaseDrawingCaches(); }
    } released;
    WriteSeamPicture(path, request);
    report.Note("picture of the joins: " + path + "\n");
    report.Set("picture", path);
}

// Says so when an Ogg source of a pair is cut short or damaged, and how much
// of it the module decoded; true then.
bool SayDamage(const char* role, const SoundFile& file, const PcmClip& clip, Report& report) {
    if (file.type != SoundType::kOgg || clip.format.blockAlign == 0) return false;
    const OggPageWalk pages = WalkOggPages(file.bytes.data(), file.bytes.size());
    if (!pages.Damaged()) return false;
    const uint64_t frames = clip.pcm.size() / clip.format.blockAlign;
    report.Text(std::string(role) + " " + file.path + ": " + OggDamageText(pages, frames, clip.format.sampleRate) + "\n");
    return true;
}

// How the music started: what the listener waited for.
const char* StartLine(const AuditionResult& result) {
    if (result.startedWhileDecoding) {
        return "start: played from the first decoded moment; the rest was decoded while it "
               "played\n";
    }
    if (result.startedAsStored) {
        return "start: nothing to decode: both sources are 16-bit PCM WAVs, merged as they are "
               "stored\n";
    }
    return "start: the sources were decoded whole before it played (their decoders announce no "
           "size, they are one sample, their formats differ, a tagged file's length cannot be "
           "trusted, or a source's PCM must be converted, which the host's converter does in one "
           "read)\n";
}

int Render(const PlayOptions& options) {
    CheckOutputPath(options.out);
    CheckOutputPath(options.picture);
    Report report(options);
    report.Page("tornello-play: " + (options.FindsLoop() ? options.findLoop.front()
                                     : options.FromOgg() ? options.ogg
                                                         : options.intro + " then " + options.loop));
    AuditionRequest request;
    std::optional<OggLoopReading> reading;
    std::vector<std::optional<PcmFormat>> inputs;
    bool loopCutShort = false;
    bool damaged = false;  // a source's pages are cut short or damaged
    if (options.FromOgg() || options.FindsLoop()) {
        CheckOutputsSpareInput(options, options.FindsLoop() ? options.findLoop.front() : options.ogg);
        if (options.WritesTags()) {
            const std::optional<int> status = options.FindsLoop() ? WriteFoundLoopCopy(options, report)
                                                                  : WriteTaggedCopy(options, report);
            if (status) return *status;
        }
        const std::string& played = options.WritesTags() ? options.writeTags : options.ogg;
        TrackSource ogg = ReadOggSource(played);
        inputs.push_back(ogg.format);
        request.taggedOgg = std::move(ogg.file);
        // Decoded whole: the loop's join is weighed against the music
        // around it in the file.
        reading = ReadOggLoop(*request.taggedOgg, OggSound::kDecoded);
        const TagExplanation explanation = ExplainTags(played, *reading, false, report);
        if (!explanation.givesLoop) {
            report.Finish();
            return kStatusNoLoop;
        }
        loopCutShort = explanation.loopCutShort;
        damaged = explanation.damaged;
    } else {
        CheckOutputsSpareInput(options, options.intro);
        CheckOutputsSpareInput(options, options.loop);
        TrackSource intro = ReadTrackSource(options.intro);
        TrackSource loop = ReadTrackSource(options.loop);
        inputs = {intro.format, loop.format};
        request.intro = std::move(intro.file);
        request.loop = std::move(loop.file);
    }
    request.channel = options.channel;
    request.loops = options.loops;
    if (options.seconds) {
        request.renderMs = static_cast<uint64_t>(*options.seconds * 1000 + 0.5);
    }
    request.progress = [](uint64_t done, uint64_t planned) {
        if (planned < kProgressFromMs) return;
        std::fprintf(stderr, "rendering: %3llu%% (%.1f s of %.1f s)\n",
                     static_cast<unsigned long long>(done * 100 / planned), done / 1000.0,
                     planned / 1000.0);
    };

    const AuditionResult result = RunAudition(request);
    if (!request.taggedOgg) {
        damaged = SayDamage("intro", *request.intro, result.intro, report) |
                  SayDamage("loop", *request.loop, result.loop, report);
    }
    report.Set("damaged", damaged);
    const SourceFormats formats = FormatsOf(request, inputs, result);
    report.Text(SourceFormatsText(formats));
    report.Set("formats", SourceFormatsJson(formats));
    report.Text(StartLine(result));
    report.Set("startedWhileDecoding", result.startedWhileDecoding);
    report.Set("startedAsStored", result.startedAsStored);
    if (result.heard.empty()) throw ToolError("nothing was heard on channel " +
                                              std::to_string(options.channel));
    WriteWavFile(options.out, result.heardFormat, result.heard);
    char wrote[512];
    std::snprintf(wrote, sizeof wrote, "wrote %s (%.3f s rendered%s)\n", options.out.c_str(),
                  result.renderedMs / 1000.0,
                  result.playbackEnded ? ", playback ended by its loop count" : "");
    report.Note(wrote);
    report.Set("out", options.out);
    report.Set("playbackEnded", result.playbackEnded);

    const SeamReport seam = ReportSeam(result);
    report.Text(seam.text);
    report.Set("seam", SeamReportJson(seam));
    if (result.contractErrors != 0) {
        throw ToolError("the module called host services with arguments the host refuses (" +
                        std::to_string(result.contractErrors) + " times)");
    }

    std::vector<const char*> clickingJoins;
    if (result.heardFormat.bitsPerSample != 16) {
        report.Note("joins not scored: the heard stream is not 16-bit\n");
        report.Page(PageSection{"The joins heard", {"Joins not scored: the heard stream is not 16-bit."}, {}, {}});
    } else {
        const Pcm16 heard = Pcm16FromBytes(result.heard, result.heardFormat.channels,
                                           result.heardFormat.sampleRate);
        const uint64_t frameBytes = result.heardFormat.blockAlign;
        const std::vector<HeardJoin> joins = ScoreHeardJoins(
            heard, result.intro.pcm.size() / frameBytes, result.loop.pcm.size() / frameBytes,
            reading && !reading->pcm.samples.empty() ? &reading->pcm : nullptr);
        for (const HeardJoin& join : joins) {
            if (join.score.verdict == SeamVerdict::kClicks) clickingJoins.push_back(JoinKindName(join.kind));
        }
        if (!seam.seamless && !joins.empty()) {
            report.Text("note: what was heard is not the ideal stream; the joins are scored where "
                        "the ideal one has them\n");
        }
        report.Text(HeardJoinsText(joins, heard));
        report.Set("joins", HeardJoinsJson(joins, heard));
        if (!options.picture.empty()) DrawJoins(options.picture, result, heard, joins, report);
        if (report.WantsPage()) {
            const IdealSamples ideal(result.intro.pcm, result.loop.pcm, heard.channels);
            report.Page(HeardJoinsSection(request.taggedOgg ? request.taggedOgg->path
                                                            : options.intro + " then " + options.loop,
                                          joins, heard, ideal, seam.seamless));
        }
    }
    if (options.suggest && !options.WritesTags()) Suggest(options, *reading, report);
    if (loopCutShort) {
        report.Text("not as tagged: the loop heard ends where the module's sound ends, before the "
                    "loop the tags ask for (see the warnings)\n");
    }
    if (damaged) {
        report.Text("not all the file holds: the module plays what it decodes, but the file is cut "
                    "short or damaged (see above)\n");
    }
    const bool exact = seam.seamless && !loopCutShort && !damaged;
    report.Set("joinClicks", !clickingJoins.empty());
    if (exact && !clickingJoins.empty()) {
        std::string which = clickingJoins.front();
        if (clickingJoins.size() > 1) which += std::string(" and the ") + clickingJoins.back();
        report.Text("the module plays it exactly, but the music itself clicks at the " + which +
                    " join: move the loop's points (--suggest, or --find-loop on the music)\n");
    }
    report.Finish();
    if (!exact) return kStatusHeardDiffers;
    return clickingJoins.empty() ? kStatusOk : kStatusJoinClicks;
}

}  // namespace
}  // namespace play

int main(int argc, char** argv) {
    try {
        const play::PlayOptions options = play::ParsePlayOptions(argc - 1, argv + 1);
        if (options.help) {
            std::fputs(play::PlayUsage(), stdout);
            return 0;
        }
        if (options.version) {
            std::fputs(play::PlayVersionLine(), stdout);
            return 0;
        }
        if (options.TagsOnly()) return play::ExplainOnly(options);
        if (options.findLoopBatch) return play::SearchTracksInBatch(options);
        if (options.FindsLoop() && !options.WritesTags()) return play::FindLoopOnly(options);
        return play::Render(options);
    } catch (const play::ToolError& error) {
        std::fprintf(stderr, "tornello-play: %s\n", error.what());
        if (argc <= 1) std::fputs(play::PlayUsage(), stderr);
        return play::kStatusFailed;
    } catch (const play::Failure& error) {
        std::fprintf(stderr, "tornello-play: %s\n", error.what());
        return play::kStatusFailed;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tornello-play: unexpected failure: %s\n", error.what());
        return play::kStatusFailed;
    }
}
