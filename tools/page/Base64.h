// Base64 (RFC 4648, with padding), for sound embedded in a page.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace play {

std::string Base64(std::span<const uint8_t> bytes);

}  // namespace play
