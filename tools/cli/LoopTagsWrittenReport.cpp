/*
 * Turns a LoopTagsWritten record into the report of a --write-tags run, once as lines of text and
 * once as a JSON object. Both forms give the copy's path, the two loop tag values, how many other
 * comments were kept, how many loop tags were replaced and which empty comments were left out.
 */
#include "tools/cli/LoopTagsWrittenReport.h"

#include "tools/sound/TextFormat.h"

namespace play {

// The casts make the arguments match %llu whatever width the loop fields have.
std::string LoopTagsWrittenText(const LoopTagsWritten& w) {
    std::string text = Format("wrote %s: LOOPSTART=%llu LOOPLENGTH=%llu; ", w.path.c_str(),
                              static_cast<unsigned long long>(w.loopStart),
                              static_cast<unsigned long long>(w.loopLength));
    // Only exactly one comment takes the singular; zero takes the plural, as in "the 0 other
    // comments kept".
    text += w.commentsKept == 1 ? "the 1 other comment kept"
                                : Format("the %zu other comments kept", w.commentsKept);
    if (w.tagsReplaced > 0) {
        text += Format(", %zu loop tag%s replaced", w.tagsReplaced, w.tagsReplaced == 1 ? "" : "s");
    }
    text += ", the audio as it was\n";
    for (const std::string& empty : w.emptyLeftOut) {
        text += "  left out: \"" + empty + "\", a comment with no value, which TagLib does not write\n";
    }
    return text + "playing " + w.path + ":\n";
}

// The "tags" field repeats both values in the form the text prints, and the two counts are widened
// to uint64_t for Json::Set.
Json LoopTagsWrittenJson(const LoopTagsWritten& w) {
    Json empty = Json::MakeArray();
    for (const std::string& comment : w.emptyLeftOut) empty.Push(comment);
    return Json::MakeObject()
        .Set("file", w.path)
        .Set("loopStart", w.loopStart)
        .Set("loopLength", w.loopLength)
        .Set("tags", "LOOPSTART=" + std::to_string(w.loopStart) +
                         " LOOPLENGTH=" + std::to_string(w.loopLength))
        .Set("commentsKept", static_cast<uint64_t>(w.commentsKept))
        .Set("tagsReplaced", static_cast<uint64_t>(w.tagsReplaced))
        .Set("emptyLeftOut", std::move(empty));
}

}  // namespace play
