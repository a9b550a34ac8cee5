#include "simhost/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace simhost {
namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Mpg123 = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A handle that decodes every rate and channel count to signed 16-bit.
Mpg123 NewHandle() {
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK) return nullptr;
    Mpg123 handle(mpg123_new(nullptr, nullptr));
    if (!handle) return nullptr;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(handle.get()) != MPG123_OK) return nullptr;
    return handle;
}

}  // namespace

bool Mp3Decoder::OpenSource(MemoryStream& stream, uint64_t& frames) {
    Mpg123 handle = NewHandle();
    if (!handle) return false;
    stream.position = 0;
    uint8_t input[16384];
    for (uint32_t got; (got = stream.Read(input, sizeof input)) > 0;) {
        if (mpg123_feed(handle.get(), input, got) != MPG123_OK) return false;
    }

    pcm_.clear();
    position_ = 0;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    uint8_t output[32768];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle.get(), output, sizeof output, &done);
        pcm_.insert(pcm_.end(), output, output + done);
        if (result == MPG123_NEW_FORMAT) {
            // The first format describes the stream; libmpg123 keeps to it.
            if (rate == 0) mpg123_getformat(handle.get(), &rate, &channels, &encoding);
        } else if (result != MPG123_OK) {
            break;  // MPG123_NEED_MORE: all fed bytes decoded; or an error
        }
    }
    if (rate <= 0 || channels <= 0 || pcm_.empty()) return false;

    const uint16_t count = static_cast<uint16_t>(channels);
    const uint16_t blockAlign = static_cast<uint16_t>(count * 2);
    streamFormat = {1, count, static_cast<uint32_t>(rate), static_cast<uint32_t>(rate) * blockAlign,
                    blockAlign, 16, 0};
    pcm_.resize(pcm_.size() - pcm_.size() % blockAlign);
    frames = pcm_.size() / blockAlign;
    return true;
}

void Mp3Decoder::CloseSource() {
    pcm_ = {};
    position_ = 0;
}

bool Mp3Decoder::RewindSource() {
    position_ = 0;
    return true;
}

uint32_t Mp3Decoder::ReadSourceBytes(uint8_t* buffer, uint32_t size) {
    const size_t count = std::min<size_t>(size, pcm_.size() - position_);
    std::memcpy(buffer, pcm_.data() + position_, count);
    position_ += count;
    return static_cast<uint32_t>(count);
}

size_t Mp3Decoder::ReadSourceFloats(float* buffer, size_t frames) {
    const size_t channels = streamFormat.channels;
    const size_t samples = std::min(frames * channels, (pcm_.size() - position_) / 2);
    for (size_t i = 0; i < samples; ++i) {
        const uint8_t* at = pcm_.data() + position_ + 2 * i;
        const int16_t value = static_cast<int16_t>(at[0] | (at[1] << 8));
        buffer[i] = static_cast<float>(value) / 32768.0f;
    }
    position_ += samples * 2;
    return samples / channels;
}

}  // namespace simhost
