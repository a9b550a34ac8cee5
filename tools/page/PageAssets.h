// The style sheet and the script inlined in every audition page.
#pragma once

namespace play {

const char* PageStyle();
// Plays and loops the clips, draws the waveforms, copies the tag lines.
const char* PageScript();

}  // namespace play
