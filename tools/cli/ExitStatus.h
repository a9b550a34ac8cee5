// tornello-play's exit statuses (the README and --help say the same).
#pragma once

namespace play {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;      // a failure, or a command line refused
inline constexpr int kStatusHeardDiffers = 2;  // not what the file holds: bytes, a loop cut short, damage
inline constexpr int kStatusNoLoop = 3;      // the tags give no loop, or none was found
// The module plays it exactly, but a join of the music itself clicks (or,
// for --find-loop, the best loop found does).
inline constexpr int kStatusJoinClicks = 4;

}  // namespace play
