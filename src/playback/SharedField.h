// A field of RunState that several threads read and write as a plain value.
// Loads acquire and stores release, so that a flag stored after the fields
// it announces publishes them to the thread that loads the flag. There is
// no read-modify-write: each access is one load or one store.
#pragma once

#include <atomic>

namespace tornello {

template <typename T>
class SharedField {
public:
    constexpr SharedField(T initial = T{}) noexcept : value_(initial) {}
    SharedField(const SharedField&) = delete;
    SharedField& operator=(const SharedField&) = delete;

    operator T() const noexcept { return value_.load(std::memory_order_acquire); }
    SharedField& operator=(T value) noexcept {
        value_.store(value, std::memory_order_release);
        return *this;
    }

private:
    std::atomic<T> value_;
};

}  // namespace tornello
