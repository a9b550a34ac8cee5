#include "bank/SampleBank.h"

#include "core/ImageHash.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tornello {
namespace {

struct Generated {
    std::u16string name;
    SampleOwner owner;  // null once the owner has gone
};

// What the module knows of the bank. Guarded by its own mutex, taken after
// the bank's rule when both are held.
// A conversion the module stored: the digests of the image it replaced
// and of the image it stored, and the generation it stored it at.
struct Conversion {
    uint64_t from = 0;
    uint64_t to = 0;
    ImageGeneration generation = 0;
};

// A decode written into its stored image in place, while it is under way.
struct InPlace {
    InPlaceImage image;
    std::vector<uint8_t> header;  // the image's bytes before its PCM, as begun
    SharedSource source;
    std::u16string name;
};

struct Registry {
    std::mutex mutex;
    std::map<SampleHandle, Generated> generated;
    std::map<SampleHandle, ImageGeneration> generations;
    std::map<SampleHandle, Conversion> conversions;
    std::map<SampleHandle, std::shared_ptr<const InPlace>> inPlace;
};

// Never destroyed: the module may be unloaded by the last of its own
// threads, and nothing may then run a destructor that waits or frees what
// another path still reads.
Registry& TheRegistry() {
    static auto* registry = new Registry();
    return *registry;
}

void BumpGeneration(Registry& registry, SampleHandle handle) {
    std::lock_guard lock(registry.mutex);
    ++registry.generations[handle];
}

bool StoredLength(SampleContext context, SampleHandle handle, uint32_t& length) {
    SampleInfoRecord info{};
    if (handle <= 0 || HostGetSampleInfo(context, handle, &info) == 0) return false;
    length = info.ImageLength();
    return true;
}

// The sample's name as the bank holds it now; false when it holds none.
bool NameInBank(SampleContext context, SampleHandle handle,
                char16_t (&name)[kSampleNameCapacity]) {
    uint32_t length = 0;
    if (!StoredLength(context, handle, length)) return false;
    HostGetSampleName(context, name, handle);
    return true;
}

// True when the bank holds exactly `length` bytes under `handle` now: a
// replace that the host refused leaves the old image.
bool HoldsImageOf(SampleContext context, SampleHandle handle, uint32_t length) {
    uint32_t stored = 0;
    return StoredLength(context, handle, stored) && stored == length &&
           (length == 0 || HostGetSampleData(context, handle) != nullptr);
}

// With the writing rule held: the entry of `handle` when it is the owner's
// (a null owner asks for an orphan) and the bank still holds it under its
// name; an entry that the bank no longer holds is forgotten.
bool StillGenerated(SampleContext context, SampleHandle handle, SampleOwner owner,
                    const std::u16string* name) {
    char16_t stored[kSampleNameCapacity] = {};
    const bool inBank = NameInBank(context, handle, stored);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.generated.find(handle);
    if (found == registry.generated.end() || found->second.owner != owner) return false;
    if (name != nullptr && found->second.name != *name) return false;
    if (inBank && found->second.name == stored) return true;
    registry.generated.erase(found);
    return false;
}

void Record(SampleHandle handle, const std::u16string& name, SampleOwner owner) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.generated[handle] = {name, owner};
}

void Forget(SampleHandle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.generated.erase(handle);
}

// With the writing rule held: replaces `handle`'s image and bumps its
// generation; true when the bank now holds the new image.
bool ReplaceHeld(SampleContext context, SampleHandle handle, const char16_t* name,
                 const void* image, uint32_t length) {
    HostReplaceSample(context, handle, name, image, length);
    BumpGeneration(TheRegistry(), handle);
    return HoldsImageOf(context, handle, length);
}

