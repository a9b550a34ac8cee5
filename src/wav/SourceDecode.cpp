#include "wav/SourceDecode.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/ImageHash.h"
#include "core/LittleEndian.h"
#include "platform/RiffWriter.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

// Registry type names, indexed by the detected type.
constexpr int kTypeWav = 0;
constexpr const char16_t* kTypeNames[] = {u"wav", u"ogg", u"mp3"};


bool StartsWith(const uint8_t* image, uint32_t length, const char* prefix) {
    const size_t count = std::strlen(prefix);
    return length >= count && std::memcmp(image, prefix, count) == 0;
}

// The index into kTypeNames of the image's type, or -1 for another kind.
int DetectType(const uint8_t* image, uint32_t length) {
    if (StartsWith(image, length, "RIFF")) return 0;
    if (StartsWith(image, length, "OggS")) return 1;
    if (StartsWith(image, length, "ID3")) return 2;
    if (length >= 1 && image[0] == 0xFF) return 2;
    return -1;
}

bool SameName(const char16_t* a, const char16_t* b) {
    if (a == nullptr || b == nullptr) return false;
    while (*a != u'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Position of the first registry entry named `typeName`, or -1 when there
// is none or the first one stands at position 0, which is not used. The
// count is asked again before each step.
int32_t FindFormat(HostSoundFormatRegistry& registry, const char16_t* typeName) {
    if (registry.FormatCount() <= 0) return -1;
    for (int32_t p = 0; p < registry.FormatCount(); ++p) {
        const HostFormatEntry* entry = registry.FormatEntry(p);
        if (entry != nullptr && SameName(entry->typeName, typeName)) return p == 0 ? -1 : p;
    }
    return -1;
}

// The 18 bytes of a format chunk with its extra-size field.
struct FormatBytes {
    uint8_t bytes[18];
};

FormatBytes EncodeFormat(const HostFormatRecord& format) {
    FormatBytes out{};
    PutLe16(out.bytes + 0, format.formatTag);
    PutLe16(out.bytes + 2, format.channels);
    PutLe32(out.bytes + 4, format.sampleRate);
    PutLe32(out.bytes + 8, format.byteRate);
    PutLe16(out.bytes + 12, format.blockAlign);
    PutLe16(out.bytes + 14, format.bitsPerSample);
    PutLe16(out.bytes + 16, format.extraSize);
    return out;
}

}  // namespace

HostFormatRecord Pcm16Format(uint16_t channels, uint32_t sampleRate) {
    const uint16_t blockAlign = static_cast<uint16_t>(channels * 2u);
    return {1, channels, sampleRate, sampleRate * blockAlign, blockAlign, 16, 0};
}

bool SamePcmLayout(const HostFormatRecord& a, const HostFormatRecord& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample;
}

// A decoder and the memory stream it reads the private image through. Both
// are let go when the session ends, on every way out.
class SourceDecode::Session {
public:
    Session(HostSoundDecoder* decoder, const uint8_t* image, uint32_t length)
        : decoder_(decoder), image_(image) {
        HostMemStreamInit(&stream_);
        HostMemStreamAttach(&stream_, image, length);
    }
    ~Session() {
        HostMemStreamDetach(&stream_, image_);
        decoder_->Close();
        decoder_->Release();
        HostMemStreamDestroy(&stream_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HostSoundDecoder& Decoder() { return *decoder_; }
    HostMemStream* Stream() { return &stream_; }

private:
    HostSoundDecoder* decoder_;
    const uint8_t* image_;
    HostMemStream stream_{};
};

bool WriteImage(uint8_t* image, uint32_t imageSize, const HostFormatRecord& format,
                const uint8_t* pcm, uint32_t pcmSize) {
    const FormatBytes formatBytes = EncodeFormat(format);
    RiffWriter writer;
    return writer.Open(image, imageSize) && writer.CreateRiffChunk(u"WAVE") &&
           writer.CreateChunk(u"fmt ") &&
           writer.Write(formatBytes.bytes, sizeof formatBytes.bytes) &&
           writer.Ascend() && writer.CreateChunk(u"data") && writer.Write(pcm, pcmSize) &&
           writer.Ascend() && writer.Ascend() && writer.Close();
}

bool WriteImageHeader(uint8_t* image, uint32_t imageSize, const HostFormatRecord& format,
                      uint32_t pcmSize) {
    // The same writer writes an image without PCM; only its two sizes then
    // change, to those of pcmSize bytes and their pad byte.
    if (imageSize < kImagePcmOffset || pcmSize > imageSize - kImagePcmOffset) return false;
    uint8_t header[kImageOverhead] = {};
    const uint8_t noPcm = 0;
    if (!WriteImage(header, sizeof header, format, &noPcm, 0)) return false;
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    if (!FindWavData(header, sizeof header, dataOffset, dataSize) ||
        dataOffset != kImagePcmOffset) {
        return false;
    }
    const uint32_t padded = pcmSize + (pcmSize & 1u);
    PutLe32(header + 4, GetLe32(header + 4) + padded);
    PutLe32(header + kImagePcmOffset - 4, pcmSize);
    std::memcpy(image, header, kImagePcmOffset);
    return true;
}

std::unique_ptr<SourceDecode> SourceDecode::Open(const HostSnapshot& host, SampleHandle handle,
                                                 std::optional<PcmShape> wavShape) {
    std::unique_ptr<SourceDecode> decode(new SourceDecode());
    decode->host_ = host;
    decode->handle_ = handle;
    decode->wavShape_ = wavShape;
    // The decoder only ever reads this private copy, so nothing the game or
    // another object stores in the bank meanwhile reaches the decode.
    decode->source_ = CopyStoredImage(host.context, handle);
    if (!decode->source_) return nullptr;
    Opened opened;
    if (!decode->OpenSession(opened)) return nullptr;
    decode->format_ = opened.format;
    decode->pcmSize_ = opened.pcmSize;
    decode->converting_ = opened.converting;
    return decode;
}

bool SourceDecode::OpenSession(Opened& opened) {
    const uint8_t* image = source_.bytes.get();
    const int type = DetectType(image, source_.length);
    if (type < 0 || host_.registry == nullptr) return false;
    const int32_t position = FindFormat(*host_.registry, kTypeNames[type]);
    if (position < 0) return false;
    HostSoundDecoder* decoder = host_.registry->CreateDecoder(position);
    if (decoder == nullptr) return false;
    auto session = std::make_unique<Session>(decoder, image, source_.length);
    HostSoundDecoder& reader = session->Decoder();
    reader.Open(session->Stream());

    opened.format = reader.streamFormat;
    const uint32_t sizeBefore = reader.GetDataSize();
    // The converting read is used whenever the decoder has to change the
    // PCM, not only when the byte count changes: some sources keep their
    // byte count (8-bit stereo brought to 16-bit mono, say), and their PCM
    // must not end up under a header that describes other PCM.
    opened.converting = false;
    if (type == kTypeWav) {
        // 16-bit PCM at the source's own channel count and rate, unless the
        // caller asks for another shape (a pair brought to one format): the
        // merge copies 16-bit PCM byte for byte, and nothing else needs
        // the music changed.
        const PcmShape shape = wavShape_.value_or(
            PcmShape{opened.format.channels, opened.format.sampleRate});
        const HostFormatRecord target = Pcm16Format(shape.channels, shape.sampleRate);
        reader.SetOutputFormat(&target);
        const HostFormatRecord streamFormat = opened.format;
        opened.format = reader.outputFormat;
        opened.converting = !SamePcmLayout(streamFormat, opened.format);
    }
    opened.pcmSize = reader.GetDataSize();
    // Nothing decoded (also a decoder that could not open the image): the
    // stored sample stays as it was rather than becoming silence.
    if (opened.pcmSize == 0 || opened.pcmSize > UINT32_MAX - kImageOverhead) return false;
    if (type == kTypeWav && opened.pcmSize != sizeBefore) opened.converting = true;
    reader.SetPosition(0);
    session_ = std::move(session);
    return true;
}

SourceIdentity SourceDecode::Source() const {
    if (source_) return {ImageHash(source_.bytes.get(), source_.length), source_.length,
                         source_.bytes.get()};
    if (sharedSource_) return {sourceHash_, sharedLength_, sharedSource_.get()};
    return {sourceHash_, sourceLength_, nullptr};
}

void SourceDecode::KeepOnlyDigest() {
    sourceHash_ = ImageHash(source_.bytes.get(), source_.length);
    sourceLength_ = source_.length;
    source_ = {};
}

void SourceDecode::Suspend() {
    if (Decoded() != 0 || !source_) return;
    session_.reset();
    KeepOnlyDigest();
}

bool SourceDecode::Resume() {
    if (session_) return true;
    if (!source_) {
        SourceCopy now = CopySourceAgain(host_.context, handle_, sourceHash_);
        if (now.converted && TakeConversion(now.copy)) return false;
        if (!now.copy || now.converted) {
            failed_.store(true, std::memory_order_release);
            return false;
        }
        source_ = std::move(now.copy);
    }
    // The same bytes through a new decoder: it must answer as the first
    // one did, or its PCM would not fit the image made for it.
    Opened opened;
    const bool same = OpenSession(opened) && opened.pcmSize == pcmSize_ &&
                      opened.converting == converting_ &&
                      std::memcmp(&opened.format, &format_, sizeof format_) == 0;
    if (!same) {
        session_.reset();
        failed_.store(true, std::memory_order_release);
    }
    return same;
}

bool SourceDecode::TakeConversion(const StoredImageCopy& converted) {
    // The module's own conversion of this source is the image this decode
    // makes, header included: its PCM is taken as it stands.
    if (!image_ || converted.length != ImageSize() ||
        std::memcmp(converted.bytes.get(), image_.get(), kImagePcmOffset) != 0) {
        return false;
    }
    std::memcpy(image_.get() + kImagePcmOffset, converted.bytes.get() + kImagePcmOffset, pcmSize_);
    decoded_.store(pcmSize_, std::memory_order_release);
    done_.store(true, std::memory_order_release);
    return true;
}

SourceDecode::~SourceDecode() = default;

uint32_t SourceDecode::Read(uint8_t* into, uint32_t bytes) {
    uint32_t bytesRead = 0;
    if (converting_) {
        HostDecoderReadConverted(&session_->Decoder(), into, bytes, &bytesRead);
    } else {
        session_->Decoder().Read(into, bytes, &bytesRead);
    }
    return bytesRead;
}

ConvertedImage SourceDecode::DecodeWhole() {
    ZeroedBuffer pcm = AllocateZeroed(pcmSize_);
    if (!pcm) return {};
    // A decoder may deliver less than a read asks for: it is read until it
    // has delivered all it announced. One that delivers nothing has ended,
    // and the rest of the PCM stays zero. Converted PCM is asked for in one
    // read of the whole size: a converter need not carry its state from
    // one read to the next (a resampler that starts afresh would put a
    // seam at every read), so a second read is only for what the first
    // did not deliver.
    uint32_t decoded = 0;
    while (decoded < pcmSize_) {
        const uint32_t count = pcmSize_ - decoded;
        // A decoder never delivers more than it is asked.
        const uint32_t got = std::min(count, Read(pcm.get() + decoded, count));
        if (got == 0) break;
        decoded += got;
    }
    const uint32_t imageSize = pcmSize_ + kImageOverhead;
    ZeroedBuffer wav = AllocateZeroed(imageSize);
    if (!wav) return {};
    if (!WriteImage(wav.get(), imageSize, format_, pcm.get(), pcmSize_)) return {};
    return {std::move(wav), imageSize};
}

bool SourceDecode::StartImage() {
    if (converting_) return false;
    image_ = AllocateZeroed(ImageSize());
    if (!image_) return false;
    if (!WriteImageHeader(image_.get(), ImageSize(), format_, pcmSize_)) {
        image_.reset();
        return false;
    }
    return true;
}

bool SourceDecode::PlaceInBank(SampleContext context, const char16_t* name) {
    if (inBank_.Placed() || Done() || Failed() || !image_ || Decoded() != 0 || !Resume() ||
        !source_) {
        return inBank_.Placed();
    }
    if (sourceHash_ == 0) sourceHash_ = ImageHash(source_.bytes.get(), source_.length);
    // The decoder reads these very bytes on: they only change hands.
    sharedLength_ = source_.length;
    sharedSource_ = std::move(source_.bytes);
    source_ = {};
    // The image as it stands (header written, PCM zero and never touched)
    // is what the bank stores.
    if (!inBank_.Begin(context, handle_, name, image_.get(), ImageSize(), kImagePcmOffset,
                       {sharedSource_, sharedLength_, sourceHash_})) {
        return false;
    }
    image_.reset();
    return true;
}

SettledImage SourceDecode::InBank() const {
    return Failed() ? SettledImage{} : inBank_.InBank();
}

void SourceDecode::DecodeIntoPending(uint32_t bytes) {
    if (pendingCount_ > 0 || decoderEnded_ || !session_) return;
    const uint32_t count = std::min(bytes, pcmSize_ - Decoded());
    if (pending_.size() < count) pending_.resize(count);
    // A decoder never delivers more than it is asked; one that delivers
    // nothing has ended, and the rest of the PCM stays zero.
    pendingCount_ = std::min(count, Read(pending_.data(), count));
    if (pendingCount_ == 0 || Decoded() + pendingCount_ == pcmSize_) {
        session_.reset();
        decoderEnded_ = true;
    }
}

void SourceDecode::EndInBank() {
    session_.reset();
    pending_ = {};
    pendingCount_ = 0;
    done_.store(true, std::memory_order_release);
}

bool SourceDecode::Commit() {
    if (!inBank_.Placed() || Done() || Failed()) return !Failed();
    if (pendingCount_ > 0) {
        switch (inBank_.Write(pending_.data(), pendingCount_)) {
            case InPlaceWrite::kWritten:
                decoded_.store(inBank_.Written(), std::memory_order_release);
                pendingCount_ = 0;
                break;
            case InPlaceWrite::kDoneByAnother:
                // The image holds the whole conversion, which is this decode's.
                decoded_.store(pcmSize_, std::memory_order_release);
                EndInBank();
                return true;
            case InPlaceWrite::kLost:
                session_.reset();
                failed_.store(true, std::memory_order_release);
                return false;
        }
    }
    if (decoderEnded_) {
        // What the decoder did not deliver stays zero, as does the pad byte.
        inBank_.Finish();
        EndInBank();
    }
    return true;
}

void SourceDecode::DecodeMore(uint32_t bytes) {
    if (inBank_.Placed()) {
        if (!Done() && !Failed()) DecodeIntoPending(bytes);
        return;
    }
    if (Done() || Failed() || !image_ || !Resume()) return;
    const uint32_t decoded = Decoded();
    const uint32_t count = std::min(bytes, pcmSize_ - decoded);
    // A decoder never delivers more than it is asked; one that delivers
    // nothing has ended, and the rest of the PCM stays zero.
    const uint32_t got = std::min(count, Read(image_.get() + kImagePcmOffset + decoded, count));
    decoded_.store(decoded + got, std::memory_order_release);
    if (got == 0 || decoded + got == pcmSize_) {
        session_.reset();
        // Nothing reads the copy any more: its digest stands for it.
        if (source_) KeepOnlyDigest();
        done_.store(true, std::memory_order_release);
    }
}

}  // namespace tornello
