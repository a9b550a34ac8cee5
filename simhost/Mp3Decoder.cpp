#include "simhost/Mp3Decoder.h"

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

namespace simhost {
namespace {

MemoryStream& Stream(void* user) { return *static_cast<MemoryStream*>(user); }

mpg123_ssize_t ReadFrom(void* user, void* buffer, size_t size) {
    const uint32_t wanted = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    return static_cast<mpg123_ssize_t>(Stream(user).Read(buffer, wanted));
}

// off_t is libmpg123's own offset type for the calls without a size
// suffix: 64-bit natively, 32-bit in the MinGW build.
off_t SeekTo(void* user, off_t offset, int whence) {
    return static_cast<off_t>(SeekStream(Stream(user), offset, whence));
}

// A handle that decodes every rate and channel count to signed 16-bit.
mpg123_handle* NewHandle() {
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK) return nullptr;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (handle == nullptr) return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(handle, ReadFrom, SeekTo, nullptr) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

}  // namespace

bool Mp3Decoder::OpenSource(MemoryStream& stream) {
    stream_ = &stream;
    stream.position = 0;
    handle_ = NewHandle();
    if (handle_ == nullptr) return false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The first frame's format describes the stream; libmpg123 keeps to it.
    // The scan reads every frame header before anything is decoded, in
    // both modes: it is what tells libmpg123 a file's true frame count, and
    // the encoder's gapless trimming is only trusted when the two agree.
    if (mpg123_open_handle(handle_, &stream) != MPG123_OK ||
        mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels <= 0 || mpg123_scan(handle_) != MPG123_OK) {
        CloseSource();
        return false;
    }
    const uint16_t count = static_cast<uint16_t>(channels);
    const uint16_t blockAlign = static_cast<uint16_t>(count * 2);
    streamFormat = {1, count, static_cast<uint32_t>(rate), static_cast<uint32_t>(rate) * blockAlign,
                    blockAlign, 16, 0};
    return true;
}

bool Mp3Decoder::CountSourceFrames(uint64_t& frames) {
    const off_t length = mpg123_length(handle_);
    if (length < 0) return false;
    frames = static_cast<uint64_t>(length);
    return true;
}

void Mp3Decoder::CloseSource() {
    if (handle_ != nullptr) mpg123_delete(handle_);
    handle_ = nullptr;
}

// Opened again rather than sought: libmpg123's seek back to the first
// sample does not give the first decode's bytes everywhere (in the i686
// build, once part of the stream was decoded, they differ within the first
// two milliseconds), and a new handle decodes as the first one did.
bool Mp3Decoder::RewindSource() {
    CloseSource();
    return stream_ != nullptr && OpenSource(*stream_);
}

uint32_t Mp3Decoder::ReadSourceBytes(uint8_t* buffer, uint32_t size) {
    if (handle_ == nullptr) return 0;
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle_, buffer, size, &done);
        if (done != 0) return static_cast<uint32_t>(done);
        // MPG123_DONE at the end, or an error: the PCM ends here.
        if (result != MPG123_NEW_FORMAT && result != MPG123_OK) return 0;
    }
}

}  // namespace simhost
