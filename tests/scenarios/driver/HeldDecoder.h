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

#include "simhost/WrappedDecoder.h"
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

class HeldDecoder final : public simhost::WrappedDecoder {
public:
    HeldDecoder(simhost::SimDecoder* inner, scenarios::BeforeRead beforeRead)
        : WrappedDecoder(inner), beforeRead_(std::move(beforeRead)) {}

private:
    ~HeldDecoder() override = default;
    void Opened() override { point_.sourceBytes = Inner().GetDataSize(); }
    uint32_t BeforeRead(uint32_t size) override {
        point_.delivered = Delivered();
        beforeRead_(point_);
        return size;
    }

    scenarios::BeforeRead beforeRead_;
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
