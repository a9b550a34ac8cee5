// A sound image read through one of the simulated host's decoders, in the
// way the module reads it or in other patterns of reads, for the tests that
// hold the decode modes against each other. Header-only, so that the native
// unit tests and the wine test host share it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/HostRuntime.h"
#include "simhost/DecodeMode.h"
#include "simhost/DecodeReads.h"
#include "simhost/SimServices.h"
#include "simhost/SoundFormatRegistry.h"

namespace testsupport {

// Read, or ReadConverted to the module's WAV target, 44100 Hz mono 16-bit.
enum class PcmRead { kPlain, kConverted };

struct ReadPattern {
    const char* name;
    // Sizes of the reads, taken in turn until a read delivers nothing;
    // empty: one read of GetDataSize bytes, as the module reads.
    std::vector<uint32_t> sizes;
    // Bytes read first, in one read, before SetPosition(0) starts again.
    uint32_t rewindAfter = 0;
};

// One of the reads that delivered DecoderOutput::pcm.
struct ReadCall {
    uint32_t asked = 0;
    uint32_t delivered = 0;
};

struct DecoderOutput {
    bool opened = false;
    uint32_t dataSize = 0;     // GetDataSize before the reads
    uint16_t frameBytes = 0;   // of the PCM read: the stream's or the output format's
    std::vector<uint8_t> pcm;  // every byte the reads delivered
    std::vector<ReadCall> calls;
};

// Opens the decoder that `typeName` has in a registry of `mode` and `reads`
// on `image`, asks its size and SetPosition(0), as the module does, then
// reads in `pattern`. `detachAfterOpen` lets the memory stream go right
// after Open.
inline DecoderOutput ReadThroughDecoder(simhost::DecodeMode mode, std::u16string_view typeName,
                                        const std::vector<uint8_t>& image, PcmRead read,
                                        const ReadPattern& pattern, bool detachAfterOpen = false,
                                        simhost::DecodeReads reads = simhost::kDefaultDecodeReads) {
    DecoderOutput out;
    const auto create = simhost::SoundFormatRegistry::DecoderFor(typeName, mode, reads);
    if (!create) return out;
    simhost::SimDecoder* decoder = create();
    tornello::HostMemStream stream;
    simhost::MemStreamInit(&stream);
    simhost::MemStreamAttach(&stream, image.data(), static_cast<uint32_t>(image.size()));
    out.opened = decoder->Open(&stream) != 0;
    if (detachAfterOpen) simhost::MemStreamDetach(&stream, image.data());
    if (read == PcmRead::kConverted) {
        const tornello::HostFormatRecord target{1, 1, 44100, 88200, 2, 16, 0};
        decoder->SetOutputFormat(&target);
    }
    out.dataSize = decoder->GetDataSize();
    out.frameBytes = read == PcmRead::kConverted ? decoder->outputFormat.blockAlign
                                                 : decoder->streamFormat.blockAlign;
    decoder->SetPosition(0);

    // Reads of `size` bytes into `pcm`; returns the count delivered.
    auto readOnce = [&](std::vector<uint8_t>& pcm, uint32_t size) {
        std::vector<uint8_t> buffer(size);
        uint32_t got = 0;
        if (read == PcmRead::kConverted) {
            decoder->ReadConverted(buffer.data(), size, &got);
        } else {
            decoder->Read(buffer.data(), size, &got);
        }
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got);
        out.calls.push_back({size, got});
        return got;
    };
    // A runaway decoder stops the reads somewhat past its announced size.
    const size_t limit = size_t{out.dataSize} + 65536;
    auto readAll = [&](std::vector<uint8_t>& pcm, size_t upTo) {
        if (pattern.sizes.empty()) {
            readOnce(pcm, out.dataSize);
            readOnce(pcm, 4096);  // past the end: nothing more
            return;
        }
        for (size_t turn = 0; pcm.size() < upTo; ++turn) {
            if (readOnce(pcm, pattern.sizes[turn % pattern.sizes.size()]) == 0) break;
        }
    };
    if (pattern.rewindAfter != 0) {
        std::vector<uint8_t> first;
        readOnce(first, pattern.rewindAfter);
        decoder->SetPosition(0);
        out.calls.clear();
    }
    readAll(out.pcm, limit);

    if (!detachAfterOpen) simhost::MemStreamDetach(&stream, image.data());
    decoder->Close();
    decoder->Release();
    simhost::MemStreamDestroy(&stream);
    return out;
}

}  // namespace testsupport
