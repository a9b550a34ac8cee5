// Whether an Ogg image is one whole logical stream, found by walking its
// pages with libogg, without decoding: what lets the tool trust the length
// that the stream announces instead of decoding it all to learn it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace play {

// True when every byte of the image lies in a page whose checksum holds,
// all pages belong to one stream, numbered from 0 without a gap, the first
// begins the stream and the last ends it (and no other page does either).
// A damaged, cut or chained image, or bytes between or after pages, give
// false.
bool IsOneWholeOggStream(const uint8_t* data, size_t size);

}  // namespace play
