// One source sample decoded by the host's decoder of its type, either all at
// once (a conversion) or chunk by chunk into the image it will be stored as
// (a start that plays while it decodes). Both read the same decoder in the
// same output format, so both give the same bytes: the decoder's PCM, and
// zeros after it when it delivers less than it announced.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "bank/InPlaceWriter.h"
#include "bank/SampleBank.h"
#include "host/HostSnapshot.h"
#include "wav/StreamedSource.h"

namespace tornello {

// Header bytes and the trailing byte of a layout B image around its PCM.
inline constexpr uint32_t kImageOverhead = 47;
// Where a layout B image holds its PCM.
inline constexpr uint32_t kImagePcmOffset = 46;

struct FreeDeleter {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using ZeroedBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

inline ZeroedBuffer AllocateZeroed(size_t size) {
    return ZeroedBuffer(static_cast<uint8_t*>(std::calloc(size, 1)));
}

// A sample's image decoded and written as a layout B image.
struct ConvertedImage {
    ZeroedBuffer bytes;
    uint32_t size = 0;
};

// The channel count and rate that a WAV source is brought to, as 16-bit PCM.
struct PcmShape {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
};

// The format record of 16-bit PCM of that many channels at that rate.
HostFormatRecord Pcm16Format(uint16_t channels, uint32_t sampleRate);

// True when two format records describe PCM whose bytes mean the same: the
// same encoding, channels, frame rate and sample width.
bool SamePcmLayout(const HostFormatRecord& a, const HostFormatRecord& b);

// Writes the layout B image of `pcmSize` bytes of PCM: RIFF "WAVE", "fmt "
// with the 18-byte format record, "data" with the PCM and, for an odd size,
// its pad byte. `imageSize` must hold pcmSize + kImageOverhead bytes.
bool WriteImage(uint8_t* image, uint32_t imageSize, const HostFormatRecord& format,
                const uint8_t* pcm, uint32_t pcmSize);

// Writes only the header of that image, for PCM that is written into it
// afterwards at kImagePcmOffset (the pad byte is the zero of the buffer).
bool WriteImageHeader(uint8_t* image, uint32_t imageSize, const HostFormatRecord& format,
                      uint32_t pcmSize);

class SourceDecode final : public StreamedSource {
public:
    // Opens the host decoder registered under the type of the sample's
    // image (WAV, Ogg or MP3, told by its first bytes) on a private copy of
    // that image, and sets the output format as the conversion does: a WAV
    // source is brought to 16-bit PCM, at its own channel count and rate or
    // in `wavShape` when one is given; Ogg and MP3 keep the decoder's
    // format. Null when the sample cannot be converted: an unknown type, no
    // usable registry entry, no image, or no PCM announced.
    static std::unique_ptr<SourceDecode> Open(const HostSnapshot& host, SampleHandle handle,
                                              std::optional<PcmShape> wavShape = std::nullopt);
    ~SourceDecode() override;
    SourceDecode(const SourceDecode&) = delete;
    SourceDecode& operator=(const SourceDecode&) = delete;

    SampleHandle Handle() const override { return handle_; }
    const HostFormatRecord& Format() const override { return format_; }
    // Whether the PCM is read through the decoder's converter (a WAV
    // source whose stored PCM is not already the format it is brought to).
    // Converted PCM is only ever read whole, in one read: a converter may
    // start afresh at every read.
    bool Converting() const { return converting_; }
    // The PCM bytes the decoder announces, which the image holds.
    uint32_t PcmSize() const override { return pcmSize_; }
    // The private copy of the stored image that the decoder reads, as the
    // bank held it when the decode was opened; null once let go.
    const uint8_t* SourceBytes() const { return source_.bytes.get(); }
    uint32_t SourceLength() const { return source_.length; }
    // What the bank must hold for the decode's image to be stored there:
    // the image first read, byte for byte while the copy is held. A decode
    // made chunk by chunk lets go of its copy once it is done, so that the
    // copy and the decoded image are not held beside the bank's new copy
    // of it; only the digest is kept then.
    SourceIdentity Source() const override;
    // Lets go of that copy, once the bank holds the converted image.
    void DropSource() override {
        source_ = {};
        sharedSource_.reset();
    }

