#include "tools/loops/WaveformRepeat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/loops/Fftw.h"
#include "tools/loops/SpectralFrames.h"

namespace play {
namespace {

// Stretches compared for the exact lag: this many, of this many frames
// (0.37 s at 44.1 kHz).
constexpr size_t kStretches = 4;
constexpr size_t kStretch = 16384;
// Near silence, samples a lag apart may still differ by this many 16-bit
// steps: a rounding's worth.
constexpr double kLeastStep = 1;
// Frames before a frame whose RMS sets how far it may differ.
constexpr uint64_t kLocalFrames = 32;

size_t PowerOfTwoFrom(size_t n) {
    size_t p = 1;
    while (p < n) p *= 2;
    return p;
}

// Sum of squares of each window of `length` values of `y`, for every start.
std::vector<double> WindowEnergies(std::span<const double> y, size_t length) {
    std::vector<double> energies(y.size() - length + 1);
    double sum = 0;
    for (size_t i = 0; i < length; ++i) sum += y[i] * y[i];
    energies[0] = sum;
    for (size_t k = 1; k < energies.size(); ++k) {
        sum += y[k + length - 1] * y[k + length - 1] - y[k - 1] * y[k - 1];
        energies[k] = std::max(0.0, sum);
    }
    return energies;
}

struct Block {
    bool repeats = false;
    bool quiet = false;
};

Block CompareBlock(std::span<const float> mono, uint64_t first, uint64_t lag) {
    double difference = 0, energy = 0;
    for (uint64_t t = first; t < first + kRepeatBlock; ++t) {
        const double a = mono[t], b = mono[t + lag];
        difference += (a - b) * (a - b);
        energy += a * a + b * b;
    }
    const double quietEnergy = 2 * kRepeatBlock * std::pow(10.0, kSilentDb / 10);
    Block block;
    block.quiet = energy < quietEnergy;
    block.repeats = block.quiet || difference <= kBlockDifference * energy;
    return block;
}

// Whether frame t and frame t + lag are alike on every channel: they differ
// by no more than a tenth of the RMS of the frames up to both (or by
// kLeastStep in near silence), so that a lossy codec's noise passes while
// a different note, however quiet, does not. Only frames before count, so
// that the attack of the loop's first note does not excuse a difference in
// the quiet just before it.
bool Alike(const Pcm16& sound, uint64_t t, uint64_t lag) {
    const uint64_t from = t > kLocalFrames ? t - kLocalFrames : 0;
    const uint64_t to = t + 1;
    double squares = 0;
    for (uint64_t n = from; n < to; ++n) {
        for (uint16_t c = 0; c < sound.channels; ++c) {
            const double a = sound.At(n, c), b = sound.At(n + lag, c);
            squares += a * a + b * b;
        }
    }
    const double rms = std::sqrt(squares / double(2 * (to - from) * sound.channels));
    const double tolerance = std::max(kLeastStep, rms / 10);
    for (uint16_t c = 0; c < sound.channels; ++c) {
        if (std::abs(double(sound.At(t + lag, c)) - sound.At(t, c)) > tolerance) return false;
    }
    return true;
}

// The frame where the repetition begins, around the first block of a span:
// one past the last frame, from the end of that block back to two blocks
// before it, that is not alike a lag later.
uint64_t ExactFirst(const Pcm16& sound, uint64_t block, uint64_t lag) {
    const uint64_t limit = block > 2 * kRepeatBlock ? block - 2 * kRepeatBlock : 0;
    uint64_t first = std::min(block + kRepeatBlock, sound.Frames() - lag);
    while (first > limit && Alike(sound, first - 1, lag)) --first;
    return first;
}

}  // namespace

uint64_t ExactLag(std::span<const float> mono, uint64_t from, uint64_t to, uint64_t coarseLag,
                  uint64_t search) {
    if (coarseLag < 2) return coarseLag;
    search = std::min(search, coarseLag - 1);
    const size_t stretch = kStretch;
    // Stretches end by `usable`, so that the one compared with them ends
    // inside the sound for every lag tried.
    const uint64_t usable = std::min<uint64_t>(to, mono.size() > coarseLag + search ? mono.size() - coarseLag - search : 0);
    if (usable < from + stretch) return coarseLag;

    const size_t span = stretch + 2 * search;
    RealFft x(PowerOfTwoFrom(span)), y(x.Size());
    std::vector<double> products(2 * search + 1, 0.0), laterEnergies(2 * search + 1, 0.0);
    double energy = 0;
    const uint64_t room = usable - from - stretch;
    for (size_t s = 0; s < kStretches; ++s) {
        const uint64_t start = from + room * (2 * s + 1) / (2 * kStretches);
        std::fill(x.Samples().begin(), x.Samples().end(), 0.0);
        std::fill(y.Samples().begin(), y.Samples().end(), 0.0);
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(start), stretch, x.Samples().begin());
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(start + coarseLag - search), span,
                    y.Samples().begin());
        for (size_t i = 0; i < stretch; ++i) energy += x.Samples()[i] * x.Samples()[i];
        const std::vector<double> windows = WindowEnergies(y.Samples().first(span), stretch);
        for (size_t k = 0; k < products.size(); ++k) laterEnergies[k] += windows[k];
        x.Forward();
        y.Forward();
        for (size_t bin = 0; bin < y.Spectrum().size(); ++bin) y.Spectrum()[bin] *= std::conj(x.Spectrum()[bin]);
        y.Inverse();
        for (size_t k = 0; k < products.size(); ++k) products[k] += y.Samples()[k] / double(y.Size());
    }
    size_t best = search;
    double bestCorrelation = -2;
    for (size_t k = 0; k < products.size(); ++k) {
        const double norm = std::sqrt(energy * laterEnergies[k]);
        const double correlation = norm > 0 ? products[k] / norm : 0;
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            best = k;
        }
    }
    return coarseLag - search + best;
}

