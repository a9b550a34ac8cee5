// No C++ exception may leave the module: the host calls its exports and
// handlers through plain function pointers and cannot catch one. Every run
// time export and handler runs its body through Guarded, which turns an
// exception (a failed allocation, a throwing host decoder) into the
// export's failure value; what the body had claimed it released on the way
// out (RAII), so the state stays as it was.
#pragma once

#include <utility>

namespace tornello {

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace tornello