// With the writing rule held: an orphan of this name that no longer plays.
SampleHandle FindOrphan(SampleContext context, const std::u16string& name) {
    Registry& registry = TheRegistry();
    std::vector<SampleHandle> candidates;
    {
        std::lock_guard lock(registry.mutex);
        for (const auto& [handle, entry] : registry.generated) {
            if (entry.owner == nullptr && entry.name == name) candidates.push_back(handle);
        }
    }
    for (SampleHandle handle : candidates) {
        if (StillGenerated(context, handle, nullptr, &name) &&
            HostIsSamplePlaying(context, handle) == 0) {
            return handle;
        }
    }
    return 0;
}

SampleHandle PutHeld(SampleContext context, SampleOwner owner, SampleHandle current,
                     const char16_t* name, const void* image, uint32_t length) {
    const std::u16string key(name);
    if (current > 0 && StillGenerated(context, current, owner, &key)) {
        if (ReplaceHeld(context, current, name, image, length)) return current;
        // The host kept the old image: the sample is no longer of use.
        HostDeleteSample(context, current);
        BumpGeneration(TheRegistry(), current);
        Forget(current);
    }
    if (const SampleHandle orphan = FindOrphan(context, key)) {
        if (ReplaceHeld(context, orphan, name, image, length)) {
            Record(orphan, key, owner);
            return orphan;
        }
        Forget(orphan);
    }
    const SampleHandle added = HostAddSample(context, name, image, length);
    if (added > 0) {
        // A handle the host hands out again is a new image to every reader.
        BumpGeneration(TheRegistry(), added);
        Record(added, key, owner);
    }
    return added;
}

}  // namespace

std::shared_mutex& BankRule() {
    static auto* rule = new std::shared_mutex();
    return *rule;
}

namespace {

// With the registry's lock held.
ImageGeneration GenerationOf(const Registry& registry, SampleHandle handle) {
    auto found = registry.generations.find(handle);
    return found == registry.generations.end() ? 0 : found->second;
}

}  // namespace

ImageGeneration BankGeneration(SampleHandle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return GenerationOf(registry, handle);
}

namespace {

// With a rule held: whether the bank holds `length` bytes equal
// to `bytes` under `handle`.
bool StoresBytes(SampleContext context, SampleHandle handle, const void* bytes, uint32_t length) {
    uint32_t stored = 0;
    if (!StoredLength(context, handle, stored) || stored != length) return false;
    const uint8_t* image = HostGetSampleData(context, handle);
    return image != nullptr && std::memcmp(image, bytes, length) == 0;
}

// With a rule held: the decode in place under way in `handle`'s stored
// image, when the bank still holds the image it began (its generation,
// place and length); null otherwise. Looked at for every chunk written.
std::shared_ptr<const InPlace> InPlaceUnderWay(SampleContext context, SampleHandle handle) {
    std::shared_ptr<const InPlace> entry;
    ImageGeneration generation = 0;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const auto found = registry.inPlace.find(handle);
        if (found == registry.inPlace.end()) return nullptr;
        entry = found->second;
        generation = GenerationOf(registry, handle);
    }
    // The game may delete the sample and add one of its own of the same
    // length, which the host may store in the same place under the same
    // handle: its name and header tell it from the image begun.
    uint32_t length = 0;
    char16_t name[kSampleNameCapacity] = {};
    if (generation != entry->image.generation || !StoredLength(context, handle, length) || length != entry->image.length ||
        HostGetSampleData(context, handle) != entry->image.place ||
        !NameInBank(context, handle, name) || entry->name != name ||
        std::memcmp(entry->image.place, entry->header.data(), entry->header.size()) != 0) {
        return nullptr;
    }
    return entry;
}

// The decode in place of `handle` begun at `generation`, taken out of the
// registry; null when none is recorded.
std::shared_ptr<const InPlace> TakeInPlace(SampleHandle handle, ImageGeneration generation) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.inPlace.find(handle);
    if (found == registry.inPlace.end() || found->second->image.generation != generation) {
        return nullptr;
    }
    std::shared_ptr<const InPlace> entry = std::move(found->second);
    registry.inPlace.erase(found);
    return entry;
}

