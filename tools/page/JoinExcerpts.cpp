/*
 * Cuts the clips an audition page plays around a join. Each clip is a frame range clipped to its
 * sound's end, and each records where the join lies in seconds from its start. HeardJoinExcerpt
 * pairs heard frames with the ideal stream's same frames. LoopJoinExcerpt splices a loop's end
 * onto its start and sets it against the track's own continuation. TwoLengthsExcerpts builds two
 * of those and may give both one shared ideal clip.
 */
#include "tools/page/JoinExcerpts.h"

#include <algorithm>
#include <cmath>

#include "tools/sound/Failure.h"

namespace play {
namespace {

uint64_t SideFrames(uint32_t rate) { return static_cast<uint64_t>(std::llround(kExcerptSideSeconds * rate)); }

Pcm16 EmptyLike(const Pcm16& sound) { return Pcm16{sound.channels, sound.rate, {}}; }

void Append(Pcm16& to, const Pcm16& from, uint64_t first, uint64_t end) {
    end = std::min(end, from.Frames());
    // Clipping the end first makes any range past the sound, or reversed, append nothing; samples
    // are interleaved, so frame f begins at sample f * channels.
    if (first >= end) return;
    to.samples.insert(to.samples.end(), from.samples.begin() + static_cast<ptrdiff_t>(first * from.channels),
                      from.samples.begin() + static_cast<ptrdiff_t>(end * from.channels));
}

}  // namespace

Pcm16 FramesOf(const Pcm16& sound, uint64_t from, uint64_t to) {
    Pcm16 part = EmptyLike(sound);
    Append(part, sound, from, to);
    return part;
}

PageJoin HeardJoinExcerpt(const Pcm16& heard, const IdealSamples& ideal, uint64_t joinFrame) {
    const uint64_t side = SideFrames(heard.rate);
    // Clamped at 0: a join at frame 22050 of a 44100 Hz sound gets a left side of half a second.
    const uint64_t first = joinFrame > side ? joinFrame - side : 0;
    const uint64_t end = std::min(joinFrame + side, heard.Frames());
    PageJoin join;
    join.heard = {"heard", FramesOf(heard, first, end), heard.Seconds(joinFrame - first)};
    Pcm16 should = EmptyLike(heard);
    should.samples.reserve(static_cast<size_t>((end - first) * heard.channels));
    for (uint64_t frame = first; frame < end; ++frame) {
        // Frames the ideal stream lacks become 0, silence.
        for (uint16_t c = 0; c < heard.channels; ++c) should.samples.push_back(ideal.At(frame, c).value_or(0));
    }
    join.ideal = {"ideal", std::move(should), join.heard.joinSeconds};
    return join;
}

PageJoin LoopJoinExcerpt(const Pcm16& track, uint64_t start, uint64_t length) {
    const uint64_t end = start + length;
    if (length == 0 || end > track.Frames()) throw Failure("a loop's join lies outside the track");
    const uint64_t side = SideFrames(track.rate);
    PageJoin join;
    // What the module plays: up to the loop's end, then from its start on,
    // around again where the loop is shorter than the excerpt's side.
    const uint64_t lead = std::min(side, length);
    // E.g. side 44100 and length 30000: lead is 30000, so the clip opens at the loop's start, and
    // the loop's start then follows twice, for 30000 and then 14100 frames.
    Pcm16 played = FramesOf(track, end - lead, end);
    for (uint64_t taken = 0; taken < side;) {
        const uint64_t part = std::min(side - taken, length);
        Append(played, track, start, start + part);
        taken += part;
    }
    join.heard = {"as the loop plays", std::move(played), track.Seconds(lead)};
    if (end < track.Frames()) {
        join.ideal = {"the music running on", FramesOf(track, end - lead, end + side), track.Seconds(lead)};
    } else {
        // The loop ends at the track's end, so the ideal shows the music leading into the loop's
        // start instead.
        const uint64_t first = start > side ? start - side : 0;
        join.ideal = {"the music into the loop's start", FramesOf(track, first, start + side),
                      track.Seconds(start - first)};
    }
    return join;
}

std::pair<PageJoin, PageJoin> TwoLengthsExcerpts(const Pcm16& track, uint64_t start, uint64_t a, uint64_t b) {
    std::pair<PageJoin, PageJoin> joins{LoopJoinExcerpt(track, start, a), LoopJoinExcerpt(track, start, b)};
    const uint64_t endA = start + a, endB = start + b;
    if (a == b || std::max(endA, endB) >= track.Frames()) return joins;
    const uint64_t side = SideFrames(track.rate);
    // Starts early enough for the shortest lead before the earlier end: side 44100, start 0, a
    // 100000 and b 100500 give first 55900, with the joins 44100 and 44600 frames in.
    const uint64_t first = std::min(endA, endB) - std::min({side, a, b});
    const Pcm16 music = FramesOf(track, first, std::max(endA, endB) + side);
    joins.first.ideal.sound = music;
    joins.first.ideal.joinSeconds = track.Seconds(endA - first);
    joins.second.ideal.sound = music;
    joins.second.ideal.joinSeconds = track.Seconds(endB - first);
    return joins;
}

}  // namespace play
