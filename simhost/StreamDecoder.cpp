#include "simhost/StreamDecoder.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

#include "simhost/OutputConverter.h"

namespace simhost {

std::atomic<int> StreamDecoder::live_{0};

StreamDecoder::StreamDecoder() { ++live_; }

StreamDecoder::~StreamDecoder() { --live_; }

int StreamDecoder::Live() { return live_.load(); }

void StreamDecoder::Release() {
    Close();
    delete this;
}

int32_t StreamDecoder::Open(tornello::HostMemStream* stream) {
    Close();
    if (stream == nullptr) return 0;
    try {
        open_ = OpenSource(*StreamIn(stream), frames_);
    } catch (...) {
        open_ = false;
    }
    if (!open_) {
        frames_ = 0;
        streamFormat = {};
    }
    return open_ ? 1 : 0;
}

void StreamDecoder::Close() {
    converter_.reset();
    if (open_) CloseSource();
    open_ = false;
    frames_ = 0;
}

bool StreamDecoder::HasOutputFormat() const {
    return outputFormat.formatTag == 1 && outputFormat.bitsPerSample == 16 &&
           outputFormat.channels != 0 && outputFormat.sampleRate != 0;
}

uint32_t StreamDecoder::GetDataSize() {
    if (!open_) return 0;
    uint64_t bytes = frames_ * streamFormat.blockAlign;
    if (HasOutputFormat()) {
        const uint64_t frames =
            OutputConverter::OutputFrames(frames_, streamFormat.sampleRate, outputFormat.sampleRate);
        bytes = frames * outputFormat.channels * 2;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

void StreamDecoder::SetPosition(uint32_t) {
    converter_.reset();
    if (open_) RewindSource();
}

int32_t StreamDecoder::Read(void* buffer, uint32_t size, uint32_t* bytesRead) {
    uint32_t done = 0;
    if (open_ && buffer != nullptr) {
        try {
            auto* bytes = static_cast<uint8_t*>(buffer);
            while (done < size) {
                const uint32_t count = ReadSourceBytes(bytes + done, size - done);
                if (count == 0) break;
                done += count;
            }
        } catch (...) {
        }
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return done != 0 ? 1 : 0;
}

void StreamDecoder::SetOutputFormat(const tornello::HostFormatRecord* format) {
    if (format == nullptr) return;
    outputFormat = *format;
    converter_.reset();
}

int32_t StreamDecoder::ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) {
    if (!HasOutputFormat()) return Read(buffer, size, bytesRead);
    uint32_t done = 0;
    if (open_ && buffer != nullptr) {
        try {
            if (!converter_) {
                // Copies: the format records are packed, and make_unique
                // takes its arguments by reference.
                const uint16_t inChannels = streamFormat.channels;
                const uint32_t inRate = streamFormat.sampleRate;
                const uint16_t outChannels = outputFormat.channels;
                const uint32_t outRate = outputFormat.sampleRate;
                const uint64_t frames = OutputConverter::OutputFrames(frames_, inRate, outRate);
                converter_ = std::make_unique<OutputConverter>(
                    [this](float* out, size_t count) { return ReadSourceFloats(out, count); },
                    inChannels, inRate, outChannels, outRate, frames);
            }
            if (converter_->Ready()) done = converter_->Read(static_cast<uint8_t*>(buffer), size);
        } catch (...) {
        }
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return done != 0 ? 1 : 0;
}

int64_t SeekStream(MemoryStream& stream, int64_t offset, int whence) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = stream.position;
    if (whence == SEEK_END) base = stream.length;
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(stream.length)) return -1;
    stream.position = static_cast<uint32_t>(target);
    return target;
}

}  // namespace simhost
