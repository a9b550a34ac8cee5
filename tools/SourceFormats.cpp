/*
 * Probes each source's PCM format by opening it with the simulated host's decoder for its file
 * type, and turns formats into text. That text is a format as rate, channels and bits, a
 * conversion between two formats as a list of changes, and the two lines that report each source's
 * input format and what became of it in the heard sample.
 */
#include "tools/SourceFormats.h"

#include "host/HostRuntime.h"
#include "simhost/SoundFormatRegistry.h"

namespace play {
namespace {

const char16_t* DecoderName(SoundType type) {
    switch (type) {
        case SoundType::kWav: return u"wav";
        case SoundType::kOgg: return u"ogg";
        case SoundType::kMp3: return u"mp3";
    }
    // A type outside the switch gets an empty name.
    return u"";
}

// A decoder of the simulated host opened on a file's bytes, let go on every
// way out.
class OpenedDecoder {
public:
    // Takes the decoder over: the destructor closes and releases it whether or not Open succeeded.
    OpenedDecoder(tornello::HostSoundDecoder* decoder, const SoundFile& file)
        : decoder_(decoder), data_(file.bytes.data()) {
        tornello::HostMemStreamInit(&stream_);
        tornello::HostMemStreamAttach(&stream_, data_, static_cast<uint32_t>(file.bytes.size()));
        opened_ = decoder_->Open(&stream_) != 0;
    }
    ~OpenedDecoder() {
        // The stream is detached from the file's bytes before the decoder is closed and released,
        // and destroyed last.
        tornello::HostMemStreamDetach(&stream_, data_);
        decoder_->Close();
        decoder_->Release();
        tornello::HostMemStreamDestroy(&stream_);
    }
    OpenedDecoder(const OpenedDecoder&) = delete;
    OpenedDecoder& operator=(const OpenedDecoder&) = delete;

    bool Opened() const { return opened_; }
    const tornello::HostFormatRecord& Format() const { return decoder_->streamFormat; }

private:
    tornello::HostSoundDecoder* decoder_;
    const uint8_t* data_;
    tornello::HostMemStream stream_{};
    bool opened_ = false;
};

}  // namespace

std::string DescribeFormat(const PcmFormat& format) {
    return std::to_string(format.rate) + " Hz " + std::to_string(format.channels) + " ch " +
           std::to_string(format.bits) + "-bit" + (format.floating ? " float" : "");
}

std::optional<PcmFormat> ProbeSourceFormat(const SoundFile& file) {
    const simhost::SoundFormatRegistry::Factory create =
        simhost::SoundFormatRegistry::DecoderFor(DecoderName(file.type));
    if (!create) return std::nullopt;
    const OpenedDecoder decoder(create(), file);
    const tornello::HostFormatRecord& f = decoder.Format();
    if (!decoder.Opened() || f.channels == 0 || f.sampleRate == 0) return std::nullopt;
    // Format tag 3 is the WAVE tag for IEEE floating point samples.
    return PcmFormat{f.channels, f.sampleRate, f.bitsPerSample, f.formatTag == 3};
}

std::string DescribeChange(const PcmFormat& from, const PcmFormat& to) {
    std::string change;
    // Parts are joined with commas: a stereo 48000 Hz source heard mono at 44100 Hz with equal
    // bits gives "downmixed from 2 ch, resampled from 48000 Hz".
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
        // The first source follows the label after a space, each later one after a comma.
        input += std::string(first ? " " : ", ") + who +
                 (source.input ? DescribeFormat(*source.input) : std::string("(format unknown)")) +
                 " (" + SoundTypeName(source.type) + ")";
        std::string fate;
        // Checked first: a bank format that differs from the heard one overrides any conversion
        // the decoder made.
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
        // Sources appear in the same order on both lines, as in "heard: 44100 Hz 2 ch 16-bit;
        // intro as it was, loop resampled from 22050 Hz by the host's WAV decoder".
        heard += (first ? "; " : ", ") + (who.empty() ? std::string() : who) + fate;
        first = false;
    }
    return input + "\n" + heard + "\n";
}

}  // namespace play
