/*
 * Writes a header that simhost builds from the layout's channels, rate and bits, then the PCM
 * bytes, over any file at the path. A failure at any write or at the close shows in the stream
 * state checked at the end.
 */
#include "tools/sound/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "simhost/WavFileBytes.h"
#include "tools/sound/Failure.h"

namespace play {

void WriteWavFile(const std::string& path, const simhost::PcmLayout& format,
                  std::span<const uint8_t> pcm) {
    constexpr size_t kHeader = 44;
    // RIFF sizes are 32-bit, so the PCM with the 44-byte header must fit in a uint32_t.
    if (pcm.size() > std::numeric_limits<uint32_t>::max() - kHeader) {
        throw Failure("the heard stream is too long for a WAV file");
    }
    simhost::WavShape shape;
    shape.channels = format.channels;
    shape.sampleRate = format.sampleRate;
    shape.bitsPerSample = format.bitsPerSample;
    std::vector<uint8_t> header(simhost::WavHeaderSize(shape));
    simhost::WriteWavHeader(header.data(), shape, static_cast<uint32_t>(pcm.size()));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    out.close();
    if (!out) throw Failure("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace play
