/*
 * Builds the audition page's sections: the joins heard in a render, one section per loop
 * candidate, and the tagged length against a suggested one. Each join's excerpt comes from the
 * page helpers. WithScore then gives it a title, a verdict name, words and the channel its score
 * was taken on. JoinWords turns a score into the sentence that the sections show beside each join.
 * TagLines gives the text to copy into the file's comments.
 */
#include "tools/cli/AuditionPageContent.h"

#include "tools/cli/FoundLoopsReport.h"
#include "tools/page/JoinExcerpts.h"
#include "tools/sound/TextFormat.h"

namespace play {
namespace {

// Casts to unsigned long long so the value matches %llu whatever type uint64_t is on the platform.
unsigned long long Frames(uint64_t n) { return static_cast<unsigned long long>(n); }

// Takes the excerpt by value and returns it, so callers can pass a temporary and get the titled
// join back.
PageJoin WithScore(PageJoin join, std::string title, const JoinScore& score) {
    join.title = std::move(title);
    join.verdict = VerdictName(score.verdict);
    join.words = JoinWords(score);
    join.channel = score.channel;
    return join;
}

std::string LengthText(const Pcm16& sound, uint64_t frames) {
    // Frames and seconds, with the seconds to three decimals.
    return Format("%llu frames (%.3f s)", Frames(frames), sound.Seconds(frames));
}

}  // namespace

std::string TagLines(uint64_t start, uint64_t length) {
    // One tag per line, for example TagLines(4410, 88200) gives
    // "LOOPSTART=4410\nLOOPLENGTH=88200".
    return "LOOPSTART=" + std::to_string(start) + "\nLOOPLENGTH=" + std::to_string(length);
}

std::string JoinWords(const JoinScore& score) {
    // Every result starts with the score and verdict, for example "score 0.87, clean: ".
    std::string words = Format("score %.2f, %s: ", score.score, VerdictName(score.verdict));
    // When the track's own frames run across the point, there is no join to describe, so the
    // prefix is returned with that sentence alone.
    if (score.againstMusic && score.againstMusic->ownFrames) {
        return words + "no join at all, the track's own frames run on";
    }
    switch (score.verdict) {
        case SeamVerdict::kClean:
            // A clean verdict that differs from the step's own verdict means the step was judged
            // against the file's noise rather than against the music's movement.
            words += score.verdict != score.stepVerdict
                         ? "its step is no more than the file's own noise across the music"
                         : "the waveform moves across the join as the music around it does";
            break;
        case SeamVerdict::kMayClick:
            words += "the step across the join is larger than the music's own movement; listen to it looped";
            break;
        case SeamVerdict::kClicks:
            // The jump and the movement are printed as whole sample values.
            words += Format("the waveform jumps by %.0f across the join, where the music around it moves by "
                            "%.0f: a listener hears a click",
                            score.jump, score.movement);
            break;
    }
    return words;
}

PageSection HeardJoinsSection(const std::string& played, const std::vector<HeardJoin>& joins, const Pcm16& heard,
                              const IdealSamples& ideal, bool seamless) {
    // The heading names what was played; the other three members start empty.
    PageSection section{"The joins heard: " + played, {}, {}, {}};
    section.lines.push_back(seamless ? "What the module played is the ideal stream (the intro once, then the "
                                       "loop), sample for sample."
                                     : "What the module played is not the ideal stream: compare the two "
                                       "at each join.");
    // With no join, this line explains why the section has no excerpts.
    if (joins.empty()) section.lines.push_back("The render heard no join: it ended before the loop began.");
    for (const HeardJoin& join : joins) {
        // The title gives the join's kind and its place in the render, in seconds and in frames.
        const std::string title = Format("%s at %.3f s (heard frame %llu)", JoinKindName(join.kind),
                                         heard.Seconds(join.frame), Frames(join.frame));
        // The excerpt is cut from both the heard stream and the ideal one at the same frame, so
        // the two can be compared.
        section.joins.push_back(WithScore(HeardJoinExcerpt(heard, ideal, join.frame), title, join.score));
    }
    return section;
}

std::vector<PageSection> FoundLoopsSections(const LoopSearch& search, const Pcm16& track) {
    std::vector<PageSection> sections;
    // One section per candidate, in the search's order, numbered from 1.
    for (size_t i = 0; i < search.candidates.size(); ++i) {
        const LoopCandidate& c = search.candidates[i];
        PageSection section;
        section.heading = Format("Loop %zu: start %.3f s, length %.3f s", i + 1, c.startSeconds, c.lengthSeconds);
        // Coverage is a fraction, so it is shown as a percentage; %% prints the sign.
        section.lines.push_back(Format("start at frame %llu, %s; rank %.3f, similarity %.3f, covers %.0f%% of "
                                       "the track",
                                       Frames(c.start), LengthText(track, c.length).c_str(), c.rank, c.similarity,
                                       c.coverage * 100));
        // introJoin is absent when the loop begins at the track's start.
        section.lines.push_back(c.introJoin ? "intro -> loop: " + JoinWords(*c.introJoin)
                                            : std::string("intro -> loop: none, the loop starts the track"));
        section.tagLines = TagLines(c.start, c.length);
        // The loop's join is placed at its end and goes back to its start. For example, start
        // 2.000 s with length 30.000 s gives "loop -> loop at 32.000 s, back to 2.000 s".
        section.joins.push_back(WithScore(LoopJoinExcerpt(track, c.start, c.length),
                                          Format("loop -> loop at %.3f s, back to %.3f s",
                                                 c.startSeconds + c.lengthSeconds, c.startSeconds),
                                          c.loopJoin));
        sections.push_back(std::move(section));
    }
    // With no candidate, the page still gets one section that says so.
    if (sections.empty()) sections.push_back({"No loop found", {"Nowhere does the music repeat itself."}, {}, {}});
    return sections;
}

PageSection SuggestionSection(const LoopSuggestion& s, const Pcm16& sound) {
    PageSection section;
    section.heading = "The loop's length: as tagged and as suggested";
    section.lines.push_back(Format("as tagged: %s; suggested: %s (searched from %llu to %llu frames)",
                                   LengthText(sound, s.currentLength).c_str(),
                                   LengthText(sound, s.suggestedLength).c_str(), Frames(s.shortestTried),
                                   Frames(s.longestTried)));
    // When the search kept the tagged length, the advice is added, but both excerpts are still
    // shown below.
    if (s.suggestedLength == s.currentLength) section.lines.push_back("The tagged length joins best: keep it.");
    // The tags to copy carry the suggested length with the tagged start.
    section.tagLines = TagLines(s.loopStart, s.suggestedLength);
    section.sideBySide = true;
    // Both excerpts are cut at the same loop start, one for each length.
    auto [tagged, suggested] = TwoLengthsExcerpts(sound, s.loopStart, s.currentLength, s.suggestedLength);
    section.joins.push_back(WithScore(std::move(tagged),
                                      "as tagged: loop -> loop with length " + LengthText(sound, s.currentLength),
                                      s.currentJoin));
    section.joins.push_back(WithScore(std::move(suggested),
                                      "suggested: loop -> loop with length " +
                                          LengthText(sound, s.suggestedLength),
                                      s.suggestedJoin));
    // Both drawn on one channel, so that the two sit side by side as alike
    // as they sound: the one where the tagged join was scored.
    section.joins.back().channel = section.joins.front().channel;
    return section;
}

}  // namespace play
