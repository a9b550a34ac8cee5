/*
 * Keeps the bank's samples in a map ordered by handle, guarded by one mutex. Add and Replace build
 * the new sample's copy outside the lock and take the lock only to look up or insert, so a long
 * copy does not hold up readers. While storage reuse is on, a deleted sample's storage goes to a
 * spare list, and Add takes from it the first block of equal length.
 */
#include "simhost/SoundBank.h"

#include <algorithm>
#include <cstring>

namespace simhost {

SoundBank::Sample SoundBank::MakeSample(std::u16string name, const void* image, uint32_t length,
                                       std::unique_ptr<uint8_t[]> storage) {
    Sample sample;
    sample.name = std::move(name);
    sample.length = length;
    // An empty image stores no bytes, so Data answers null for it whatever image pointer was
    // passed.
    if (length == 0) return sample;
    // A host copies the image into storage of its own, writing each byte
    // once; only a sample added without an image is zeroed.
    sample.bytes = storage ? std::move(storage) : std::unique_ptr<uint8_t[]>(new uint8_t[length]);
    if (image != nullptr) {
        std::memcpy(sample.bytes.get(), image, length);
    } else {
        std::memset(sample.bytes.get(), 0, length);
    }
    return sample;
}

int32_t SoundBank::NextFreeHandle() const {
    if (!reuseHandles_) return nextHandle_;
    // The samples are ordered by handle: the first gap in 1, 2, ... is free.
    int32_t handle = 1;
    for (const auto& entry : samples_) {
        if (entry.first != handle) break;
        ++handle;
    }
    return handle;
}

int32_t SoundBank::Add(std::u16string name, const void* image, uint32_t length) {
    // A kept block of the same length takes the image.
    std::unique_ptr<uint8_t[]> storage;
    {
        std::lock_guard lock(mutex_);
        const auto kept = std::find_if(spare_.begin(), spare_.end(), [length](const Sample& spare) {
            // Spare entries always have a length above 0, since Delete keeps no empty storage; the
            // check also stops an empty image from taking a block.
            return length > 0 && spare.length == length;
        });
        if (kept != spare_.end()) {
            storage = std::move(kept->bytes);
            spare_.erase(kept);
        }
    }
    // The copy is made between the two locked sections, and the handle is chosen only in the
    // second, so two Adds at once cannot get the same handle.
    Sample sample = MakeSample(std::move(name), image, length, std::move(storage));
    std::lock_guard lock(mutex_);
    const int32_t handle = NextFreeHandle();
    // Filling a gap never lowers the counter: with samples 1, 2 and 4 and nextHandle_ at 5, Add
    // takes 3 and nextHandle_ stays 5.
    nextHandle_ = std::max(nextHandle_, handle + 1);
    samples_.emplace(handle, std::move(sample));
    return handle;
}

int32_t SoundBank::Find(const std::u16string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, sample] : samples_) {
        if (sample.name == name) return handle;
    }
    return 0;
}

bool SoundBank::Contains(int32_t handle) const {
    std::lock_guard lock(mutex_);
    return samples_.count(handle) != 0;
}

std::optional<std::u16string> SoundBank::Name(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = samples_.find(handle);
    if (found == samples_.end()) return std::nullopt;
    return found->second.name;
}

uint8_t* SoundBank::Data(int32_t handle) {
    std::lock_guard lock(mutex_);
    auto found = samples_.find(handle);
    return found == samples_.end() ? nullptr : found->second.bytes.get();
}

std::optional<uint32_t> SoundBank::Length(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = samples_.find(handle);
    if (found == samples_.end()) return std::nullopt;
    return found->second.length;
}

std::vector<uint8_t> SoundBank::Image(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto found = samples_.find(handle);
    if (found == samples_.end() || found->second.length == 0) return {};
    const Sample& sample = found->second;
    return std::vector<uint8_t>(sample.bytes.get(), sample.bytes.get() + sample.length);
}

bool SoundBank::Replace(int32_t handle, std::u16string name, const void* image, uint32_t length) {
    Sample sample = MakeSample(std::move(name), image, length);
    std::lock_guard lock(mutex_);
    auto found = samples_.find(handle);
    if (found == samples_.end()) return false;
    // The assignment frees the old storage. Replace always builds fresh storage and never takes
    // from the spare list, and for an unknown handle the built copy is thrown away.
    found->second = std::move(sample);
    return true;
}

bool SoundBank::Delete(int32_t handle) {
    std::lock_guard lock(mutex_);
    auto found = samples_.find(handle);
    if (found == samples_.end()) return false;
    // The whole sample, name included, is kept, but only its storage is used again.
    if (reuseStorage_ && found->second.length > 0) spare_.push_back(std::move(found->second));
    samples_.erase(found);
    return true;
}

std::vector<int32_t> SoundBank::Handles() const {
    std::lock_guard lock(mutex_);
    std::vector<int32_t> handles;
    for (const auto& entry : samples_) handles.push_back(entry.first);
    return handles;
}

size_t SoundBank::Count() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

void SoundBank::SetHandleReuse(bool reuse) {
    std::lock_guard lock(mutex_);
    reuseHandles_ = reuse;
}

void SoundBank::SetStorageReuse(bool reuse) {
    std::lock_guard lock(mutex_);
    reuseStorage_ = reuse;
    if (!reuse) spare_.clear();
}

}  // namespace simhost
