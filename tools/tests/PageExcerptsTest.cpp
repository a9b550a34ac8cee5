// The seconds around a join that the audition page plays and draws: taken
// from the right frames, with the join where the page marks it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/page/Base64.h"
#include "tools/page/JoinExcerpts.h"
#include "tools/page/WavBytes.h"

namespace play {
namespace {

// A mono track whose every sample says its own frame (modulo 32768), at a
// rate of 10 frames a second, so that an excerpt's side is 10 frames.
Pcm16 Ramp(uint64_t frames) {
    Pcm16 track{1, 10, {}};
    for (uint64_t i = 0; i < frames; ++i) track.samples.push_back(static_cast<int16_t>(i % 32768));
    return track;
}

std::vector<int16_t> Frames(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int16_t> out;
    for (auto [from, to] : runs) {
        for (int i = from; i < to; ++i) out.push_back(static_cast<int16_t>(i));
    }
    return out;
}

TEST(PageExcerpts, LoopJoinPlaysTheLoopsEndThenItsStartAgainstTheMusic) {
    struct Case {
        const char* what;
        uint64_t trackFrames, start, length;
        std::vector<int16_t> played, music;
        double playedJoin, musicJoin;
    };
    const Case cases[] = {
        {"the track runs on past the loop", 100, 30, 40, Frames({{60, 70}, {30, 40}}), Frames({{60, 80}}), 1.0, 1.0},
        {"the loop ends with the track", 70, 30, 40, Frames({{60, 70}, {30, 40}}), Frames({{20, 40}}), 1.0, 1.0},
        {"a loop shorter than a side goes round again", 50, 5, 4,
         Frames({{5, 9}, {5, 9}, {5, 9}, {5, 7}}), Frames({{5, 19}}), 0.4, 0.4},
        {"a loop from the first frame, ending with the track", 20, 0, 20, Frames({{10, 20}, {0, 10}}),
         Frames({{0, 10}}), 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageJoin join = LoopJoinExcerpt(Ramp(c.trackFrames), c.start, c.length);
        EXPECT_EQ(join.heard.sound.samples, c.played);
        EXPECT_EQ(join.ideal.sound.samples, c.music);
        EXPECT_DOUBLE_EQ(join.heard.joinSeconds, c.playedJoin);
        EXPECT_DOUBLE_EQ(join.ideal.joinSeconds, c.musicJoin);
    }
    EXPECT_ANY_THROW(LoopJoinExcerpt(Ramp(20), 5, 16));
    EXPECT_ANY_THROW(LoopJoinExcerpt(Ramp(20), 5, 0));
}

TEST(PageExcerpts, TwoLengthsShareTheMusicRunningOnPastBothEnds) {
    const auto [a, b] = TwoLengthsExcerpts(Ramp(100), 30, 40, 43);
    EXPECT_EQ(a.heard.sound.samples, Frames({{60, 70}, {30, 40}}));
    EXPECT_EQ(b.heard.sound.samples, Frames({{63, 73}, {30, 40}}));
    EXPECT_EQ(a.ideal.sound.samples, Frames({{60, 83}}));
    EXPECT_EQ(b.ideal.sound.samples, a.ideal.sound.samples);
    EXPECT_DOUBLE_EQ(a.ideal.joinSeconds, 1.0);
    EXPECT_DOUBLE_EQ(b.ideal.joinSeconds, 1.3);
    // A length that ends with the track: each its own music, into the start.
    const auto [c, d] = TwoLengthsExcerpts(Ramp(70), 30, 37, 40);
    EXPECT_EQ(c.ideal.sound.samples, Frames({{57, 70}}));
    EXPECT_EQ(d.ideal.sound.samples, Frames({{20, 40}}));
}

TEST(PageExcerpts, HeardJoinTakesTheSameFramesOfBothStreams) {
    // Ideal: an intro of frames 0..4 of the ramp, then a loop of 4..8 again
    // and again; heard: the same, but for one wrong sample after the join.
    const Pcm16 ramp = Ramp(8);
    std::vector<uint8_t> intro, loop;
    for (uint64_t i = 0; i < 8; ++i) {
        auto& part = i < 4 ? intro : loop;
        part.push_back(static_cast<uint8_t>(ramp.samples[i]));
        part.push_back(0);
    }
    const IdealSamples ideal(intro, loop, 1);
    Pcm16 heard{1, 10, Frames({{0, 8}, {4, 8}, {4, 8}})};
    heard.samples[9] = 99;
    const PageJoin join = HeardJoinExcerpt(heard, ideal, 8);  // the second loop's start
    EXPECT_EQ(join.ideal.sound.samples, Frames({{0, 8}, {4, 8}, {4, 8}}));
    EXPECT_EQ(join.heard.sound.samples, heard.samples);
    EXPECT_DOUBLE_EQ(join.heard.joinSeconds, 0.8);  // the excerpt starts at the stream's start
    EXPECT_DOUBLE_EQ(join.ideal.joinSeconds, 0.8);
}

TEST(PageExcerpts, WavBytesCarryTheFormatAndEverySample) {
    const Pcm16 sound{2, 22050, {1, -1, 0x1234, -32768}};
    const std::vector<uint8_t> wav = WavBytes(sound);
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[22], 2);                                  // channels
    EXPECT_EQ(wav[24] | wav[25] << 8, 22050);               // rate
    EXPECT_EQ(wav[32], 4);                                  // frame size
    EXPECT_EQ(wav[40], 8);                                  // data size
    const std::vector<uint8_t> data(wav.begin() + 44, wav.end());
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 0xff, 0xff, 0x34, 0x12, 0x00, 0x80}));
}

TEST(PageExcerpts, Base64AsRfc4648SaysForEveryRemainder) {
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\0", 3), "//4A"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}), text) << text;
    }
}

}  // namespace
}  // namespace play
