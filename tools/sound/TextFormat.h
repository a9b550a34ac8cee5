// printf-style formatting into a std::string, for the report lines of the
// tools. A line is cut at 511 characters, far beyond any that they print.
#pragma once

#include <cstdio>
#include <string>

namespace play {

std::string Format(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

}  // namespace play
