/*
 * Makes the FFTW buffers first, then a forward and an inverse plan over those same buffers.
 */
#include "tools/loops/Fftw.h"

#include <new>

namespace play {

RealFft::RealFft(size_t size)
    : size_(size), samples_(fftw_alloc_real(size)), spectrum_(fftw_alloc_complex(size / 2 + 1)) {
    if (!samples_ || !spectrum_) throw std::bad_alloc();
    const int n = static_cast<int>(size);
    forward_.reset(fftw_plan_dft_r2c_1d(n, samples_.get(), spectrum_.get(), FFTW_ESTIMATE));
    inverse_.reset(fftw_plan_dft_c2r_1d(n, spectrum_.get(), samples_.get(), FFTW_ESTIMATE));
    // On a throw, the members' deleters free any buffer or plan already made.
    if (!forward_ || !inverse_) throw std::bad_alloc();
}

}  // namespace play
