// Fuzz target of the conversion of a bank sample to a layout B WAV image,
// against a sound-format registry and a decoder that answer whatever the
// input says: format counts that change while the module asks, missing
// entries, names and decoders, sizes from 0 to 4 GiB, short reads, reads
// that claim more than was asked, formats that change, error codes. Each
// answer takes the next bytes of the input, in the order the module asks
// (zeros past its end).
//
// As in the 32-bit DLL, an allocation above 1.5 GiB fails: the target is
// linked with the C allocator's malloc, calloc and free wrapped
// (tests/fuzz/CMakeLists.txt), and the wrappers refuse such sizes. A
// zeroed block of 64 MiB or more that is granted is mapped from the system
// untouched, as a 32-bit process gets it, rather than taken from the
// sanitizer's heap, whose bookkeeping for it costs a fifth of a second.
// Conversions that succeed with large sizes go the same way as small ones
// and cost far more, so the sizes that succeed are mostly small, while
// every size whose allocations fail is reached.
//
// Checked: every decoder made is closed and released once; no service is
// called with arguments the host refuses; a converted sample holds a
// layout B image of exactly the size the decoder last announced, in the
// format it gave (the stream format after opening, or the output format
// once set), holding what each of the decoder's reads wrote, where it wrote
// it (a later read over an earlier one), and zeros everywhere else, read
// until the decoder claimed nothing or claimed all it announced; a
// sample not converted keeps its image, and so does one whose PCM or image
// would not fit under the cap.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "host/HostRuntime.h"
#include "host/HostSnapshot.h"
#include "simhost/SimDecoder.h"
#include "simhost/SimHost.h"
#include "wav/SampleConversion.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void __real_free(void* block);
}

namespace {

constexpr uint32_t kCap = 1536u << 20;          // the largest allocation that succeeds
constexpr size_t kMappedFrom = size_t{64} << 20; // zeroed blocks mapped untouched
constexpr uint32_t kCheapSuccess = 1u << 16;    // PCM sizes that convert quickly
constexpr uint32_t kImageOverhead = 47;         // layout B around its PCM
constexpr uint32_t kMostWritten = 1u << 16;     // bytes a decoder writes at most

void Check(bool condition) {
    if (!condition) std::abort();
}

// The blocks mapped for large zeroed allocations, so that free knows them.
// Written by the fuzzing thread only; read by any thread that frees.
struct MappedBlock {
    std::atomic<void*> at{nullptr};
    std::atomic<size_t> size{0};
};
MappedBlock mappedBlocks[4];

void* MapZeroed(size_t size) {
    for (MappedBlock& block : mappedBlocks) {
        if (block.at.load() != nullptr) continue;
        void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return nullptr;
        block.size = size;
        block.at = at;
        return at;
    }
    return nullptr;  // more large blocks at once than a 32-bit process could hold
}

bool UnmapIfMapped(void* at) {
    for (MappedBlock& block : mappedBlocks) {
        if (at == nullptr || block.at.load() != at) continue;
        munmap(at, block.size.load());
        block.at = nullptr;
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size) { return size > kCap ? nullptr : __real_malloc(size); }

void* __wrap_calloc(size_t count, size_t size) {
    if (count != 0 && size > SIZE_MAX / count) return nullptr;
    const size_t total = count * size;
    if (total > kCap) return nullptr;
    return total >= kMappedFrom ? MapZeroed(total) : __real_calloc(count, size);
}

void __wrap_free(void* block) {
    if (!UnmapIfMapped(block)) __real_free(block);
}

}  // extern "C"

namespace {

// The input, read as the module asks.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t{Byte()} << (8 * i);
        return value;
    }

    tornello::HostFormatRecord Record() {
        uint8_t bytes[18];
        for (uint8_t& byte : bytes) byte = Byte();
        return {tornello::GetLe16(bytes), tornello::GetLe16(bytes + 2), tornello::GetLe32(bytes + 4),
                tornello::GetLe32(bytes + 8), tornello::GetLe16(bytes + 12),
                tornello::GetLe16(bytes + 14), tornello::GetLe16(bytes + 16)};
    }

