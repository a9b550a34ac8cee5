/*
 * Runs the loop search on each track of a batch, one after another. It can write a tagged copy of
 * each track that has a best loop. Each track's result goes into a TrackOutcome, and exceptions
 * are caught there, so one bad track does not stop the rest. Results are printed as a line per
 * track, or collected for one JSON document at the end. The counts then give a summary and the
 * exit status.
 */
#include "tools/cli/LoopSearchBatch.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/BatchInputs.h"
#include "tools/cli/ExitStatus.h"
#include "tools/cli/FoundLoopsReport.h"
#include "tools/cli/Json.h"
#include "tools/cli/LoopTagsWrittenReport.h"
#include "tools/cli/TrackSearch.h"
#include "tools/cli/TrackSource.h"
#include "tools/sound/TextFormat.h"
#include "tools/tags/LoopTagWriter.h"

namespace play {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What became of one track.
struct TrackOutcome {
    std::string path;
    // Set after the work ends, so a failed track also reports its time.
    double seconds = 0;  // wall time of its reading, decoding, search and copy
    // Set when reading or searching threw. A failed copy goes to copyFailure instead.
    std::optional<std::string> failure;
    // The first candidate, which the search lists best first.
    std::optional<LoopCandidate> best;
    // Stays JSON null when the search did not complete.
    Json search;  // the full search, for --json
    std::string damage;
    std::optional<LoopTagsWritten> copy;
    std::optional<std::string> copyFailure;
};

std::string JoinVerdictText(const LoopCandidate& best) {
    std::string text = Format("loop -> loop %s (%.2f)", VerdictName(best.loopJoin.verdict), best.loopJoin.score);
    // A clean intro join is not mentioned; only one that may click or clicks is added.
    if (best.introJoin && best.introJoin->verdict != SeamVerdict::kClean) {
        text += Format(", intro -> loop %s (%.2f)", VerdictName(best.introJoin->verdict), best.introJoin->score);
    }
    return text;
}

const char* KindText(LoopKind kind) {
    switch (kind) {
        case LoopKind::kRepeats: return "repeated in the track";
        case LoopKind::kHeardOnce: return "heard once, to the end";
        case LoopKind::kWholeTrack: return "the whole track";
    }
    return "?";
}

// For example "a.ogg: clean: LOOPSTART=… LOOPLENGTH=… (30.000 s from 2.000 s, repeated in the
// track), loop -> loop clean (0.91); 12.3 s".
std::string OutcomeLine(const TrackOutcome& t) {
    std::string what;
    if (t.failure) {
        what = "failed: " + *t.failure;
    } else if (!t.best) {
        what = "no loop found";
    } else {
        const LoopCandidate& b = *t.best;
        what = Format("%s: %s (%.3f s from %.3f s, %s), ", VerdictName(b.Verdict()), LoopTagsOf(b).c_str(),
                      b.lengthSeconds, b.startSeconds, KindText(b.kind)) +
               JoinVerdictText(b);
    }
    if (!t.damage.empty()) what += "; " + t.damage;
    if (t.copy) what += " -> " + t.copy->path;
    if (t.copyFailure) what += "; no copy: " + *t.copyFailure;
    return Format("%s: %s; %.1f s\n", t.path.c_str(), what.c_str(), t.seconds);
}

TrackOutcome SearchOne(const std::string& path, const std::string& label, const std::string& copiesFolder) {
    const Clock::time_point start = Clock::now();
    TrackOutcome t;
    t.path = path;
    try {
        // The read file's contents are both searched and used as the source for the tagged copy.
        const TrackSource source = ReadTrackSource(path);
        const TrackSearch found = SearchTrack(source.file, label);
        t.search = FoundLoopsJson(found.search, found.track, path);
        t.damage = found.damage;
        if (!found.search.candidates.empty()) t.best = found.search.candidates.front();
        // A copy is made only when a loop was found and a copies folder was given; an empty folder
        // name means none.
        if (t.best && !copiesFolder.empty()) {
            try {
                t.copy = WriteLoopTagsCopy(source.file, CopyPathIn(copiesFolder, path), t.best->start, t.best->length);
            } catch (const std::exception& error) {
                // The inner catch keeps a failed copy from marking the whole track as failed, so
                // its search result is still reported.
                t.copyFailure = error.what();
            }
        }
    } catch (const std::exception& error) {
        t.failure = error.what();
    }
    t.seconds = SecondsSince(start);
    return t;
}

Json OutcomeJson(const TrackOutcome& t) {
    return Json::MakeObject()
        .Set("file", t.path)
        .Set("seconds", t.seconds)
        .Set("error", t.failure ? Json(*t.failure) : Json())
        .Set("verdict", t.best ? Json(VerdictName(t.best->Verdict())) : Json())
        .Set("damage", t.damage.empty() ? Json() : Json(t.damage))
        .Set("loopSearch", t.search)
        .Set("written", t.copy ? LoopTagsWrittenJson(*t.copy) : Json())
        .Set("copyError", t.copyFailure ? Json(*t.copyFailure) : Json());
}

}  // namespace

