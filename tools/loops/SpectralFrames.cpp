#include "tools/loops/SpectralFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/loops/Fftw.h"

namespace play {
namespace {

constexpr size_t kBands = 32;
constexpr double kLowestHz = 50, kHighestHz = 12000;
// The notes: the energy of each of the twelve pitch classes between these
// frequencies, rows after the bands, standardised with them.
constexpr size_t kPitchClasses = 12;
constexpr double kLowestNoteHz = 100, kHighestNoteHz = 5000;
// Band energies are standardised by at least this spread (dB), so that a
// band that hardly changes over the sound adds no weight from its noise.
constexpr double kLeastSpreadDb = 3;

uint32_t HopFor(uint32_t rate) {
    uint32_t hop = 64;
    while (hop * 2 <= rate * 0.0232 * 1.5) hop *= 2;
    return hop;
}

// The first FFT bin of each band, and one past the last band's last bin:
// bands spaced evenly in log frequency, each at least one bin wide.
std::vector<size_t> BandEdges(size_t window, uint32_t rate) {
    const double highest = std::min(kHighestHz, rate * 0.45);
    std::vector<size_t> edges;
    for (size_t b = 0; b <= kBands; ++b) {
        const double hz = kLowestHz * std::pow(highest / kLowestHz, double(b) / kBands);
        size_t bin = static_cast<size_t>(std::lround(hz * double(window) / rate));
        if (!edges.empty()) bin = std::max(bin, edges.back() + 1);
        edges.push_back(bin);
    }
    return edges;
}

// The pitch class (0 for A) of each FFT bin between kLowestNoteHz and
// kHighestNoteHz, and kPitchClasses for the bins outside.
std::vector<size_t> PitchClasses(size_t window, uint32_t rate) {
    std::vector<size_t> classes(window / 2 + 1, kPitchClasses);
    for (size_t bin = 1; bin < classes.size(); ++bin) {
        const double hz = double(bin) * rate / double(window);
        if (hz < kLowestNoteHz || hz > std::min(kHighestNoteHz, rate * 0.45)) continue;
        const long semitone = std::lround(12 * std::log2(hz / 440));
        classes[bin] = static_cast<size_t>(((semitone % 12) + 12) % 12);
    }
    return classes;
}

// Each band to zero mean and unit spread over the frames that are not
// silent, then each such frame to unit length.
void Standardise(SpectralFrames& frames, const std::vector<bool>& silent) {
    for (size_t b = 0; b < frames.bands; ++b) {
        float* band = frames.values.data() + b * frames.count;
        double sum = 0, squares = 0, n = 0;
        for (size_t t = 0; t < frames.count; ++t) {
            if (silent[t]) continue;
            sum += band[t];
            squares += double(band[t]) * band[t];
            ++n;
        }
        if (n == 0) {
            // All silent: a silent frame is all zeros.
            std::fill_n(band, frames.count, 0.0f);
            continue;
        }
        const double mean = sum / n;
        const double spread = std::max(kLeastSpreadDb, std::sqrt(std::max(0.0, squares / n - mean * mean)));
        for (size_t t = 0; t < frames.count; ++t) {
            band[t] = silent[t] ? 0.0f : static_cast<float>((band[t] - mean) / spread);
        }
    }
    for (size_t t = 0; t < frames.count; ++t) {
        double length = 0;
        for (size_t b = 0; b < frames.bands; ++b) length += double(frames.values[b * frames.count + t]) * frames.values[b * frames.count + t];
        if (length == 0) continue;
        const auto scale = static_cast<float>(1 / std::sqrt(length));
        for (size_t b = 0; b < frames.bands; ++b) frames.values[b * frames.count + t] *= scale;
    }
}

}  // namespace

SpectralFrames MeasureSpectralFrames(std::span<const float> mono, uint32_t rate,
                                     const StepProgress& progress) {
    SpectralFrames frames;
    frames.rate = rate;
    frames.hop = HopFor(rate);
    frames.bands = kBands + kPitchClasses;
    frames.count = (mono.size() + frames.hop - 1) / frames.hop;
    frames.values.assign(frames.bands * frames.count, 0.0f);
    const size_t window = 4 * size_t{frames.hop};
    const std::vector<size_t> edges = BandEdges(window, rate);
    const std::vector<size_t> pitchClasses = PitchClasses(window, rate);
    std::vector<double> hann(window);
    for (size_t i = 0; i < window; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / window);
    const double silentPower = std::pow(10.0, kSilentDb / 10);

    RealFft fft(window);
    std::vector<bool> silent(frames.count);
    for (size_t t = 0; t < frames.count; ++t) {
        const size_t first = t * frames.hop;
        double power = 0;
        for (size_t i = 0; i < window; ++i) {
            const double sample = first + i < mono.size() ? mono[first + i] : 0.0;
            power += sample * sample;
            fft.Samples()[i] = sample * hann[i];
        }
        silent[t] = power / double(window) < silentPower;
        fft.Forward();
        const auto spectrum = fft.Spectrum();
        for (size_t b = 0; b < frames.bands; ++b) {
            double energy = 0;
            for (size_t bin = edges[b]; bin < edges[b + 1] && bin < spectrum.size(); ++bin) energy += std::norm(spectrum[bin]);
            frames.values[b * frames.count + t] = static_cast<float>(10 * std::log10(energy + 1e-12));
        }
        double notes[kPitchClasses] = {};
        for (size_t bin = 0; bin < spectrum.size(); ++bin) {
            if (pitchClasses[bin] < kPitchClasses) notes[pitchClasses[bin]] += std::norm(spectrum[bin]);
        }
        for (size_t p = 0; p < kPitchClasses; ++p) {
            frames.values[(kBands + p) * frames.count + t] = static_cast<float>(10 * std::log10(notes[p] + 1e-12));
        }
        if (t % 512 == 0) Report(progress, double(t) / double(frames.count));
    }
    Standardise(frames, silent);
    Report(progress, 1);
    return frames;
}

}  // namespace play
