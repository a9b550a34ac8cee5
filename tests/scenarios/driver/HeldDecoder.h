// A decoder whose reads a scenario can hold: it delivers another decoder's
// PCM unchanged, and before each read it tells the scenario which source it
// reads and how far it has come, on the reading thread, so that a gate
// there can keep the read waiting. Scenarios use it to hold a decode that
// runs while its music plays at a fixed place, and do things to the bank,
// the objects and the clock meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "simhost/SimDecoder.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {

struct ReadPoint {
    // PCM bytes of the source in its own format, as the decoder announced
    // them when it was opened: for a WAV source, its data chunk's size.
    uint32_t sourceBytes = 0;
    // Bytes this decoder has delivered before the read.
    uint64_t delivered = 0;
};

using BeforeRead = std::function<void(const ReadPoint&)>;

class HeldDecoder final : public simhost::SimDecoder {
public:
    HeldDecoder(simhost::SimDecoder* inner, BeforeRead beforeRead)
        : inner_(inner), beforeRead_(std::move(beforeRead)) {}

    void Release() override {
        inner_->Release();
        delete this;
    }
    int32_t Open(tornello::HostMemStream* stream) override {
        const int32_t result = inner_->Open(stream);
        point_.sourceBytes = inner_->GetDataSize();
        Mirror();
        return result;
    }
    void Close() override { inner_->Close(); }
    uint32_t GetDataSize() override { return inner_->GetDataSize(); }
    void SetPosition(uint32_t position) override { inner_->SetPosition(position); }
    int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        beforeRead_(point_);
        return Counted(inner_->Read(buffer, size, bytesRead), bytesRead);
    }
    void SetOutputFormat(const tornello::HostFormatRecord* format) override {
        inner_->SetOutputFormat(format);
        Mirror();
    }
    int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        beforeRead_(point_);
        return Counted(inner_->ReadConverted(buffer, size, bytesRead), bytesRead);
    }

private:
    ~HeldDecoder() = default;
    int32_t Counted(int32_t result, const uint32_t* bytesRead) {
        if (bytesRead != nullptr) point_.delivered += *bytesRead;
        return result;
    }
    void Mirror() {
        outputFormat = inner_->outputFormat;
        streamFormat = inner_->streamFormat;
    }

    simhost::SimDecoder* inner_;
    BeforeRead beforeRead_;
    ReadPoint point_;
};

// The standard registry (in the scenarios' decode mode), each of its
// decoders wrapped so that `beforeRead` is called before every read.
inline std::unique_ptr<simhost::SoundFormatRegistry> HeldRegistry(BeforeRead beforeRead) {
    using simhost::SoundFormatRegistry;
    std::vector<SoundFormatRegistry::Entry> entries;
    entries.push_back({u"aiff", {}});
    for (const char16_t* type : {u"wav", u"ogg", u"mp3"}) {
        const SoundFormatRegistry::Factory decoder =
            SoundFormatRegistry::DecoderFor(type, ScenarioDecodeMode());
        entries.push_back({type, [beforeRead, decoder] {
                               return new HeldDecoder(decoder(), beforeRead);
                           }});
    }
    return std::make_unique<SoundFormatRegistry>(std::move(entries));
}

}  // namespace scenarios