int SearchTracksInBatch(const PlayOptions& options) {
    // The inputs and the copies folder are checked before the first search, so errors there throw
    // before any work.
    const std::vector<std::string> tracks = ListBatchTracks(options.findLoop);
    if (options.WritesTags()) CheckCopiesFolder(options.writeTags, tracks);
    const Clock::time_point start = Clock::now();
    size_t failed = 0, noLoop = 0, copiesMissing = 0;
    // Indexed by the SeamVerdict value cast to int, which needs clean, may-click and clicks to map
    // to 0, 1 and 2.
    size_t verdicts[3] = {0, 0, 0};
    Json outcomes = Json::MakeArray();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string name = std::filesystem::path(tracks[i]).filename().string();
        const std::string label = Format("[%zu/%zu] %s", i + 1, tracks.size(), name.c_str());
        // Progress goes to stderr, so stdout holds only the results.
        std::fprintf(stderr, "%s\n", label.c_str());
        const TrackOutcome t = SearchOne(tracks[i], label, options.writeTags);
        if (t.failure) ++failed;
        if (!t.failure && !t.best) ++noLoop;
        // A failed track has no best loop, so each track adds to at most one verdict count.
        if (t.best) ++verdicts[static_cast<int>(t.best->Verdict())];
        if (t.copyFailure) ++copiesMissing;
        if (options.json) {
            outcomes.Push(OutcomeJson(t));
        } else {
            std::fputs(OutcomeLine(t).c_str(), stdout);
            // Flushed per track, so each line appears as its track finishes.
            std::fflush(stdout);
        }
    }
    const double seconds = SecondsSince(start);
    const size_t clean = verdicts[int(SeamVerdict::kClean)], mayClick = verdicts[int(SeamVerdict::kMayClick)],
                 clicks = verdicts[int(SeamVerdict::kClicks)];
    if (options.json) {
        // In JSON mode nothing reaches stdout until every track is done; then one document holds
        // the tracks and the summary.
        std::fputs(Json::MakeObject()
                       .Set("tracks", std::move(outcomes))
                       .Set("summary", Json::MakeObject()
                                           .Set("tracks", uint64_t{tracks.size()})
                                           .Set("seconds", seconds)
                                           .Set("clean", uint64_t{clean})
                                           .Set("mayClick", uint64_t{mayClick})
                                           .Set("clicks", uint64_t{clicks})
                                           .Set("noLoop", uint64_t{noLoop})
                                           .Set("failed", uint64_t{failed})
                                           .Set("copiesNotWritten", uint64_t{copiesMissing}))
                       .Dump()
                       .c_str(),
                   stdout);
    } else {
        std::string totals = Format("%zu track%s in %.1f s: a clean loop in %zu, a loop that may click in %zu, "
                                    "that clicks in %zu, no loop in %zu, failed %zu",
                                    tracks.size(), tracks.size() == 1 ? "" : "s", seconds, clean, mayClick, clicks,
                                    noLoop, failed);
        if (copiesMissing > 0) totals += Format("; %zu cop%s not written", copiesMissing, copiesMissing == 1 ? "y" : "ies");
        std::fputs((totals + "\n").c_str(), stdout);
    }
    // Failures outrank a missing loop, which outranks a clicking loop. A loop that may click still
    // exits 0.
    if (failed > 0 || copiesMissing > 0) return kStatusFailed;
    if (noLoop > 0) return kStatusNoLoop;
    if (clicks > 0) return kStatusJoinClicks;
    return kStatusOk;
}

}  // namespace play
