/*
 * Decodes a whole track to interleaved 16-bit PCM. Ogg files go through ReadOggLoop's decoded
 * sound and every other type through OpenedDecoder. The decoder path reads 64 KiB at a time until
 * a read returns nothing. When the native format is anything else, it first asks for 16-bit output
 * at the stream's own channels and rate. The size bound is enforced as bytes arrive, and an empty
 * result from either path is refused.
 */
#include "tools/loops/WholeTrack.h"

#include <algorithm>

#include "tools/tags/OggLoopReading.h"
#include "tools/sound/OpenedDecoder.h"
#include "tools/sound/SoundLimits.h"
#include "tools/sound/TextFormat.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint32_t kReadBytes = 1 << 16;

bool Is16BitPcm(const tornello::HostFormatRecord& f) {
    // Each frame must be exactly two bytes per channel, e.g. a block of 4 for stereo.
    return f.formatTag == kWaveFormatPcm && f.bitsPerSample == 16 &&
           f.blockAlign == f.channels * 2;
}

// Every byte the decoder gives, by `read`, until it gives none; refused
// past the tool's bound on decoded PCM.
template <typename ReadSome>
std::vector<uint8_t> ReadAll(const std::string& path, uint64_t expected, ReadSome read) {
    std::vector<uint8_t> bytes;
    // Capped at the bound, so an overstated DataSize never reserves more than could be accepted.
    bytes.reserve(static_cast<size_t>(std::min(expected, kMaxSourceDecodedBytes)));
    uint8_t buffer[kReadBytes];
    while (const uint32_t got = read(buffer, kReadBytes)) {
        // Checked before appending, so bytes never exceeds the bound; the message gives the bound
        // in MiB.
        if (bytes.size() + got > kMaxSourceDecodedBytes) {
            throw Failure(Format("%s decodes to more than %.0f MiB of 16-bit PCM; a source may "
                                   "decode to at most that",
                                   path.c_str(), kMaxSourceDecodedBytes / 1048576.0));
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

Pcm16 DecodeThroughHost(const SoundFile& file) {
    OpenedDecoder decoder(file);
    if (!decoder.Opened()) throw Failure("cannot decode " + file.path + ": its decoder refuses it");
    const tornello::HostFormatRecord stream = decoder.Format();
    if (stream.channels == 0 || stream.sampleRate == 0) {
        throw Failure("cannot decode " + file.path + ": its decoder reports no format");
    }
    std::vector<uint8_t> bytes;
    if (Is16BitPcm(stream)) {
        bytes = ReadAll(file.path, decoder.DataSize(),
                        [&](uint8_t* buffer, uint32_t size) { return decoder.Read(buffer, size); });
    } else {
        // E.g. stereo at 44100 Hz gives a block of 4 and 176400 bytes per second.
        const uint16_t blockAlign = static_cast<uint16_t>(stream.channels * 2);
        const tornello::HostFormatRecord sixteen{kWaveFormatPcm, stream.channels, stream.sampleRate,
                                                 stream.sampleRate * blockAlign, blockAlign, 16, 0};
        decoder.SetOutputFormat(sixteen);
        bytes = ReadAll(file.path, decoder.DataSize(), [&](uint8_t* buffer, uint32_t size) {
            return decoder.ReadConverted(buffer, size);
        });
    }
    return Pcm16FromBytes(bytes, stream.channels, stream.sampleRate);
}

}  // namespace

Pcm16 DecodeWholeTrack(const SoundFile& file) {
    Pcm16 track = file.type == SoundType::kOgg ? ReadOggLoop(file, OggSound::kDecoded).pcm
                                               : DecodeThroughHost(file);
    if (track.Frames() == 0) throw Failure(file.path + " decodes to no sound");
    return track;
}

}  // namespace play
