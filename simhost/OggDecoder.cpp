/*
 * Connects libvorbisfile to a MemoryStream through read, seek and tell callbacks. The close
 * callback is null, so the library never ends the stream. The overrides open the source and set
 * streamFormat to 16-bit PCM, report the total frame count, rewind by seeking to sample 0 and read
 * interleaved bytes.
 */
#include "simhost/OggDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace simhost {
namespace {

MemoryStream& Stream(void* user) { return *static_cast<MemoryStream*>(user); }

size_t ReadFrom(void* buffer, size_t size, size_t count, void* user) {
    if (size == 0) return 0;
    const size_t wanted = std::min<size_t>(size * count, UINT32_MAX);
    // Follows fread: the byte count is capped at UINT32_MAX, and the result is returned in items
    // of `size`.
    return Stream(user).Read(buffer, static_cast<uint32_t>(wanted)) / size;
}

int SeekTo(void* user, ogg_int64_t offset, int whence) {
    // SeekStream gives a negative value on failure; the library expects 0 or -1.
    return SeekStream(Stream(user), offset, whence) < 0 ? -1 : 0;
}

long Tell(void* user) { return static_cast<long>(Stream(user).position); }

}  // namespace

bool OggDecoder::OpenSource(MemoryStream& stream) {
    stream.position = 0;
    const ov_callbacks callbacks{ReadFrom, SeekTo, nullptr, Tell};
    // open_ stays false on failure, so CloseSource does not call ov_clear on a file that was never
    // opened.
    if (ov_open_callbacks(&stream, &file_, nullptr, 0, callbacks) != 0) return false;
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (info == nullptr || info->channels <= 0 || info->rate <= 0) {
        // open_ is already true here, so this clears the opened file.
        CloseSource();
        return false;
    }
    const uint16_t channels = static_cast<uint16_t>(info->channels);
    const uint32_t rate = static_cast<uint32_t>(info->rate);
    streamFormat = {1, channels, rate, rate * channels * 2u,
                    static_cast<uint16_t>(channels * 2), 16, 0};
    return true;
}

bool OggDecoder::CountSourceFrames(uint64_t& frames) {
    // -1 sums all links of a chained stream; the result is negative when the total is unknown.
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    if (total < 0) return false;
    frames = static_cast<uint64_t>(total);
    return true;
}

void OggDecoder::CloseSource() {
    if (open_) ov_clear(&file_);
    open_ = false;
}

bool OggDecoder::RewindSource() { return open_ && ov_pcm_seek(&file_, 0) == 0; }

uint32_t OggDecoder::ReadSourceBytes(uint8_t* buffer, uint32_t size) {
    if (!open_) return 0;
    int section = 0;
    // ov_read takes an int length, so larger requests are capped.
    const int wanted = static_cast<int>(std::min<uint32_t>(size, INT_MAX));
    // Little-endian (0), 2-byte (2), signed (1) samples, matching streamFormat. An error or a hole
    // gives a negative value, which is reported as 0 like the end.
    const long got = ov_read(&file_, reinterpret_cast<char*>(buffer), wanted, 0, 2, 1, &section);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

}  // namespace simhost