// Ends the decode in place of `handle` begun at `generation`: the image
// the bank holds there is the conversion of the source `from`, its digest
// `to`. Nothing when no such decode is recorded.
void ConcludeInPlace(SampleHandle handle, ImageGeneration generation, uint64_t from, uint64_t to) {
    // The source goes once the registry lock is let go.
    const std::shared_ptr<const InPlace> entry = TakeInPlace(handle, generation);
    if (!entry) return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.conversions[handle] = {from, to, generation};
}

}  // namespace

ImageToRead StoredImageToRead(SampleContext context, SampleHandle handle) {
    if (const std::shared_ptr<const InPlace> entry = InPlaceUnderWay(context, handle)) {
        return {entry->source.bytes.get(), entry->source.length, entry->source.bytes};
    }
    uint32_t length = 0;
    if (!StoredLength(context, handle, length)) return {};
    const uint8_t* image = HostGetSampleData(context, handle);
    if (image == nullptr) return {};
    return {image, length, {}};
}

StoredImageCopy CopyStoredImage(SampleContext context, SampleHandle handle) {
    const auto reading = LockBankForReading();
    const ImageToRead image = StoredImageToRead(context, handle);
    if (image.bytes == nullptr) return {};
    StoredImageCopy copy;
    copy.bytes = std::make_unique_for_overwrite<uint8_t[]>(image.length == 0 ? 1 : image.length);
    std::memcpy(copy.bytes.get(), image.bytes, image.length);
    copy.length = image.length;
    copy.generation = BankGeneration(handle);
    return copy;
}

InPlaceImage BeginDecodeInPlace(SampleContext context, SampleHandle handle, const char16_t* name,
                                const uint8_t* image, uint32_t length, uint32_t headerLength,
                                SharedSource source) {
    const std::unique_lock writing(BankRule());
    if (source.bytes == nullptr || !StoresBytes(context, handle, source.bytes.get(), source.length)) {
        return {};
    }
    HostReplaceSample(context, handle, name, image, length);
    BumpGeneration(TheRegistry(), handle);
    if (!HoldsImageOf(context, handle, length)) return {};
    const InPlaceImage begun{true, HostGetSampleData(context, handle), BankGeneration(handle),
                             length, source.hash};
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.inPlace[handle] = std::make_shared<const InPlace>(
        InPlace{begun, std::vector<uint8_t>(image, image + headerLength), std::move(source), name});
    return begun;
}

InPlaceWrite WriteInPlace(SampleContext context, SampleHandle handle, const InPlaceImage& image,
                          uint32_t offset, const uint8_t* bytes, uint32_t count) {
    const auto reading = LockBankForReading();
    const std::shared_ptr<const InPlace> entry = InPlaceUnderWay(context, handle);
    if (entry && entry->image.generation == image.generation && offset <= image.length &&
        count <= image.length - offset) {
        std::memcpy(image.place + offset, bytes, count);
        return InPlaceWrite::kWritten;
    }
    if (entry) return InPlaceWrite::kLost;
    // Another object's conversion of the same source, written into this
    // very image: the bank holds it whole, at the generation begun.
    if (BankGeneration(handle) != image.generation) return InPlaceWrite::kLost;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.conversions.find(handle);
    const bool filled = found != registry.conversions.end() &&
                        found->second.from == image.sourceHash &&
                        found->second.generation == image.generation;
    return filled ? InPlaceWrite::kDoneByAnother : InPlaceWrite::kLost;
}

void FinishDecodeInPlace(SampleHandle handle, const InPlaceImage& image, uint64_t imageHash) {
    ConcludeInPlace(handle, image.generation, image.sourceHash, imageHash);
}