std::optional<RepeatSpan> MeasureRepeatSpan(const Pcm16& sound, std::span<const float> mono,
                                            uint64_t lag) {
    if (lag == 0 || mono.size() < lag + kRepeatBlock) return std::nullopt;
    const uint64_t blocks = (mono.size() - lag) / kRepeatBlock;
    uint64_t bestFirst = 0, bestEnd = 0, bestLoud = 0;
    uint64_t first = 0, last = 0, loud = 0, missed = 0;
    bool inSpan = false;
    const auto close = [&] {
        if (inSpan && loud > bestLoud) {
            bestFirst = first;
            bestEnd = last + 1;
            bestLoud = loud;
        }
        inSpan = false;
    };
    for (uint64_t b = 0; b < blocks; ++b) {
        const Block block = CompareBlock(mono, b * kRepeatBlock, lag);
        if (block.repeats) {
            if (!inSpan) {
                inSpan = true;
                first = b;
                loud = 0;
            }
            last = b;
            missed = 0;
            if (!block.quiet) ++loud;
        } else if (inSpan && ++missed > kBridgedBlocks) {
            close();
        }
    }
    close();
    if (bestLoud == 0) return std::nullopt;
    RepeatSpan span;
    span.first = ExactFirst(sound, bestFirst * kRepeatBlock, lag);
    span.end = bestEnd * kRepeatBlock;
    return span;
}

double WaveformSimilarity(std::span<const float> mono, uint64_t start, uint64_t lag, uint64_t frames) {
    // Only frames whose later copy is inside the sound: a lag a little
    // longer than the one the repetition was measured at (a join matched
    // to the frame) may reach past the end.
    frames = std::min(frames, start + lag < mono.size() ? mono.size() - start - lag : 0);
    double products = 0, energy = 0, laterEnergy = 0;
    for (uint64_t t = start; t < start + frames; ++t) {
        const double a = mono[t], b = mono[t + lag];
        products += a * b;
        energy += a * a;
        laterEnergy += b * b;
    }
    const double norm = std::sqrt(energy * laterEnergy);
    return norm > 0 ? products / norm : 0;
}

}  // namespace play
