// The stream that a listener should hear from an intro and a loop: the
// intro once, then the loop again and again without a gap. Tests and the
// play tool compare the player's heard stream with it byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace simhost {

// Byte `t` of the ideal stream; none past the intro when the loop is empty.
std::optional<uint8_t> IdealByte(std::span<const uint8_t> intro, std::span<const uint8_t> loop,
                                 uint64_t t);

struct SeamComparison {
    uint64_t compared = 0;        // heard bytes compared: all of them
    uint64_t differing = 0;       // of which differ from the ideal stream
    uint64_t firstDifference = 0; // offset of the first that differs, when any does
    uint8_t heardByte = 0;        // the heard and ideal values there
    std::optional<uint8_t> idealByte;
    bool Seamless() const { return differing == 0; }
};

// Compares every heard byte with the ideal stream of the same offset.
SeamComparison CompareWithIdeal(std::span<const uint8_t> heard, std::span<const uint8_t> intro,
                                std::span<const uint8_t> loop);

// Where byte `t` of the ideal stream comes from, for reports: "intro byte
// 1200", "loop pass 3, byte 88" (passes counted from 1), or "past the
// intro, where the empty loop has nothing".
std::string DescribeIdealByte(uint64_t t, uint64_t introSize, uint64_t loopSize);

}  // namespace simhost
