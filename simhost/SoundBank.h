// The application's sound bank: samples named and numbered by handle, each
// a stored copy of the image it was given. Thread-safe: the host's thread,
// the module's workers and its fill thread all call it.
//
// Like a real bank with a free list, it hands out the lowest free handle,
// so a handle freed by Delete names the next sample added; a module that
// keeps a deleted handle then reaches someone else's sample. Handle reuse
// can be switched off, so that every sample gets a handle never used before.
//
// Like an allocator that hands a freed block out again, the bank can also
// give a deleted sample's storage to the next sample added with an image
// of the same length (off by default): the new sample then has the old
// one's handle and address, and only its bytes and name tell them apart.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace simhost {

class SoundBank {
public:
    // Adds a copy of the image; returns its handle: the lowest free one
    // (from 1) with reuse on, else one past the highest ever handed out.
    int32_t Add(std::u16string name, const void* image, uint32_t length);
    // Handle of the first sample (lowest handle) with this name, or 0.
    int32_t Find(const std::u16string& name) const;
    bool Contains(int32_t handle) const;
    std::optional<std::u16string> Name(int32_t handle) const;
    // Pointer into the stored image, valid until the sample is replaced or
    // deleted; null for an unknown handle or an empty image.
    uint8_t* Data(int32_t handle);
    std::optional<uint32_t> Length(int32_t handle) const;
    // A copy of the stored image (empty for an unknown handle).
    std::vector<uint8_t> Image(int32_t handle) const;
    // Calls inspect(bytes, length) on the stored image under the bank's lock
    // (bytes null for an unknown handle) and returns its result.
    template <typename Inspector>
    auto Inspect(int32_t handle, Inspector inspect) const {
        std::lock_guard lock(mutex_);
        auto found = samples_.find(handle);
        if (found == samples_.end()) return inspect(static_cast<const uint8_t*>(nullptr), size_t{0});
        return inspect(static_cast<const uint8_t*>(found->second.bytes.get()),
                       static_cast<size_t>(found->second.length));
    }
    bool Replace(int32_t handle, std::u16string name, const void* image, uint32_t length);
    bool Delete(int32_t handle);
    std::vector<int32_t> Handles() const;
    size_t Count() const;
    // On by default.
    void SetHandleReuse(bool reuse);
    // Off by default; switching it off lets go of the storage kept.
    void SetStorageReuse(bool reuse);

private:
    struct Sample {
        std::u16string name;
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t length = 0;
    };
    static Sample MakeSample(std::u16string name, const void* image, uint32_t length,
                             std::unique_ptr<uint8_t[]> storage = nullptr);
    // The handle for the next Add; the caller holds the lock.
    int32_t NextFreeHandle() const;

    mutable std::mutex mutex_;
    std::map<int32_t, Sample> samples_;
    int32_t nextHandle_ = 1;  // one past the highest handle ever handed out
    bool reuseHandles_ = true;
    bool reuseStorage_ = false;
    // Storage of deleted samples, kept for the next Add of that length
    // while storage reuse is on.
    std::vector<Sample> spare_;
};

}  // namespace simhost
