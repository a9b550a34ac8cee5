// Writes an audition page as one self-contained HTML file: its sound
// embedded as WAV, its drawing and playing done by a script inside it, and
// nothing fetched from anywhere (the page forbids itself to).
#pragma once

#include <string>

#include "tools/page/AuditionPage.h"

namespace play {

std::string AuditionPageHtml(const AuditionPage& page);

// Throws Failure when the file cannot be written.
void WriteAuditionPage(const std::string& path, const AuditionPage& page);

}  // namespace play
