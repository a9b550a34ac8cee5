// Base of the simulated host's sound decoders. A concrete decoder opens a
// decoding library on the block of the host memory stream and delivers PCM
// in its stream format; this base answers the host's decoder interface on
// top of it, decoding at Open or as it is read (DecodeMode), and delivering
// all a read asks for or less (DecodeReads):
// - GetDataSize: the PCM bytes delivered in the current output format (the
//   stream format until SetOutputFormat names a PCM 16-bit format);
// - Read: stream-format PCM;
// - ReadConverted: PCM in the output format, made from the same
//   stream-format PCM that Read delivers, through OutputConverter (channel
//   mix, and resampling by libsoxr where the rates differ).
// Both modes deliver the same bytes for any sizes of reads: the PCM is one
// byte sequence, whether it was decoded at Open or is decoded chunk by
// chunk, and the converter takes it in fixed chunks whatever the caller
// asks for. Short reads only cut each read down before it is served, so
// they deliver that same sequence too, in more reads. A fresh converter
// (DecodeConverter) is the exception: its converting reads deliver the
// exact conversion only when one read asks for all of it.
// SetPosition rewinds to the start (the module only ever asks for 0).
//
// The module calls these across the host boundary, so none of them throws.
// One decoder is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "simhost/DecodeConverter.h"
#include "simhost/DecodeMode.h"
#include "simhost/DecodeReads.h"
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

    // Makes the converter keep or drop its state between converting reads,
    // in place of the process's setting.
    void UseConverter(DecodeConverter converter) { converterKind_ = converter; }

    // Decoders created and not yet released, over all threads: tests check
    // that every one was released.
    static int Live();

    // The most stream-format PCM a streaming decoder decodes ahead of the
    // caller (the converting read holds a few chunks of OutputConverter's
    // own besides).
    static constexpr uint32_t kChunkBytes = 16384;
    // The chunk in frames that a fresh converter takes its input in.
    static constexpr size_t kFreshChunkFrames = 4093;

protected:
    StreamDecoder(DecodeMode mode, DecodeReads reads);
    virtual ~StreamDecoder();

    // Opens the library on the stream's block and fills streamFormat (PCM
    // or float that PcmToFloat reads); false when the block is not
    // readable. The stream stays attached until the decoder is closed.
    virtual bool OpenSource(MemoryStream& stream) = 0;
    // The frames the opened source announces, for a streaming decoder;
    // false when it cannot tell.
    virtual bool CountSourceFrames(uint64_t& frames) = 0;
    virtual void CloseSource() = 0;
    // Back to the first frame.
    virtual bool RewindSource() = 0;
    // Up to `size` bytes of stream-format PCM, `size` at least one frame;
    // returns the count, 0 at the end.
    virtual uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) = 0;

private:
    bool HasOutputFormat() const;
    // Decodes the whole source into pcm_ and closes it.
    bool DecodeWhole();
    // Up to `size` bytes of the stream-format PCM from the read position on.
    uint32_t Pull(uint8_t* buffer, uint32_t size);
    // ReadSourceBytes, noting that the source has moved from its start.
    uint32_t ReadSource(uint8_t* buffer, uint32_t size);
    // The next chunk of the source into pcm_; false at the end.
    bool Refill();
    // Up to `frames` frames as interleaved floats, for the converter.
    size_t PullFloats(float* buffer, size_t frames);

    const DecodeMode mode_;
    const DecodeReads reads_;
    DecodeConverter converterKind_;
    uint64_t converted_ = 0;  // bytes the converting reads delivered since the start
    bool open_ = false;
    bool sourceOpen_ = false;
    bool sourceRead_ = false;  // read from since it was opened or rewound
    uint64_t frames_ = 0;
    // At open: the whole PCM. Streaming: the chunk decoded last.
    std::vector<uint8_t> pcm_;
    size_t pcmRead_ = 0;  // bytes of pcm_ delivered
    size_t pcmEnd_ = 0;   // bytes of pcm_ that hold PCM
    std::vector<uint8_t> staging_;  // stream-format bytes on their way to floats
    std::unique_ptr<OutputConverter> converter_;
    static std::atomic<int> live_;
};

}  // namespace simhost
