/*
 * Builds the test sound images in memory. Sine makes interleaved float frames. EncodeWav quantizes
 * them with the shared PCM encoder and wraps them in simhost's WAV layout. EncodeOgg passes them
 * on with no tags. EncodeMp3 has libsndfile write into a MemoryFile through virtual I/O callbacks.
 * Le16 and Le32 read fields from the results, with bounds checks.
 */
#include "tests/unit/AudioFixtures.h"
#include "tests/unit/OggTestFixtures.h"

#include "simhost/WavFileBytes.h"
#include "tests/support/PcmEncoding.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace fixtures {
namespace {

// A growing file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // After a seek this may lie past the end of bytes. Reads there return nothing, and a write
    // there grows the vector first.
    sf_count_t position = 0;
};

MemoryFile& File(void* user) { return *static_cast<MemoryFile*>(user); }

// Each callback finds its MemoryFile through the user pointer given to sf_open_virtual, so that
// file must outlive the SNDFILE.
SF_VIRTUAL_IO MemoryFileIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return static_cast<sf_count_t>(File(user).bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        MemoryFile& file = File(user);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? file.position
                                                     : static_cast<sf_count_t>(file.bytes.size());
        // No clamping: the position can go beyond the end or become negative.
        file.position = base + offset;
        return file.position;
    };
    io.read = [](void* buffer, sf_count_t count, void* user) {
        MemoryFile& file = File(user);
        const sf_count_t left = static_cast<sf_count_t>(file.bytes.size()) - file.position;
        // Past the end, left is negative and n is 0: for a size of 100 and a position of 120, left
        // is -20.
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, left));
        std::memcpy(buffer, file.bytes.data() + file.position, static_cast<size_t>(n));
        file.position += n;
        return n;
    };
    io.write = [](const void* data, sf_count_t count, void* user) {
        MemoryFile& file = File(user);
        const size_t end = static_cast<size_t>(file.position + count);
        // A write beyond the end zero-fills the gap through resize.
        if (file.bytes.size() < end) file.bytes.resize(end);
        std::memcpy(file.bytes.data() + file.position, data, static_cast<size_t>(count));
        file.position += count;
        return count;
    };
    io.tell = [](void* user) { return File(user).position; };
    return io;
}

}  // namespace

std::vector<float> Sine(uint32_t rate, uint32_t frames, double hz,
                        const std::vector<double>& amplitudes) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * amplitudes.size());
    for (uint32_t f = 0; f < frames; ++f) {
        // One phase per frame, shared by all channels, which differ only in amplitude: at 44100
        // Hz, 441 Hz and f = 25 it is sin(pi/2) = 1.
        const double phase = std::sin(2 * std::numbers::pi * hz * f / rate);
        for (double amplitude : amplitudes) out.push_back(static_cast<float>(amplitude * phase));
    }
    return out;
}

int16_t ToInt16(float value) {
    // 1.0 scales to 32768 and is clipped to 32767, while -1.0 gives -32768.
    return static_cast<int16_t>(testsupport::Quantize(value, 32768.0, -32768, 32767));
}

std::vector<uint8_t> EncodeWav(const WavFormat& format, const std::vector<float>& frames) {
    const std::vector<uint8_t> pcm = testsupport::EncodePcm(format.formatTag, format.bits, frames);
    simhost::WavShape shape;
    shape.formatTag = format.formatTag;
    shape.channels = format.channels;
    shape.sampleRate = format.rate;
    shape.bitsPerSample = format.bits;
    return simhost::WavFileBytes(shape, pcm);
}

std::vector<uint8_t> EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<float>& frames) {
    return EncodeTaggedOgg(channels, rate, frames, {});
}

std::vector<uint8_t> EncodeMp3(uint16_t channels, uint32_t rate, const std::vector<float>& frames) {
    MemoryFile file;
    SF_VIRTUAL_IO io = MemoryFileIo();
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr) throw std::runtime_error(sf_strerror(nullptr));
    // libsndfile counts in frames, so the interleaved float count is divided by the channel count.
    sf_writef_float(sf, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
    sf_close(sf);
    return file.bytes;
}

uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
    // Testing at first keeps bytes.size() - at from wrapping below zero.
    if (at >= bytes.size() || bytes.size() - at < 2) throw std::out_of_range("Le16");
    return tornello::GetLe16(bytes.data() + at);
}

uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
    if (at >= bytes.size() || bytes.size() - at < 4) throw std::out_of_range("Le32");
    return tornello::GetLe32(bytes.data() + at);
}

}  // namespace fixtures