void AbandonDecodeInPlace(SampleContext context, SampleHandle handle, const InPlaceImage& image) {
    const std::unique_lock writing(BankRule());
    // The record goes either way, but only the image begun is put back:
    // one that the game or another conversion stored since is theirs.
    const bool stillBegun = InPlaceUnderWay(context, handle) != nullptr;
    const std::shared_ptr<const InPlace> entry = TakeInPlace(handle, image.generation);
    if (!stillBegun || !entry) return;
    HostReplaceSample(context, handle, entry->name.c_str(), entry->source.bytes.get(),
                      entry->source.length);
    BumpGeneration(TheRegistry(), handle);
}

namespace {

// Where a source known by its digest alone was found stored: the digest of
// the bank's image is taken under the reading rule, before the exclusive
// rule, which holds every fill's copies (and a restart's priming on the
// host's thread) back while it is held. Only the module's own replaces and
// deletes are ordered by the rules, and each bumps the generation, so the
// same place, length and generation under the exclusive rule is the same
// image.
struct DigestLook {
    bool matched = false;
    const uint8_t* place = nullptr;
    uint32_t length = 0;
    ImageGeneration generation = 0;
};

DigestLook LookForDigest(SampleContext context, SampleHandle handle, const SourceIdentity& source) {
    if (source.bytes != nullptr || source.hash == 0) return {};
    const auto reading = LockBankForReading();
    DigestLook look;
    if (!StoredLength(context, handle, look.length) || look.length != source.length) return {};
    look.place = HostGetSampleData(context, handle);
    look.generation = BankGeneration(handle);
    look.matched = look.place != nullptr && ImageHash(look.place, look.length) == source.hash;
    return look;
}

// With a rule held: whether the bank still holds the source under `handle`,
// byte for byte while its bytes are at hand, else as `look` found it.
bool StoresSource(SampleContext context, SampleHandle handle, const SourceIdentity& source,
                  const DigestLook& look) {
    if (source.bytes != nullptr) return StoresBytes(context, handle, source.bytes, source.length);
    uint32_t stored = 0;
    return look.matched && StoredLength(context, handle, stored) && stored == look.length &&
           HostGetSampleData(context, handle) == look.place &&
           BankGeneration(handle) == look.generation;
}

}  // namespace

SourceReplace ReplaceSourceImage(SampleContext context, SampleHandle handle, const char16_t* name,
                                 const void* image, uint32_t length, const uint8_t* source,
                                 uint32_t sourceLength) {
    SourceIdentity identity;
    if (source != nullptr) identity = {ImageHash(source, sourceLength), sourceLength, source};
    return ReplaceSourceImage(context, handle, name, image, length, identity);
}

SourceReplace ReplaceSourceImage(SampleContext context, SampleHandle handle, const char16_t* name,
                                 const void* image, uint32_t length, const SourceIdentity& source) {
    // The digests that record the conversion are taken from the module's
    // own buffers before the exclusive rule, which holds every fill's
    // copies back while it is held.
    const bool known = source.bytes != nullptr || source.hash != 0;
    Conversion conversion;
    if (known) {
        conversion.from = source.hash;
        conversion.to = ImageHash(static_cast<const uint8_t*>(image), length);
    }
    const DigestLook look = LookForDigest(context, handle, source);
    const std::unique_lock writing(BankRule());
    if (StoresBytes(context, handle, image, length)) return SourceReplace::kAlreadyStored;
    // The same source being decoded into its stored image by another
    // object: a conversion of the same format is that decode's result, and
    // is written into the image in place, where fills already read it.
    std::shared_ptr<const InPlace> inPlace = known ? InPlaceUnderWay(context, handle) : nullptr;
    if (inPlace && inPlace->source.hash != conversion.from) inPlace.reset();
    if (inPlace && length == inPlace->image.length &&
        std::memcmp(inPlace->image.place, image, inPlace->header.size()) == 0) {
        std::memcpy(inPlace->image.place, image, length);
        ConcludeInPlace(handle, inPlace->image.generation, conversion.from, conversion.to);
        return SourceReplace::kAlreadyStored;
    }
    // Still the source that was read: the very bytes (or a decode of them
    // in place, in another format). A sample the game put in its place,
    // even under the same handle and at the same address, is not replaced
    // or renamed.
    if (!inPlace && (!known || !StoresSource(context, handle, source, look))) {
        return SourceReplace::kChanged;
    }
    HostReplaceSample(context, handle, name, image, length);
    BumpGeneration(TheRegistry(), handle);
    if (inPlace) TakeInPlace(handle, inPlace->image.generation);
    if (!HoldsImageOf(context, handle, length)) return SourceReplace::kChanged;
    conversion.generation = BankGeneration(handle);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.conversions[handle] = conversion;
    return SourceReplace::kReplaced;
}