    // A data size: small; up to 1 MiB now and then; any 32-bit value; or
    // one at the edges: just around the cap (the PCM fits and the image
    // does not) and around 4 GiB (4294967248, the largest size whose image
    // a 32-bit length holds, and the sizes past it). Sizes whose
    // conversion would succeed with more than 64 KiB of PCM go the same
    // way as smaller ones and cost far more: a 32-bit value among them is
    // taken below 64 KiB.
    uint32_t Size() {
        const uint8_t mode = Byte();
        const uint32_t value = U32();
        const uint32_t near = value & 63;
        switch (mode % 8) {
            case 5: return value % (1u << 20);
            case 6:
                return value >= kCheapSuccess && value < kCap - kImageOverhead + 1
                           ? value % kCheapSuccess
                           : value;
            case 7:
                switch ((value >> 8) % 4) {
                    case 0: return kCap - kImageOverhead + 1 + near;
                    case 1: return UINT32_MAX - kImageOverhead - near;
                    case 2: return UINT32_MAX - near;
                    default: return near;
                }
            default: return value % 4096;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One read: `written` bytes Pattern(0), Pattern(1), ... from `at` on, and
// the count the decoder claimed.
struct ReadCall {
    const uint8_t* at;
    uint32_t asked;
    uint32_t written;
    uint32_t claimed;
};

// What the decoders went through, for the checks.
struct Tally {
    int made = 0;
    int closed = 0;
    int released = 0;
    uint32_t lastSize = 0;         // the last data size announced
    std::vector<ReadCall> reads;   // in order
    bool outputSet = false;
    tornello::HostFormatRecord streamAfterOpen{};
    tornello::HostFormatRecord outputAfterSet{};
};

uint8_t Pattern(uint32_t index) { return static_cast<uint8_t>(index * 31u + 7u); }

class FuzzDecoder final : public simhost::SimDecoder {
public:
    FuzzDecoder(Script& script, Tally& tally) : script_(script), tally_(tally) {
        streamFormat = script.Record();
        ++tally.made;
    }
    void Release() override {
        ++tally_.released;
        delete this;
    }
    int32_t Open(tornello::HostMemStream*) override {
        const int32_t result = static_cast<int8_t>(script_.Byte());
        tally_.streamAfterOpen = streamFormat;
        return result;
    }
    void Close() override { ++tally_.closed; }
    uint32_t GetDataSize() override {
        tally_.lastSize = script_.Size();
        // The formats may change whenever the decoder is asked something.
        const uint8_t change = script_.Byte();
        if (change & 1) streamFormat = script_.Record();
        if (change & 2) outputFormat = script_.Record();
        return tally_.lastSize;
    }
    void SetPosition(uint32_t) override {}
    int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        return Fill(buffer, size, bytesRead);
    }
    void SetOutputFormat(const tornello::HostFormatRecord* format) override {
        const uint8_t how = script_.Byte();
        outputFormat = how & 1 ? script_.Record() : *format;
        if (how & 2) streamFormat = script_.Record();
        tally_.outputSet = true;
        tally_.outputAfterSet = outputFormat;
    }
    int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        return Fill(buffer, size, bytesRead);
    }

private:
    ~FuzzDecoder() = default;

    // Writes none, all or some of the bytes asked for (at most
    // kMostWritten), and claims it wrote as many, all, more or anything.
    int32_t Fill(void* buffer, uint32_t size, uint32_t* bytesRead) {
        const uint8_t how = script_.Byte();
        const uint32_t some = script_.U32();
        uint32_t written = how % 3 == 0   ? 0
                           : how % 3 == 1 ? size
                                          : static_cast<uint32_t>(some % (uint64_t{size} + 1));
        if (written > kMostWritten) written = kMostWritten;
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < written; ++i) bytes[i] = Pattern(i);
        switch ((how >> 2) % 4) {
            case 0: *bytesRead = written; break;
            case 1: *bytesRead = size; break;
            case 2: *bytesRead = size + 1 + some % 4096; break;
            default: *bytesRead = some; break;
        }
        tally_.reads.push_back({bytes, size, written, *bytesRead});
        return static_cast<int8_t>(script_.Byte());
    }

    Script& script_;
    Tally& tally_;
};

class FuzzRegistry final : public tornello::HostSoundFormatRegistry {
public:
    FuzzRegistry(Script& script, Tally& tally) : script_(script), tally_(tally) {
        static const char16_t* const kNames[] = {u"wav", u"ogg", u"mp3", u"WAV", u"aiff", nullptr};
        const int count = script.Byte() % 5;
        for (int i = 0; i < count; ++i) {
            const uint8_t entry = script.Byte();
            records_.push_back({kNames[entry % 6]});
            missing_.push_back((entry & 0x08) != 0);
            noDecoder_.push_back((entry & 0x10) != 0);
        }
        varyingCount_ = (script.Byte() & 1) != 0;
    }

