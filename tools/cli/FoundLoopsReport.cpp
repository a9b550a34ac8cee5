/*
 * Formats a loop search's result two ways: as readable text and as a JSON object. In the text,
 * each candidate takes several indented lines giving its frames, joins, beats, coverage and tags.
 * The JSON object holds the same fields per candidate under stable key names. LoopTagsOf gives the
 * space-separated tag pair used by both outputs and by the batch's summary lines.
 */
#include "tools/cli/FoundLoopsReport.h"

#include "tools/cli/ReportJson.h"
#include "tools/sound/TextFormat.h"

namespace play {
namespace {

unsigned long long Frames(uint64_t n) { return static_cast<unsigned long long>(n); }

std::string JoinText(const JoinScore& join) {
    // For example "score 0.87 (clean, the step within the file's own noise)". The note in brackets
    // appears only when the final verdict differs from the step's verdict.
    std::string text = Format("score %.2f (%s", join.score, VerdictName(join.verdict));
    if (join.verdict != join.stepVerdict) {
        text += join.againstMusic && join.againstMusic->ownFrames ? ", the track's own frames"
                                                                   : ", the step within the file's own noise";
    }
    return text + ")";
}

const char* LoopKindName(LoopKind kind) {
    // These names are the JSON "kind" values. "?" covers a value outside the three cases.
    switch (kind) {
        case LoopKind::kRepeats: return "repeats";
        case LoopKind::kHeardOnce: return "heardOnce";
        case LoopKind::kWholeTrack: return "wholeTrack";
    }
    return "?";
}

const char* BeatText(bool onBeat) { return onBeat ? "on the beat" : "off the beat"; }

std::string CandidateText(size_t place, const LoopCandidate& c) {
    // The place number is indented by two spaces; each continuation line is indented by five, to
    // sit under the text.
    std::string text = Format("  %zu. start %llu (%.3f s), length %llu (%.3f s)\n", place,
                              Frames(c.start), c.startSeconds, Frames(c.length), c.lengthSeconds);
    text += "     loop -> loop: " + JoinText(c.loopJoin) + "; intro -> loop: " +
            (c.introJoin ? JoinText(*c.introJoin) : std::string("none, the loop starts the track")) +
            "\n";
    text += Format("     start %s, end %s (%zu beats inside); covers %.0f%% of the track; "
                   "similarity %.3f\n",
                   BeatText(c.startOnBeat), BeatText(c.endOnBeat), c.beats, c.coverage * 100,
                   c.similarity);
    if (c.kind == LoopKind::kHeardOnce) {
        // The replayed span is converted from frames to seconds by scaling the loop's length. For
        // example, 441000 frames lasting 10.000 s with 88200 replayed gives 2.000 s.
        text += Format("     heard once: it ends at the track's end, and the %.3f s that lead into its "
                       "start lead into its end alike\n",
                       c.lengthSeconds * double(c.replayed) / double(c.length));
    }
    if (c.kind == LoopKind::kWholeTrack) {
        text += "     the whole track: its end joins its start. LOOPSTART=1, not 0: the module reads "
                "LOOPSTART=0 as no loop, so frame 0 is heard once, as an intro of one frame, and "
                "the loop plays from frame 1 to the last frame\n";
    }
    return text + "     tags: " + LoopTagsOf(c) + "\n";
}

}  // namespace

std::string LoopTagsOf(const LoopCandidate& c) {
    // Space-separated, unlike the audition page's one-tag-per-line TagLines.
    return "LOOPSTART=" + std::to_string(c.start) + " LOOPLENGTH=" + std::to_string(c.length);
}

std::string FoundLoopsText(const LoopSearch& search, const Pcm16& track, const std::string& path) {
    std::string text = Format("loop search in %s (%u Hz %u ch, %.3f s decoded)", path.c_str(),
                              track.rate, track.channels, track.Seconds(track.Frames()));
    // A bpm of zero or below is reported as no beat tracked.
    text += search.bpm > 0 ? Format(": tempo %.1f bpm\n", search.bpm) : ": no beat tracked\n";
    if (search.candidates.empty()) {
        // The sentence quotes the search's own thresholds, so it stays true if they change.
        return text + Format("no loop found: nowhere does the music go on repeating itself for "
                             "%g s or more a loop length later (at least %g s long), nothing "
                             "leads into the track's end as into an earlier point for %g s or "
                             "more, and its end does not join its start\n",
                             kLeastReplaySeconds, kShortestLoopSeconds, kLeastLeadSeconds);
    }
    text += Format("%zu loop%s found, best first:\n", search.candidates.size(),
                   search.candidates.size() == 1 ? "" : "s");
    for (size_t i = 0; i < search.candidates.size(); ++i) {
        text += CandidateText(i + 1, search.candidates[i]);
    }
    return text;
}

// Each candidate becomes an object in the array, in the search's order. An absent intro join is
// written as JSON null.
Json FoundLoopsJson(const LoopSearch& search, const Pcm16& track, const std::string& path) {
    Json candidates = Json::MakeArray();
    for (const LoopCandidate& c : search.candidates) {
        candidates.Push(Json::MakeObject()
                            .Set("kind", LoopKindName(c.kind))
                            .Set("start", c.start)
                            .Set("length", c.length)
                            .Set("startSeconds", c.startSeconds)
                            .Set("lengthSeconds", c.lengthSeconds)
                            .Set("tags", LoopTagsOf(c))
                            .Set("loopJoin", JoinScoreJson(c.loopJoin))
                            .Set("introJoin", c.introJoin ? JoinScoreJson(*c.introJoin) : Json())
                            .Set("startOnBeat", c.startOnBeat)
                            .Set("endOnBeat", c.endOnBeat)
                            .Set("beats", uint64_t{c.beats})
                            .Set("coverage", c.coverage)
                            .Set("replayed", c.replayed)
                            .Set("similarity", c.similarity)
                            .Set("rank", c.rank));
    }
    return Json::MakeObject()
        .Set("file", path)
        .Set("rate", track.rate)
        .Set("channels", track.channels)
        .Set("seconds", track.Seconds(track.Frames()))
        .Set("bpm", search.bpm)
        .Set("candidates", std::move(candidates));
}

}  // namespace play
