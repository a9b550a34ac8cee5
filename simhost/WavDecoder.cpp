/*
 * Adapts libsndfile to StreamDecoder by reading the host memory stream through virtual-IO
 * callbacks that get the MemoryStream as their user pointer. OpenSource parses the header from the
 * block's start and picks the stream format. Little-endian PCM and float data are then read as
 * stored bytes; any other encoding is read as 16-bit samples. ReadSourceBytes hands back whole
 * frames only. CloseSource clears file_, so later reads return 0 and rewinds fail until the source
 * is opened again.
 */
#include "simhost/WavDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace simhost {
namespace {

MemoryStream& Stream(void* user) { return *static_cast<MemoryStream*>(user); }

sf_count_t FileLength(void* user) { return Stream(user).length; }

// SeekStream returns -1 and keeps the position for a target outside the block, which libsndfile
// sees as a failed seek.
sf_count_t SeekTo(sf_count_t offset, int whence, void* user) {
    return SeekStream(Stream(user), offset, whence);
}

sf_count_t ReadFrom(void* buffer, sf_count_t count, void* user) {
    if (count <= 0) return 0;
    // MemoryStream::Read takes a 32-bit size, so a larger libsndfile request is cut to UINT32_MAX.
    const uint32_t size = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    return Stream(user).Read(buffer, size);
}

sf_count_t NoWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return Stream(user).position; }

struct Encoding {
    uint16_t formatTag;
    uint16_t bits;
};

// The stream format of stored data delivered as it is; tag 0 for
// encodings delivered as PCM 16-bit instead.
Encoding RawEncoding(const SF_INFO& info) {
    // Only little-endian data can be delivered as stored, so big-endian files take the 16-bit
    // path.
    if ((info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG) return {0, 0};
    switch (info.format & SF_FORMAT_SUBMASK) {
        // The bits give the stored sample width: PCM_24 maps to {1, 24}, three bytes per sample
        // per channel.
        case SF_FORMAT_PCM_U8: return {1, 8};
        case SF_FORMAT_PCM_16: return {1, 16};
        case SF_FORMAT_PCM_24: return {1, 24};
        case SF_FORMAT_PCM_32: return {1, 32};
        case SF_FORMAT_FLOAT: return {3, 32};
        case SF_FORMAT_DOUBLE: return {3, 64};
        default: return {0, 0};
    }
}

}  // namespace

bool WavDecoder::OpenSource(MemoryStream& stream) {
    // One callback table serves every decoder; each open passes its own stream as the user
    // pointer.
    static SF_VIRTUAL_IO io{FileLength, SeekTo, ReadFrom, NoWrite, Tell};
    // The stream may have been read or moved before, and libsndfile must parse the header from
    // byte 0.
    stream.position = 0;
    info_ = {};
    file_ = sf_open_virtual(&io, SFM_READ, &info_, &stream);
    if (file_ == nullptr) return false;
    // A channel count above 0xFFFF would not fit streamFormat's 16-bit channels field.
    if (info_.channels <= 0 || info_.channels > 0xFFFF || info_.samplerate <= 0 ||
        info_.frames < 0) {
        CloseSource();
        return false;
    }
    Encoding encoding = RawEncoding(info_);
    // For anything not delivered as stored, libsndfile converts the samples to shorts.
    raw_ = encoding.formatTag != 0;
    if (!raw_) encoding = {1, 16};
    const uint16_t channels = static_cast<uint16_t>(info_.channels);
    // For example, 2 channels of 24-bit give 2 * 3 = 6 bytes per frame and, at 44100 Hz, a byte
    // rate of 264600.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * (encoding.bits / 8));
    streamFormat = {encoding.formatTag,
                    channels,
                    static_cast<uint32_t>(info_.samplerate),
                    static_cast<uint32_t>(info_.samplerate) * blockAlign,
                    blockAlign,
                    encoding.bits,
                    0};
    return true;
}

bool WavDecoder::CountSourceFrames(uint64_t& frames) {
    // OpenSource rejected negative counts, so this cast keeps the value; libsndfile takes the
    // count from the header.
    frames = static_cast<uint64_t>(info_.frames);
    return true;
}

void WavDecoder::CloseSource() {
    // Clearing file_ makes a second close harmless, and it makes reads return 0 and rewinds fail
    // afterwards.
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
}

// sf_seek returns the new frame offset, which is 0 on success here.
bool WavDecoder::RewindSource() { return file_ != nullptr && sf_seek(file_, 0, SEEK_SET) == 0; }

uint32_t WavDecoder::ReadSourceBytes(uint8_t* buffer, uint32_t size) {
    if (file_ == nullptr) return 0;
    // Whole frames only, so that a later read starts on a frame.
    const uint32_t frameBytes = streamFormat.blockAlign;
    // For example, size 1000 with 6-byte frames gives 166 frames, so at most 996 bytes are read.
    const uint32_t frames = size / frameBytes;
    if (frames == 0) return 0;
    sf_count_t got = 0;
    if (raw_) {
        // A file that ends inside a frame leaves that part frame out.
        got = sf_read_raw(file_, buffer, static_cast<sf_count_t>(frames) * frameBytes);
        // At the end of the file, 10 bytes read with 6-byte frames are cut to 6.
        return got > 0 ? static_cast<uint32_t>(got - got % frameBytes) : 0;
    }
    short samples[4096];
    // The stack buffer holds 4096 shorts, so 6 channels allow 682 frames per call. Above 4096
    // channels this is 0 and the read delivers nothing.
    const uint32_t chunkFrames = std::min<uint32_t>(frames, 4096 / streamFormat.channels);
    if (chunkFrames == 0) return 0;
    got = sf_readf_short(file_, samples, chunkFrames);
    if (got <= 0) return 0;
    // On this path a frame is channels * 2 bytes, which matches the interleaved shorts that
    // libsndfile wrote.
    std::memcpy(buffer, samples, static_cast<size_t>(got) * frameBytes);
    return static_cast<uint32_t>(got) * frameBytes;
}

}  // namespace simhost
