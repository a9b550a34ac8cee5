// Base of the simulated host's sound decoders. A concrete decoder opens a
// decoding library on the block of the host memory stream and delivers PCM
// in its stream format; this base answers the host's decoder interface on
// top of it:
// - GetDataSize: the PCM bytes delivered in the current output format (the
//   stream format until SetOutputFormat names a PCM 16-bit format);
// - Read: stream-format PCM;
// - ReadConverted: PCM in the output format, through OutputConverter
//   (channel mix, and resampling by libsoxr where the rates differ).
// SetPosition rewinds to the start (the module only ever asks for 0).
//
// The module calls these across the host boundary, so none of them throws.
// One decoder is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "simhost/MemoryStream.h"
#include "simhost/SimDecoder.h"

namespace simhost {

class OutputConverter;

// For the libraries' seek callbacks over a memory stream: whence is
// SEEK_SET, SEEK_CUR or SEEK_END; returns the new position, or -1 (and the
// position stays) when it would leave the block.
int64_t SeekStream(MemoryStream& stream, int64_t offset, int whence);

class StreamDecoder : public SimDecoder {
public:
    void Release() final;
    int32_t Open(tornello::HostMemStream* stream) final;
    void Close() final;
    uint32_t GetDataSize() final;
    void SetPosition(uint32_t position) final;
    int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) final;
    void SetOutputFormat(const tornello::HostFormatRecord* format) final;
    int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) final;

    // Decoders created and not yet released, over all threads: tests check
    // that every one was released.
    static int Live();

protected:
    StreamDecoder();
    virtual ~StreamDecoder();

    // Opens the library on the stream's block, fills streamFormat and
    // returns the number of frames, or false when the block is not
    // readable.
    virtual bool OpenSource(MemoryStream& stream, uint64_t& frames) = 0;
    virtual void CloseSource() = 0;
    // Back to the first frame.
    virtual bool RewindSource() = 0;
    // Up to `size` bytes of stream-format PCM; returns the count, 0 at the end.
    virtual uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) = 0;
    // Up to `frames` frames as interleaved floats of full scale 1.0; returns
    // the frames read, 0 at the end.
    virtual size_t ReadSourceFloats(float* buffer, size_t frames) = 0;

private:
    bool HasOutputFormat() const;

    bool open_ = false;
    uint64_t frames_ = 0;
    std::unique_ptr<OutputConverter> converter_;
    static std::atomic<int> live_;
};

}  // namespace simhost