    // The whole PCM, read until the decoder has delivered all it announced
    // or delivers nothing (the rest stays zero), written as a layout B
    // image; empty when memory or the write fails.
    ConvertedImage DecodeWhole();

    // Chunk by chunk, for a decode that does not convert: StartImage makes
    // the image (header written, PCM zero), DecodeMore reads up to `bytes`
    // more into it. Decoded() counts
    // the PCM bytes in place; Done() once the decoder has delivered all it
    // announced, or ended before (the rest stays zero).
    bool StartImage();
    // Decodes up to `bytes` more, reopening a suspended decoder first.
    void DecodeMore(uint32_t bytes) override;
    // Lets go of the decoder and its private copy before anything is
    // decoded, to hold less until the decode is due; only the copy's digest
    // is kept. Its next DecodeMore copies the stored image again: the very
    // bytes first read are decoded as before, and the module's own
    // conversion of them (another object's merge of the same sample) is
    // taken as the decode's result. Anything else stored there since, or a
    // decoder that then answers another format or size, fails the decode.
    void Suspend() override;
    void Reopen() override { Resume(); }
    // In place: the stored image is the decode's, and the source the bank
    // held is kept until the decode is done (to be put back when it is
    // given up, and read by others meanwhile). A decode destroyed before it
    // is done puts the source back (InPlaceWriter).
    bool PlaceInBank(SampleContext context, const char16_t* name) override;
    SettledImage InBank() const override;
    bool Commit() override;
    bool Failed() const override { return failed_.load(std::memory_order_acquire); }
    uint32_t Decoded() const override { return decoded_.load(std::memory_order_acquire); }
    bool Done() const override { return done_.load(std::memory_order_acquire); }
    const uint8_t* Image() const override { return image_.get(); }
    uint32_t ImageSize() const override { return pcmSize_ + kImageOverhead; }
    const uint8_t* Pcm() const { return image_.get() + kImagePcmOffset; }
    // Lets go of the image, once the bank holds it.
    void DropImage() override { image_.reset(); }

private:
    class Session;
    // What a decoder answered when it was opened.
    struct Opened {
        HostFormatRecord format{};
        uint32_t pcmSize = 0;
        bool converting = false;
    };
    SourceDecode() = default;
    bool OpenSession(Opened& opened);
    bool TakeConversion(const StoredImageCopy& converted);
    void DecodeIntoPending(uint32_t bytes);
    void EndInBank();
    bool Resume();
    // Lets go of the private copy; its digest and length stand for it.
    void KeepOnlyDigest();
    uint32_t Read(uint8_t* into, uint32_t bytes);

    HostSnapshot host_;
    SampleHandle handle_ = 0;
    std::optional<PcmShape> wavShape_;
    StoredImageCopy source_;  // what the decoder reads, until the bank holds its result
    uint64_t sourceHash_ = 0;  // the digest of the image first read, once its copy is let go
    uint32_t sourceLength_ = 0;  // and its length
    std::unique_ptr<Session> session_;
    HostFormatRecord format_{};
    bool converting_ = false;
    uint32_t pcmSize_ = 0;
    ZeroedBuffer image_;
    std::atomic<uint32_t> decoded_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};

    // Decoding in place: the source, shared with the bank's record of the
    // decode, the chunk decoded and not yet written into the image, and the
    // image the bank holds.
    std::shared_ptr<const uint8_t[]> sharedSource_;
    uint32_t sharedLength_ = 0;
    std::vector<uint8_t> pending_;
    uint32_t pendingCount_ = 0;
    bool decoderEnded_ = false;
    InPlaceWriter inBank_;
};

}  // namespace tornello
