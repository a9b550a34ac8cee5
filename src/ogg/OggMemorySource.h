// An Ogg image held in memory, read by libvorbisfile through four
// callbacks. The record and the bytes belong to the caller; the decoder only
// borrows them for the time it is open.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vorbis/vorbisfile.h>

namespace tornello {

struct OggMemorySource {
    const uint8_t* data = nullptr;  // first byte of the image, read only
    uint32_t size = 0;              // length of the image in bytes
    uint32_t position = 0;          // byte offset of the next read
};

// Copies min(requested, bytes left) bytes to `destination` and advances the
// position by that many. requested = elementSize * elementCount, held in 32
// bits: a product that does not fit is taken as the largest 32-bit count
// rather than wrapped, so that a huge request never reads as the end of the
// image. Returns the number of bytes copied; 0 is the end of the image.
size_t OggMemoryRead(void* destination, size_t elementSize, size_t elementCount, void* source);

// Moves the position to the low 32 bits of `offset` taken from the start
// (origin 0), the current position (1) or the end (2), modulo 2^32; any
// other origin leaves it unchanged. The position is not checked against the
// size (a read past the end copies nothing), and the result is always 0, so
// the decoder treats the image as seekable.
int OggMemorySeek(void* source, ogg_int64_t offset, int origin);

// Does nothing: the record and the image belong to the caller.
int OggMemoryClose(void* source);

// The current position.
long OggMemoryTell(void* source);

// The four callbacks in the decoder's order: read, seek, close, tell.
ov_callbacks OggMemoryCallbacks();

}  // namespace tornello
