/*
 * Converts float frames pulled from a source callback into little-endian 16-bit PCM bytes at
 * another channel count and rate, capped at a set number of output frames. Read drains pending_
 * and calls Produce to refill it. Produce takes a chunk from PullMixed directly when the rates are
 * equal; otherwise it takes the chunk from soxr, which calls SoxrInput and so PullMixed when it
 * needs input. PullMixed fills input_ from the source and copies or averages channels into mixed_.
 * framesLeft_ counts down the frames still allowed.
 */
#include "simhost/OutputConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace simhost {
namespace {

int16_t ToInt16(float value) {
    // +1.0 scales to 32768 and is clamped to 32767; values are rounded to the nearest integer.
    const long scaled = std::lrint(static_cast<double>(value) * 32768.0);
    return static_cast<int16_t>(std::clamp(scaled, -32768L, 32767L));
}

}  // namespace

uint64_t OutputConverter::OutputFrames(uint64_t inFrames, uint32_t inRate, uint32_t outRate) {
    if (inRate == 0) return 0;
    if (inRate == outRate) return inFrames;
    // floor(inFrames * outRate / inRate + 1/2) in integers.
    return (2 * inFrames * outRate + inRate) / (2 * static_cast<uint64_t>(inRate));
}

OutputConverter::OutputConverter(Source source, uint16_t inChannels, uint32_t inRate,
                                 uint16_t outChannels, uint32_t outRate, uint64_t outFrames,
                                 size_t chunkFrames)
    : chunkFrames_(chunkFrames),
      source_(std::move(source)),
      inChannels_(inChannels),
      outChannels_(outChannels),
      framesLeft_(outFrames),
      input_(chunkFrames_ * inChannels),
      mixed_(chunkFrames_ * outChannels),
      output_(chunkFrames_ * outChannels) {
    // Any zero leaves ready_ false, so Produce returns false and Read delivers nothing.
    if (inChannels_ == 0 || outChannels_ == 0 || inRate == 0 || outRate == 0) {
        ready_ = false;
        return;
    }
    if (inRate == outRate) return;
    soxr_error_t error = nullptr;
    // Interleaved float in and int16 out, so soxr does the final conversion. Without dither, the
    // same input gives the same bytes.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // Created with outChannels_ because channels are mixed before resampling.
    resampler_ = soxr_create(inRate, outRate, outChannels_, &error, &io, &quality, nullptr);
    // Pull mode: soxr asks for input through SoxrInput, in chunks of up to chunkFrames_.
    if (error == nullptr) error = soxr_set_input_fn(resampler_, SoxrInput, this, chunkFrames_);
    ready_ = error == nullptr;
}

OutputConverter::~OutputConverter() { soxr_delete(resampler_); }

size_t OutputConverter::SoxrInput(void* self, const void** data, size_t requested) {
    auto* converter = static_cast<OutputConverter*>(self);
    *data = converter->mixed_.data();
    (void)requested;  // never above the chunk PullMixed reads
    return converter->PullMixed();
}

size_t OutputConverter::PullMixed() {
    size_t frames = 0;
    // The source may deliver fewer frames than asked, so it is called again; 0 means it has no
    // more.
    while (frames < chunkFrames_) {
        const size_t got = source_(input_.data() + frames * inChannels_, chunkFrames_ - frames);
        if (got == 0) break;
        frames += got;
    }
    const float* in = input_.data();
    float* out = mixed_.data();
    for (size_t f = 0; f < frames; ++f, in += inChannels_, out += outChannels_) {
        if (inChannels_ == outChannels_) {
            std::copy(in, in + inChannels_, out);
            continue;
        }
        float sum = 0.0f;
        for (uint16_t c = 0; c < inChannels_; ++c) sum += in[c];
        // With differing channel counts, every output channel gets the input average: stereo 0.2
        // and 0.6 become mono 0.4, and mono is duplicated to every channel.
        std::fill(out, out + outChannels_, sum / static_cast<float>(inChannels_));
    }
    return frames;
}

bool OutputConverter::Produce() {
    if (!ready_ || framesLeft_ == 0) return false;
    size_t frames = 0;
    if (resampler_ != nullptr) {
        frames = soxr_output(resampler_, output_.data(), chunkFrames_);
    } else {
        frames = PullMixed();
        for (size_t i = 0; i < frames * outChannels_; ++i) output_[i] = ToInt16(mixed_[i]);
    }
    // Trims the last chunk so that the total output never passes outFrames, even when the
    // resampler delivers more.
    frames = static_cast<size_t>(std::min<uint64_t>(frames, framesLeft_));
    framesLeft_ -= frames;
    pending_.resize(frames * outChannels_ * sizeof(int16_t));
    for (size_t i = 0; i < frames * outChannels_; ++i) {
        // Written low byte first, whatever the machine's byte order.
        const uint16_t bits = static_cast<uint16_t>(output_[i]);
        pending_[2 * i] = static_cast<uint8_t>(bits);
        pending_[2 * i + 1] = static_cast<uint8_t>(bits >> 8);
    }
    pendingOffset_ = 0;
    // False once neither the source nor the resampler yields frames, which ends Read short.
    return frames != 0;
}

uint32_t OutputConverter::Read(uint8_t* buffer, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        // Refills only once pending_ is drained; at the end Read returns fewer bytes than asked.
        if (pendingOffset_ == pending_.size() && !Produce()) break;
        const size_t count = std::min<size_t>(size - done, pending_.size() - pendingOffset_);
        std::memcpy(buffer + done, pending_.data() + pendingOffset_, count);
        pendingOffset_ += count;
        done += static_cast<uint32_t>(count);
    }
    return done;
}

}  // namespace simhost