    int32_t FormatCount() override {
        if (!varyingCount_) return static_cast<int32_t>(records_.size());
        return static_cast<int32_t>(script_.Byte() % 7) - 1;
    }
    tornello::HostSoundDecoder* CreateDecoder(int32_t position) override {
        if (!Valid(position) || noDecoder_[static_cast<size_t>(position)]) return nullptr;
        return new FuzzDecoder(script_, tally_);
    }
    const tornello::HostFormatEntry* FormatEntry(int32_t position) override {
        if (!Valid(position) || missing_[static_cast<size_t>(position)]) return nullptr;
        return &records_[static_cast<size_t>(position)];
    }

private:
    bool Valid(int32_t position) const {
        return position >= 0 && static_cast<size_t>(position) < records_.size();
    }

    Script& script_;
    Tally& tally_;
    std::vector<tornello::HostFormatEntry> records_;
    std::vector<bool> missing_, noDecoder_;
    bool varyingCount_ = false;
};

// The stored image: a first few bytes that tell one type or another, then
// bytes of the input.
std::vector<uint8_t> SourceImage(Script& script) {
    static const std::string kStarts[] = {"RIFF", "OggS", "ID3", "\xFF", "MThd"};
    const std::string& start = kStarts[script.Byte() % 5];
    std::vector<uint8_t> image(start.begin(), start.end());
    const int extra = script.Byte() % 32;
    for (int i = 0; i < extra; ++i) image.push_back(script.Byte());
    return image;
}

void CheckConverted(const std::vector<uint8_t>& image, const Tally& tally) {
    const uint32_t size = tally.lastSize;
    Check(size != 0 && size <= kCap - kImageOverhead);
    Check(image.size() == size_t{size} + kImageOverhead);
    const uint8_t* bytes = image.data();
    Check(std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0);
    Check(tornello::GetLe32(bytes + 4) == 38 + size + (size & 1));
    Check(std::memcmp(bytes + 12, "fmt ", 4) == 0 && tornello::GetLe32(bytes + 16) == 18);
    const tornello::HostFormatRecord& format =
        tally.outputSet ? tally.outputAfterSet : tally.streamAfterOpen;
    Check(std::memcmp(bytes + 20, &format, sizeof format) == 0);
    Check(std::memcmp(bytes + 38, "data", 4) == 0 && tornello::GetLe32(bytes + 42) == size);
    // The first read is at the start of the PCM; each read's bytes are
    // placed as far from there as the read's buffer was from the first's,
    // into a zeroed copy of the part that the reads reached. No read asks
    // past the end of the PCM.
    Check(!tally.reads.empty());
    const auto base = reinterpret_cast<uintptr_t>(tally.reads.front().at);
    std::vector<uint8_t> expected;
    for (const ReadCall& read : tally.reads) {
        const auto at = reinterpret_cast<uintptr_t>(read.at);
        Check(at >= base && at - base <= size && read.asked <= size - (at - base));
        const size_t offset = at - base;
        if (expected.size() < offset + read.written) expected.resize(offset + read.written);
        for (uint32_t i = 0; i < read.written; ++i) expected[offset + i] = Pattern(i);
    }
    // Only the last read may claim nothing; it claims nothing or reaches
    // the end of the PCM.
    for (size_t i = 0; i + 1 < tally.reads.size(); ++i) Check(tally.reads[i].claimed != 0);
    const ReadCall& last = tally.reads.back();
    const size_t lastEnd = reinterpret_cast<uintptr_t>(last.at) - base +
                           std::min(last.asked, last.claimed);
    Check(last.claimed == 0 || lastEnd == size);
    const uint8_t* pcm = bytes + 46;
    Check(std::equal(expected.begin(), expected.end(), pcm));
    for (size_t i = expected.size(); i < size; ++i) Check(pcm[i] == 0);
    Check(image.back() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script(data, size);
    Tally tally;
    simhost::SimHost host;
    // What the host gives beside the decoder: a registry or none, a stored
    // image or an empty one, the sample asked for or one not in the bank.
    const uint8_t hostKind = script.Byte();
    const std::vector<uint8_t> source =
        hostKind & 4 ? std::vector<uint8_t>{} : SourceImage(script);
    const int32_t stored =
        host.bank.Add(u"source", source.data(), static_cast<uint32_t>(source.size()));
    const int32_t handle = hostKind & 2 ? stored + 1 : stored;
    FuzzRegistry registry(script, tally);
    tornello::HostSnapshot snapshot;
    snapshot.context = host.context;
    snapshot.registry = hostKind & 1 ? nullptr : &registry;

    const bool converted = tornello::ConvertSampleToWav(snapshot, handle, u"converted");

    Check(tally.made == tally.released && tally.closed == tally.released);
    Check(!converted || (hostKind & 7) == 0);
    Check(host.ContractErrors() == 0);
    const std::vector<uint8_t> image = host.bank.Image(stored);
    if (converted) {
        CheckConverted(image, tally);
    } else {
        Check(image == source);
    }
    return 0;
}
