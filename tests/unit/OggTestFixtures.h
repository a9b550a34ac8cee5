// Ogg Vorbis images made in code for the tests, with the comments a test
// chooses, and a plain decode of any image straight through libvorbisfile
// to hold the module's results against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// Encodes interleaved frames (full scale 1.0) with the given user comments,
// each a whole "NAME=value" string written as it is, in this order. Streams
// to be chained need different serial numbers. An audio page is written
// once it holds `pageFill` bytes, and the last at the end: small pages by
// default, so that a cut or a damaged page leaves the pages before it
// whole; with a fill larger than the whole audio, the audio is one page.
std::vector<uint8_t> EncodeTaggedOgg(uint16_t channels, uint32_t rate,
                                     const std::vector<float>& frames,
                                     const std::vector<std::string>& comments, int serial = 1,
                                     long pageFill = 256);

// What libvorbisfile decodes from an image: 16-bit signed little-endian
// interleaved PCM, read until the end or the first decoding error.
struct DecodedPcm {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    std::vector<uint8_t> pcm;
};

DecodedPcm DecodeWithVorbisfile(const std::vector<uint8_t>& image);

// The same read as a stream that cannot seek (a pipe) is read: the links of
// a chained image one after another, each in its own format. With
// `pastHoles` a hole in the data is stepped over (libvorbisfile reports one
// where such a read crosses into the next link) rather than ending the
// read. `channels` and `rate` are the first link's.
DecodedPcm DecodeStraight(const std::vector<uint8_t>& image, bool pastHoles = false);

// The Ogg pages of an image, read from their headers (no checksums):
// offset and length of each, up to the first bytes that are no page.
struct Page {
    size_t offset;
    size_t length;
};

std::vector<Page> PagesOf(const std::vector<uint8_t>& bytes);

// The image with the granule position of its last page moved by `delta`
// and that page's checksum set anew: the stream then announces another
// length than it decodes to.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> bytes, int64_t delta);

// Ramp frames: a different value in every sample, so that a cut in the
// wrong place shows.
std::vector<float> Ramp(uint16_t channels, uint32_t frames);

}  // namespace fixtures
