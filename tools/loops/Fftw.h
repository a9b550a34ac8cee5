// A real transform of one fixed size through FFTW (double precision), with
// buffers of its own: forward from the samples to the spectrum and back.
// Plans are made with FFTW_ESTIMATE, which neither measures nor touches the
// buffers. FFTW's planner is not thread-safe: make these on one thread at
// a time.
#pragma once

#include <fftw3.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace play {

class RealFft {
public:
    // Throws std::bad_alloc when FFTW can give no buffers or plans.
    explicit RealFft(size_t size);

    size_t Size() const { return size_; }
    std::span<double> Samples() { return {samples_.get(), size_}; }
    // Size() / 2 + 1 bins.
    std::span<std::complex<double>> Spectrum() {
        return {reinterpret_cast<std::complex<double>*>(spectrum_.get()), size_ / 2 + 1};
    }

    // Samples into the spectrum, and the spectrum back into samples scaled
    // by Size(); the inverse overwrites the spectrum.
    void Forward() { fftw_execute(forward_.get()); }
    void Inverse() { fftw_execute(inverse_.get()); }

private:
    struct FreeBuffer {
        void operator()(void* buffer) const { fftw_free(buffer); }
    };
    struct DestroyPlan {
        void operator()(fftw_plan plan) const { fftw_destroy_plan(plan); }
    };

    size_t size_;
    std::unique_ptr<double, FreeBuffer> samples_;
    std::unique_ptr<fftw_complex, FreeBuffer> spectrum_;
    std::unique_ptr<fftw_plan_s, DestroyPlan> forward_;
    std::unique_ptr<fftw_plan_s, DestroyPlan> inverse_;
};

}  // namespace play
