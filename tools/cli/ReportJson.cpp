/*
 * Builds the JSON forms of tornello-play's reports: a join score, a tag explanation, the source
 * formats, the seam check, the heard joins and a loop suggestion. Each function reads one report
 * struct and returns a Json object or array. JoinScoreJson is reused inside HeardJoinsJson and
 * LoopSuggestionJson, so every join appears in the same shape. Values that may be absent come out
 * as a default-constructed Json rather than being dropped.
 */
#include "tools/cli/ReportJson.h"

#include "tools/cli/TagExplanationText.h"

namespace play {
namespace {

// Byte counts use two bytes a sample: 44100 frames of stereo give 176400 bytes. The seconds are
// 0.0 when the rate is zero, instead of a division by zero.
Json Stretch(const OggTagFacts& f, uint64_t first, uint64_t frames) {
    return Json::MakeObject()
        .Set("firstFrame", first)
        .Set("frames", frames)
        .Set("seconds", f.rate ? double(frames) / f.rate : 0.0)
        .Set("bytes", frames * f.channels * 2);
}

Json FormatJson(const PcmFormat& format) {
    return Json::MakeObject()
        .Set("rate", format.rate)
        .Set("channels", format.channels)
        .Set("bits", format.bits)
        .Set("float", format.floating);
}

}  // namespace

// The channel is shown counting from 1. againstMusic becomes a default Json when the score has
// none.
Json JoinScoreJson(const JoinScore& s) {
    return Json::MakeObject()
        .Set("verdict", VerdictName(s.verdict))
        .Set("score", s.score)
        .Set("channel", s.channel + 1)
        .Set("jump", s.jump)
        .Set("movement", s.movement)
        .Set("broadbandDb", s.broadband.medianDb)
        .Set("bandsRaised", s.broadband.bandsRaised)
        .Set("bands", s.broadband.bands)
        .Set("startsSound", s.onset.startsSound)
        .Set("onsetDb", s.onset.afterDb - s.onset.beforeDb)
        .Set("broadbandIsAttack", s.broadbandIsAttack)
        .Set("stepVerdict", VerdictName(s.stepVerdict))
        .Set("againstMusic", s.againstMusic ? Json::MakeObject()
                                                  .Set("addedStep", s.againstMusic->addedStep)
                                                  .Set("noiseStep", s.againstMusic->noiseStep)
                                                  .Set("ownFrames", s.againstMusic->ownFrames)
                                                  .Set("withinNoise", s.againstMusic->withinNoise)
                                            : Json());
}

Json TagExplanationJson(const TagExplanation& explanation, const std::string& path) {
    const OggTagFacts& f = explanation.facts;
    Json comments = Json::MakeArray();
    for (const CommentReading& c : explanation.comments) {
        Json comment = Json::MakeObject().Set("text", c.text).Set("role", CommentRoleText(c.role));
        // Only comments that play a loop role carry a "value"; other comments give only their text
        // and role.
        if (c.role != CommentRole::kOther) comment.Set("value", c.value);
        comments.Push(std::move(comment));
    }
    Json warnings = Json::MakeArray();
    for (const TagNote& note : explanation.warnings) {
        warnings.Push(Json::MakeObject().Set("kind", TagWarningName(note.warning)).Set("text", note.text));
    }
    Json links = Json::MakeArray();
    for (const tornello::OggLinkReport& link : f.links) {
        links.Push(Json::MakeObject()
                       .Set("offset", link.bytes.offset)
                       .Set("bytes", link.bytes.size)
                       .Set("fate", LinkFateName(link.fate))
                       .Set("serial", static_cast<int64_t>(link.serial))
                       .Set("rate", link.rate)
                       .Set("channels", link.channels)
                       .Set("frames", link.channels ? link.samples / link.channels : 0));
    }
    Json json = Json::MakeObject()
                    .Set("file", path)
                    .Set("rate", f.rate)
                    .Set("channels", f.channels)
                    .Set("frames", f.frames)
                    .Set("comments", std::move(comments))
                    .Set("loopStart", f.loopStart)
                    .Set("loopLength", f.loopLength)
                    .Set("givesLoop", explanation.givesLoop)
                    .Set("loopCutShort", explanation.loopCutShort);
    // "intro" and "loop" appear only when the tags give a loop, so a reader should check
    // "givesLoop" first.
    if (explanation.givesLoop) {
        json.Set("intro", Stretch(f, 0, f.introFrames));
        json.Set("loop", Stretch(f, f.introFrames, f.loopFrames));
    }
    return json.Set("links", std::move(links)).Set("warnings", std::move(warnings));
}

Json SourceFormatsJson(const SourceFormats& formats) {
    Json sources = Json::MakeArray();
    for (const SourceFormats::Source& source : formats.sources) {
        Json entry = Json::MakeObject()
                         .Set("role", source.role.empty() ? "tagged" : source.role)
                         .Set("type", SoundTypeName(source.type));
        // When the input format is unknown, "input" is a default Json and "change" reads
        // "unknown".
        entry.Set("input", source.input ? FormatJson(*source.input) : Json());
        entry.Set("inBank", FormatJson(source.inBank));
        entry.Set("change", source.input ? DescribeChange(*source.input, source.inBank) : "unknown");
        sources.Push(std::move(entry));
    }
    return Json::MakeObject().Set("sources", std::move(sources)).Set("heard", FormatJson(formats.heard));
}

Json SeamReportJson(const SeamReport& report) {
    Json json = Json::MakeObject()
                    .Set("seamless", report.seamless)
                    .Set("heardBytes", report.heardBytes)
                    .Set("comparedBytes", report.compared)
                    .Set("differingBytes", report.differing)
                    .Set("reachedLoop", report.reachedLoop)
                    .Set("loopPasses", report.passes);
    // "firstDifference" holds a value only when some bytes differ.
    json.Set("firstDifference", report.differing > 0 ? Json(report.firstDifference) : Json());
    return json;
}

Json HeardJoinsJson(const std::vector<HeardJoin>& joins, const Pcm16& heard) {
    Json array = Json::MakeArray();
    for (const HeardJoin& join : joins) {
        Json entry = Json::MakeObject()
                         .Set("kind", JoinKindName(join.kind))
                         .Set("seconds", heard.Seconds(join.frame))
                         .Set("frame", join.frame)
                         .Set("byte", join.frame * heard.channels * 2)
                         .Set("times", join.times);
        // Only loop-to-loop joins repeat at a fixed interval, so only they get "everyFrames".
        if (join.kind == JoinKind::kLoopToLoop) entry.Set("everyFrames", join.every);
        entry.Set("score", JoinScoreJson(join.score));
        array.Push(std::move(entry));
    }
    return array;
}

Json LoopSuggestionJson(const LoopSuggestion& s, uint32_t rate, double searchMs) {
    return Json::MakeObject()
        .Set("searchMs", searchMs)
        .Set("loopStart", s.loopStart)
        .Set("currentLength", s.currentLength)
        .Set("suggestedLength", s.suggestedLength)
        .Set("changeMs", (double(s.suggestedLength) - double(s.currentLength)) * 1000.0 / rate)
        .Set("tags", "LOOPSTART=" + std::to_string(s.loopStart) +
                         " LOOPLENGTH=" + std::to_string(s.suggestedLength))
        .Set("currentMismatch", s.currentMismatch)
        .Set("suggestedMismatch", s.suggestedMismatch)
        .Set("currentJoin", JoinScoreJson(s.currentJoin))
        .Set("suggestedJoin", JoinScoreJson(s.suggestedJoin));
}

}  // namespace play