SourceCopy CopySourceAgain(SampleContext context, SampleHandle handle, uint64_t sourceHash) {
    SourceCopy now;
    now.copy = CopyStoredImage(context, handle);
    if (!now.copy) return {};
    const uint64_t hash = ImageHash(now.copy.bytes.get(), now.copy.length);
    if (hash == sourceHash) return now;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.conversions.find(handle);
    if (found == registry.conversions.end() || found->second.from != sourceHash ||
        found->second.to != hash || found->second.generation != now.copy.generation) {
        return {};
    }
    now.converted = true;
    return now;
}

SettledImage SettleSourceImage(SampleContext context, SampleHandle handle, const char16_t* name,
                               const void* image, uint32_t length, const SourceIdentity& source) {
    const SourceReplace replaced = ReplaceSourceImage(context, handle, name, image, length, source);
    if (replaced == SourceReplace::kChanged) return {};
    const auto reading = LockBankForReading();
    return {true, HostGetSampleData(context, handle), BankGeneration(handle)};
}

void StopSourceSample(SampleContext context, SampleHandle handle) {
    HostStopSample(context, handle);
}

SampleHandle PutGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle current,
                                const char16_t* name, const void* image, uint32_t length) {
    const std::unique_lock writing(BankRule());
    return PutHeld(context, owner, current, name, image, length);
}

SampleHandle PutGeneratedCopy(SampleContext context, SampleOwner owner, SampleHandle current,
                              const char16_t* name, SampleHandle from) {
    const std::unique_lock writing(BankRule());
    uint32_t length = 0;
    if (!StoredLength(context, from, length)) return 0;
    const uint8_t* image = HostGetSampleData(context, from);
    if (image == nullptr) return 0;
    return PutHeld(context, owner, current, name, image, length);
}

bool OwnsGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle handle) {
    if (owner == nullptr || handle <= 0) return false;
    const auto reading = LockBankForReading();
    return StillGenerated(context, handle, owner, nullptr);
}

void StopGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle handle) {
    if (OwnsGeneratedSample(context, owner, handle)) HostStopSample(context, handle);
}

void DeleteGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle handle) {
    if (owner == nullptr || handle <= 0) return;
    const std::unique_lock writing(BankRule());
    // A handle that is no longer the owner's was forgotten by the check, or
    // belongs to another owner now; either way it is left alone.
    if (!StillGenerated(context, handle, owner, nullptr)) return;
    HostStopSample(context, handle);
    HostDeleteSample(context, handle);
    BumpGeneration(TheRegistry(), handle);
    Forget(handle);
}

void ReleaseGeneratedSamples(SampleOwner owner) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto& [handle, entry] : registry.generated) {
        if (entry.owner == owner) entry.owner = nullptr;
    }
}

void ForgetGeneratedSamples() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Only what no live owner holds: an object that is alive (the host may
    // start a new run before it destroys the last frame's objects) keeps
    // its samples, so that it can still stop and delete them.
    std::erase_if(registry.generated, [](const auto& entry) { return entry.second.owner == nullptr; });
}

}  // namespace tornello
