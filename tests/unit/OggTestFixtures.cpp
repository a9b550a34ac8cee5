/*
 * Builds Vorbis test images in memory and decodes them back through libvorbisfile, reading from a
 * byte vector through callbacks. EncodeTaggedOgg runs the libvorbis analysis pipeline and appends
 * each Ogg page it produces. Decode backs both public decoders; whether it gets seek and tell
 * callbacks decides how libvorbisfile walks the image. PagesOf and WithLastGranule work on raw
 * page headers, so a test can damage or alter single pages.
 */
#include "tests/unit/OggTestFixtures.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fixtures {
namespace {

// A serialized page is its header bytes followed directly by its body bytes.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A reader over a copy of the image, independent of the module's own.
struct Reader {
    // Only a reference is held, so the vector must outlive every decode that reads through this
    // reader.
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
};

// Copies at most the bytes left; a position past the end, left there by a seek, gives 0. The
// result counts whole elements: 5 bytes copied with size 2 report 2.
size_t ReaderRead(void* destination, size_t size, size_t count, void* user) {
    Reader& reader = *static_cast<Reader*>(user);
    const size_t left = reader.position < reader.bytes.size() ? reader.bytes.size() - reader.position : 0;
    const size_t n = std::min(size * count, left);
    if (n != 0) std::memcpy(destination, reader.bytes.data() + reader.position, n);
    reader.position += n;
    return size == 0 ? 0 : n / size;
}

// Any whence other than SEEK_SET or SEEK_CUR counts from the end. A target below 0 fails with -1;
// a target past the end is kept, and later reads return nothing.
int ReaderSeek(void* user, ogg_int64_t offset, int whence) {
    Reader& reader = *static_cast<Reader*>(user);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.position)
                                                  : static_cast<ogg_int64_t>(reader.bytes.size());
    if (base + offset < 0) return -1;
    reader.position = static_cast<size_t>(base + offset);
    return 0;
}

long ReaderTell(void* user) { return static_cast<long>(static_cast<Reader*>(user)->position); }

}  // namespace

std::vector<uint8_t> EncodeTaggedOgg(uint16_t channels, uint32_t rate,
                                     const std::vector<float>& frames,
                                     const std::vector<std::string>& comments, int serial,
                                     long pageFill) {
    vorbis_info info;
    vorbis_info_init(&info);
    // VBR quality 0.4; a failed setup releases the info before throwing.
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), 0.4f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis_encode_init_vbr");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& text : comments) vorbis_comment_add(&comment, text.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::vector<uint8_t> out;
    ogg_page page;
    ogg_packet header, commentHeader, codeHeader;
    // The three header packets are flushed onto pages of their own before any audio is analysed.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // A trailing partial frame is dropped. With no frames, the first pass writes 0 at once, so the
    // image holds headers and an end-of-stream page but no samples.
    const size_t total = frames.size() / channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = std::min<size_t>(512, total - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f) {
                // Deinterleaves into per-channel buffers: with 2 channels and done 512, sample c 1
                // at f 0 is taken from frames[1025].
                for (size_t c = 0; c < channels; ++c) buffer[c][f] = frames[(done + f) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // The loop ends only once a page flagged end of stream has been written, which
                // follows the zero-length write that closes the analysis.
                while (ogg_stream_pageout_fill(&stream, &page, static_cast<int>(pageFill)) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {

DecodedPcm Decode(const std::vector<uint8_t>& image, const ov_callbacks& callbacks,
                  bool pastHoles) {
    DecodedPcm decoded;
    Reader reader{image};
    OggVorbis_File file;
    // If the image cannot be opened, the result stays unopened and empty.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) < 0) return decoded;
    decoded.opened = true;
    const vorbis_info* info = ov_info(&file, -1);
    decoded.channels = info->channels;
    decoded.rate = info->rate;
    char buffer[4096];
    int link = 0;
    for (;;) {
        // Requests little-endian, 2-byte, signed samples; 0 means the end, and any negative value
        // is an error.
        const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link);
        // OV_HOLE is negative, so without pastHoles it ends the read like any other error.
        if (n == OV_HOLE && pastHoles) continue;
        if (n <= 0) break;
        decoded.pcm.insert(decoded.pcm.end(), buffer, buffer + n);
    }
    ov_clear(&file);
    return decoded;
}

}  // namespace

DecodedPcm DecodeWithVorbisfile(const std::vector<uint8_t>& image) {
    // With seek and tell callbacks, libvorbisfile treats the image as seekable.
    return Decode(image, {ReaderRead, ReaderSeek, nullptr, ReaderTell}, false);
}

DecodedPcm DecodeStraight(const std::vector<uint8_t>& image, bool pastHoles) {
    // Without a seek callback, the image is read once from start to end.
    return Decode(image, {ReaderRead, nullptr, nullptr, nullptr}, pastHoles);
}

std::vector<Page> PagesOf(const std::vector<uint8_t>& bytes) {
    std::vector<Page> pages;
    size_t at = 0;
    // Stops at fewer than 27 bytes left or at a missing capture pattern. Byte 26 is the segment
    // count, and the lacing values follow it: 2 segments of 255 and 10 give 27 + 2 + 265 = 294
    // bytes.
    while (at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
        const size_t segments = bytes[at + 26];
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i) length += bytes[at + 27 + i];
        pages.push_back({at, length});
        at += length;
    }
    return pages;
}

std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> bytes, int64_t delta) {
    // Expects at least one page. The ogg_page view points into the vector itself, so the granule
    // bytes (6 to 13, little-endian) and the checksum recomputed over header and body are written
    // straight into the returned bytes.
    const Page last = PagesOf(bytes).back();
    uint8_t* header = bytes.data() + last.offset;
    ogg_page page{header, static_cast<long>(27 + header[26]), header + 27 + header[26],
                  static_cast<long>(last.length - 27 - header[26])};
    const int64_t granule = ogg_page_granulepos(&page) + delta;
    for (int i = 0; i < 8; ++i) header[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
    ogg_page_checksum_set(&page);
    return bytes;
}

std::vector<float> Ramp(uint16_t channels, uint32_t frames) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint16_t c = 0; c < channels; ++c) {
            // A slow sawtooth per channel, phase-shifted by channel.
            const float phase = static_cast<float>((f * 7 + c * 301) % 997) / 997.0f;
            // The phase lies in [0, 1), so samples lie in [-0.8, 0.8), inside full scale: f 1, c 1
            // gives 308/997, which maps to about -0.306.
            out.push_back(0.8f * (2 * phase - 1));
        }
    }
    return out;
}

}  // namespace fixtures
