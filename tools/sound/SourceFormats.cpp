/*
 * Probes a source with one opened host decoder and puts formats into words for the user. The
 * length comes from the decoder's data size, in whole frames, over its rate. SourceFormatsText
 * sets each source's input format against its format in the bank and against the heard one.
 */
#include "tools/sound/SourceFormats.h"

#include "tools/sound/OpenedDecoder.h"

namespace play {

std::string DescribeFormat(const PcmFormat& format) {
    return std::to_string(format.rate) + " Hz " + std::to_string(format.channels) + " ch " +
           std::to_string(format.bits) + "-bit" + (format.floating ? " float" : "");
}

std::optional<SourceProbe> ProbeSource(const SoundFile& file) {
    const OpenedDecoder decoder(file);
    if (!decoder.Opened()) return std::nullopt;
    const tornello::HostFormatRecord& f = decoder.Format();
    // A zero in any of these would divide by zero below, so such a stream counts as unreadable.
    if (f.channels == 0 || f.sampleRate == 0 || f.blockAlign == 0) return std::nullopt;
    const uint64_t bytes = decoder.DataSize();
    // Whole frames only: 176402 bytes at blockAlign 4 and 44100 Hz give 44100 frames, so 1 s.
    const double frames = static_cast<double>(bytes / f.blockAlign);
    // Format tag 3 is the WAVE tag for IEEE float samples.
    return SourceProbe{PcmFormat{f.channels, f.sampleRate, f.bitsPerSample, f.formatTag == 3},
                       frames / f.sampleRate, bytes};
}

std::optional<PcmFormat> ProbeSourceFormat(const SoundFile& file) {
    const std::optional<SourceProbe> probe = ProbeSource(file);
    if (!probe) return std::nullopt;
    return probe->format;
}

std::string DescribeChange(const PcmFormat& from, const PcmFormat& to) {
    std::string change;
    const auto add = [&change](const std::string& part) { change += (change.empty() ? "" : ", ") + part; };
    if (to.channels < from.channels) {
        add("downmixed from " + std::to_string(from.channels) + " ch");
    } else if (to.channels > from.channels) {
        add("spread from " + std::to_string(from.channels) + " ch");
    }
    if (to.rate != from.rate) add("resampled from " + std::to_string(from.rate) + " Hz");
    if (to.bits != from.bits || to.floating != from.floating) {
        add("converted from " + std::to_string(from.bits) + "-bit" + (from.floating ? " float" : ""));
    }
    return change.empty() ? "as it was" : change;
}

std::string SourceFormatsText(const SourceFormats& formats) {
    std::string input = "input:";
    std::string heard = "heard: " + DescribeFormat(formats.heard);
    bool first = true;
    for (const SourceFormats::Source& source : formats.sources) {
        const std::string who = source.role.empty() ? "" : source.role + " ";
        input += std::string(first ? " " : ", ") + who +
                 (source.input ? DescribeFormat(*source.input) : std::string("(format unknown)")) +
                 " (" + SoundTypeName(source.type) + ")";
        std::string fate;
        // A bank format unlike the heard one wins over any conversion. Otherwise a known input
        // that differs from the bank format is described, and an unknown input counts as
        // unchanged.
        if (!(source.inBank == formats.heard)) {
            // The module merged bytes of another format into the heard sample.
            fate = "copied unconverted from " + DescribeFormat(source.inBank) +
                   " (it does not sound as it should)";
        } else if (source.input && !(*source.input == source.inBank)) {
            fate = DescribeChange(*source.input, source.inBank) +
                   " by the host's WAV decoder";
        } else {
            fate = "as it was";
        }
        // The first source follows the heard format after "; " and later ones after ", ", giving
        // e.g. "heard: 44100 Hz 2 ch 16-bit; intro as it was, loop resampled from 48000 Hz by the
        // host's WAV decoder".
        heard += (first ? "; " : ", ") + (who.empty() ? std::string() : who) + fate;
        first = false;
    }
    return input + "\n" + heard + "\n";
}

}  // namespace play
