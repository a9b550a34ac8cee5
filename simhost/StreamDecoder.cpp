/*
 * Turns a source that is read in fixed chunks into PCM reads for the host. Open checks the frame
 * size, then either decodes everything into one buffer or only counts the frames. Read hands out
 * buffered or freshly read bytes, and ReadConverted puts an OutputConverter, fed through
 * PullFloats, in front of those same reads. SetPosition always goes back to the first frame and
 * rewinds the source only when it has been read. The converter setting is read when a decoder is
 * built, so changing it affects only decoders made afterwards.
 */
#include "simhost/StreamDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "simhost/OutputConverter.h"
#include "simhost/PcmToFloat.h"

namespace simhost {

std::atomic<int> StreamDecoder::live_{0};

namespace {
std::atomic<DecodeConverter> converterSetting{DecodeConverter::kCarried};
}  // namespace

void SetDecodeConverter(DecodeConverter converter) { converterSetting.store(converter); }
DecodeConverter CurrentDecodeConverter() { return converterSetting.load(); }

StreamDecoder::StreamDecoder(DecodeMode mode, DecodeReads reads)
    : mode_(mode), reads_(reads), converterKind_(CurrentDecodeConverter()) {
    ++live_;
}

StreamDecoder::~StreamDecoder() { --live_; }

int StreamDecoder::Live() { return live_.load(); }

void StreamDecoder::Release() {
    Close();
    delete this;
}

int32_t StreamDecoder::Open(tornello::HostMemStream* stream) {
    Close();
    // A null stream fails after the Close has run, so a failed reopen leaves the decoder closed.
    if (stream == nullptr) return 0;
    try {
        sourceOpen_ = OpenSource(*StreamIn(stream));
        const uint16_t frameBytes = streamFormat.blockAlign;
        // blockAlign must not be 0, since DecodeWhole divides by it, and must be no larger than a
        // chunk; otherwise the decoder stays closed.
        if (sourceOpen_ && frameBytes != 0 && frameBytes <= kChunkBytes) {
            open_ = mode_ == DecodeMode::kAtOpen ? DecodeWhole() : CountSourceFrames(frames_);
        }
    } catch (...) {
        open_ = false;
    }
    if (!open_) {
        Close();
        // Clearing it ensures that no format from a failed source stays visible.
        streamFormat = {};
    }
    return open_ ? 1 : 0;
}

bool StreamDecoder::DecodeWhole() {
    std::vector<uint8_t> whole;
    while (Refill()) whole.insert(whole.end(), pcm_.begin(), pcm_.begin() + pcmEnd_);
    CloseSource();
    sourceOpen_ = false;
    // A trailing partial frame is dropped: with blockAlign 4, ten bytes keep eight, which is two
    // frames.
    whole.resize(whole.size() - whole.size() % streamFormat.blockAlign);
    frames_ = whole.size() / streamFormat.blockAlign;
    pcm_ = std::move(whole);
    pcmRead_ = 0;
    pcmEnd_ = pcm_.size();
    return true;
}

void StreamDecoder::Close() {
    converter_.reset();
    converted_ = 0;
    // DecodeWhole has already closed the source, and the flag keeps CloseSource from running
    // twice.
    if (sourceOpen_) CloseSource();
    sourceOpen_ = false;
    sourceRead_ = false;
    open_ = false;
    frames_ = 0;
    pcm_ = {};
    staging_ = {};
    pcmRead_ = 0;
    pcmEnd_ = 0;
}

bool StreamDecoder::HasOutputFormat() const {
    return outputFormat.formatTag == 1 && outputFormat.bitsPerSample == 16 &&
           outputFormat.channels != 0 && outputFormat.sampleRate != 0;
}

uint32_t StreamDecoder::GetDataSize() {
    if (!open_) return 0;
    // frames_ is 64-bit, so the product cannot overflow before the clamp: 1000 frames with
    // blockAlign 4 answer 4000.
    uint64_t bytes = frames_ * streamFormat.blockAlign;
    if (HasOutputFormat()) {
        const uint64_t frames =
            OutputConverter::OutputFrames(frames_, streamFormat.sampleRate, outputFormat.sampleRate);
        bytes = frames * outputFormat.channels * 2;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

// The position asked for is not used, and every call goes back to the first frame; in kAtOpen mode
// pcm_ still holds the whole decode, so resetting the read index restarts it.
void StreamDecoder::SetPosition(uint32_t) {
    converter_.reset();
    converted_ = 0;
    pcmRead_ = 0;
    if (mode_ == DecodeMode::kStreaming) {
        pcmEnd_ = 0;
        // A source not read from since it was opened or rewound is at its
        // first frame already (the module sets the position right after
        // Open), and a rewind can cost as much as the Open.
        if (sourceOpen_ && sourceRead_) RewindSource();
        sourceRead_ = false;
    }
}

uint32_t StreamDecoder::ReadSource(uint8_t* buffer, uint32_t size) {
    sourceRead_ = true;
    return ReadSourceBytes(buffer, size);
}

bool StreamDecoder::Refill() {
    pcm_.resize(kChunkBytes);
    pcmRead_ = 0;
    // A read of 0 marks the end, and a chunk may come back shorter than kChunkBytes.
    pcmEnd_ = sourceOpen_ ? ReadSource(pcm_.data(), kChunkBytes) : 0;
    return pcmEnd_ != 0;
}

uint32_t StreamDecoder::Pull(uint8_t* buffer, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        if (pcmRead_ == pcmEnd_) {
            // In kAtOpen mode the whole decode is already in pcm_, so an empty buffer means the
            // end.
            if (mode_ == DecodeMode::kAtOpen || !sourceOpen_) break;
            // A chunk or more still wanted: decoded straight into the
            // caller's buffer, without a copy.
            if (size - done >= kChunkBytes) {
                const uint32_t count = ReadSource(buffer + done, size - done);
                if (count == 0) break;
                done += count;
                continue;
            }
            if (!Refill()) break;
        }
        const size_t count = std::min<size_t>(size - done, pcmEnd_ - pcmRead_);
        std::memcpy(buffer + done, pcm_.data() + pcmRead_, count);
        pcmRead_ += count;
        done += static_cast<uint32_t>(count);
    }
    return done;
}

size_t StreamDecoder::PullFloats(float* buffer, size_t frames) {
    const size_t frameBytes = streamFormat.blockAlign;
    staging_.resize(frames * frameBytes);
    // Only whole frames are converted: if Pull returns 10 bytes with a frame size of 4, two frames
    // are converted.
    const size_t got = Pull(staging_.data(), static_cast<uint32_t>(staging_.size())) / frameBytes;
    PcmToFloat(staging_.data(), got * streamFormat.channels, streamFormat.formatTag,
               streamFormat.bitsPerSample, buffer);
    return got;
}

int32_t StreamDecoder::Read(void* buffer, uint32_t size, uint32_t* bytesRead) {
    uint32_t done = 0;
    if (open_ && buffer != nullptr) {
        try {
            const uint32_t allowed = ReadAllowance(reads_, size, streamFormat.blockAlign);
            done = Pull(static_cast<uint8_t*>(buffer), allowed);
        } catch (...) {
        }
    }
    // done stays 0 when Pull throws, and *bytesRead is written even on a closed decoder.
    if (bytesRead != nullptr) *bytesRead = done;
    return done != 0 ? 1 : 0;
}

void StreamDecoder::SetOutputFormat(const tornello::HostFormatRecord* format) {
    if (format == nullptr) return;
    outputFormat = *format;
    // Dropping the converter makes the next ReadConverted build one for the new format.
    converter_.reset();
    converted_ = 0;
}

int32_t StreamDecoder::ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) {
    if (!HasOutputFormat()) return Read(buffer, size, bytesRead);
    uint32_t done = 0;
    // Copies: the format records are packed, and make_unique takes its
    // arguments by reference.
    const uint16_t inChannels = streamFormat.channels;
    const uint16_t inBits = streamFormat.bitsPerSample;
    // Only a layout that the float conversion handles, packed without padding, is read; stereo
    // 16-bit needs blockAlign 4.
    const bool readable = FloatReadable(streamFormat.formatTag, inBits) &&
                          streamFormat.blockAlign == inChannels * (inBits / 8);
    if (open_ && readable && buffer != nullptr) {
        try {
            const uint32_t frameBytes = outputFormat.channels * 2u;
            // With kFresh every call builds its converter anew; with kCarried one converter is
            // kept until SetPosition, Close or SetOutputFormat drops it.
            if (converterKind_ == DecodeConverter::kFresh) converter_.reset();
            if (!converter_) {
                const uint32_t inRate = streamFormat.sampleRate;
                const uint16_t outChannels = outputFormat.channels;
                const uint32_t outRate = outputFormat.sampleRate;
                const uint64_t frames = OutputConverter::OutputFrames(frames_, inRate, outRate);
                // A converter rebuilt partway through stops at the same total: with 1000 output
                // frames and 2400 bytes of stereo already converted (600 frames), 400 frames are
                // left.
                const uint64_t left = frames - std::min(frames, converted_ / frameBytes);
                // A fresh converter takes its input in chunks of its own
                // (a prime number of frames, which no reader's size divides):
                // what it takes in beyond the read that made it is lost.
                const size_t chunk = converterKind_ == DecodeConverter::kFresh
                                         ? kFreshChunkFrames
                                         : OutputConverter::kChunkFrames;
                converter_ = std::make_unique<OutputConverter>(
                    [this](float* out, size_t count) { return PullFloats(out, count); },
                    inChannels, inRate, outChannels, outRate, left, chunk);
            }
            const uint32_t allowed = ReadAllowance(reads_, size, frameBytes);
            if (converter_->Ready()) done = converter_->Read(static_cast<uint8_t*>(buffer), allowed);
            // converted_ grows with each read even in kFresh mode, and the next converter's
            // remaining count is worked out from it.
            converted_ += done;
        } catch (...) {
        }
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return done != 0 ? 1 : 0;
}

int64_t SeekStream(MemoryStream& stream, int64_t offset, int whence) {
    int64_t base = 0;
    // Any whence other than SEEK_CUR or SEEK_END counts from 0.
    if (whence == SEEK_CUR) base = stream.position;
    if (whence == SEEK_END) base = stream.length;
    const int64_t target = base + offset;
    // The end itself is a valid target: with a length of 100, SEEK_END with -10 gives 90, while
    // SEEK_CUR with +200 from 0 answers -1 and leaves the position unchanged.
    if (target < 0 || target > static_cast<int64_t>(stream.length)) return -1;
    stream.position = static_cast<uint32_t>(target);
    return target;
}

}  // namespace simhost
