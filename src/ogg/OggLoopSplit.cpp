#include "ogg/OggLoopSplit.h"

#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "ogg/OggLoopTags.h"
#include "ogg/OggMemorySource.h"

namespace tornello {
namespace {

// The whole stream as decoded, with what the split needs of its headers.
struct DecodedOgg {
    LoopTags tags;
    uint32_t channels = 0;
    uint32_t rate = 0;
    std::vector<uint8_t> pcm;  // signed 16-bit little-endian samples, interleaved
};

// Releases an opened decoder state when it goes out of scope, also when an
// allocation throws while the stream is decoded.
class OpenedOgg {
public:
    explicit OpenedOgg(OggVorbis_File& file) : file_(file) {}
    ~OpenedOgg() { ov_clear(&file_); }
    OpenedOgg(const OpenedOgg&) = delete;
    OpenedOgg& operator=(const OpenedOgg&) = delete;

private:
    OggVorbis_File& file_;
};

// Opens the image, reads its loop tags and format, and decodes every
// logical stream, all under the format of the first one read, until the
// end or the first decoding error. False when the image cannot be opened.
bool DecodeOgg(OggMemorySource& source, DecodedOgg& out) {
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, OggMemoryCallbacks()) < 0) return false;
    const OpenedOgg opened(file);

    out.tags = ReadLoopTags(ov_comment(&file, -1));
    if (const vorbis_info* info = ov_info(&file, -1)) {
        out.channels = static_cast<uint32_t>(info->channels);
        out.rate = static_cast<uint32_t>(info->rate);
    }

    char buffer[4096];
    int link = 0;
    for (;;) {
        const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link);
        if (n <= 0) break;
        const size_t bytes = static_cast<size_t>(n) & ~size_t{1};
        out.pcm.insert(out.pcm.end(), buffer, buffer + bytes);
    }
    return true;
}

// Samples [first, last) of the PCM as a WAV image.
WavImage ImageOf(const DecodedOgg& decoded, uint32_t first, size_t last) {
    const std::span<const uint8_t> pcm(decoded.pcm);
    return BuildWavImage(pcm.subspan(size_t{2} * first, 2 * (last - first)), decoded.channels,
                         decoded.rate);
}

// Cuts the PCM at the loop tags. Sample indices are unsigned 32-bit: each
// tag contributes its low 32 bits, and the products with the channel count
// wrap, so a negative or huge start lands past the end. A wrapped index is
// brought down to a whole frame, so that neither image begins or ends
// inside a frame.
LoopSplitImages Split(const DecodedOgg& decoded) {
    const size_t total = decoded.pcm.size() / 2;
    const uint32_t channels = decoded.channels;
    const uint32_t start = static_cast<uint32_t>(decoded.tags.start);
    const uint32_t length = static_cast<uint32_t>(decoded.tags.length);
    uint32_t loopStart = start * channels;
    uint32_t loopEnd = (start + length) * channels;
    if (channels != 0) {
        loopStart -= loopStart % channels;
        loopEnd -= loopEnd % channels;
    }

    if (loopStart == 0 || loopStart >= total) return {ImageOf(decoded, 0, total), WavImage{}};
    const size_t last = loopStart < loopEnd && loopEnd <= total ? loopEnd : total;
    return {ImageOf(decoded, 0, loopStart), ImageOf(decoded, loopStart, last)};
}

}  // namespace

LoopSplitImages SplitOggByLoopTags(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0) return {};
    OggMemorySource source{data, size, 0};
    try {
        DecodedOgg decoded;
        if (!DecodeOgg(source, decoded)) return {};
        return Split(decoded);
    } catch (const std::bad_alloc&) {
        // Out of memory while the PCM or an image grew: the decoder state is
        // already released, and no part of the result is handed on.
        return {};
    } catch (const std::length_error&) {
        return {};
    }
}

}  // namespace tornello
