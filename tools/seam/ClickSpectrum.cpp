#include "tools/seam/ClickSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace play {
namespace {

// Blocks last about 2.5 ms: short enough that a click stands out of the
// music around it, long enough to hold a few bins above 1 kHz.
constexpr double kBlockSeconds = 0.0025;
constexpr double kLowestBandHz = 1000;
// Energy below this many 16-bit steps of white noise (RMS) counts as this
// much, so that near-silence does not turn dither into clicks.
constexpr double kQuietRms = 4;

struct Band {
    size_t firstBin, endBin;
};

size_t BlockLength(uint32_t rate) {
    size_t length = 16;
    while (length < rate * kBlockSeconds) length *= 2;
    return length;
}

// Octave bands from 1 kHz to the Nyquist frequency, in DFT bins.
std::vector<Band> OctaveBands(uint32_t rate, size_t length) {
    std::vector<Band> bands;
    const double nyquist = rate / 2.0;
    const auto bin = [&](double hz) { return static_cast<size_t>(std::ceil(hz * length / rate)); };
    for (double low = kLowestBandHz; low < nyquist; low *= 2) {
        const size_t first = bin(low);
        const size_t end = std::min(bin(std::min(low * 2, nyquist)), length / 2 + 1);
        if (end > first) bands.push_back({first, end});
    }
    return bands;
}

// The energy in each band of one Hann-windowed block of `length` frames
// from frame `start`, by a plain DFT: the blocks are a hundred-odd samples.
class BandMeter {
public:
    BandMeter(const Pcm16& signal, uint16_t channel, size_t length, std::vector<Band> bands)
        : signal_(signal), channel_(channel), length_(length), bands_(std::move(bands)),
          window_(length), cosines_(length), sines_(length) {
        for (size_t n = 0; n < length; ++n) {
            const double phase = 2 * std::numbers::pi * double(n) / double(length);
            window_[n] = 0.5 - 0.5 * std::cos(phase);
            cosines_[n] = std::cos(phase);
            sines_[n] = std::sin(phase);
        }
    }

    std::vector<double> Measure(uint64_t start) const {
        std::vector<double> block(length_);
        for (size_t n = 0; n < length_; ++n) block[n] = window_[n] * signal_.At(start + n, channel_);
        std::vector<double> energies;
        for (const Band& band : bands_) {
            double energy = 0;
            for (size_t k = band.firstBin; k < band.endBin; ++k) {
                double re = 0, im = 0;
                for (size_t n = 0; n < length_; ++n) {
                    const size_t turn = (k * n) % length_;
                    re += block[n] * cosines_[turn];
                    im -= block[n] * sines_[turn];
                }
                energy += re * re + im * im;
            }
            energies.push_back(energy);
        }
        return energies;
    }

    // What a band of white noise at kQuietRms carries in one block.
    double QuietEnergy(const Band& band) const {
        double windowPower = 0;
        for (double w : window_) windowPower += w * w;
        return double(band.endBin - band.firstBin) * windowPower * kQuietRms * kQuietRms;
    }

    const std::vector<Band>& Bands() const { return bands_; }

private:
    const Pcm16& signal_;
    uint16_t channel_;
    size_t length_;
    std::vector<Band> bands_;
    std::vector<double> window_, cosines_, sines_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

BroadbandExcess MeasureBroadbandExcess(const Pcm16& signal, uint64_t joinFrame,
                                       uint64_t contextFrames, uint16_t channel) {
    const size_t length = BlockLength(signal.rate);
    const uint64_t half = length / 2;
    const uint64_t frames = signal.Frames();
    if (joinFrame < half || joinFrame + half > frames) return {};
    const BandMeter meter(signal, channel, length, OctaveBands(signal.rate, length));
    if (meter.Bands().empty()) return {};

    // Reference blocks step by half a block through the context and stay
    // wholly on one side of the join.
    const uint64_t first = joinFrame > contextFrames ? joinFrame - contextFrames : 0;
    const uint64_t end = std::min(frames, joinFrame + contextFrames);
    std::vector<double> reference(meter.Bands().size(), 0.0);
    bool anyReference = false;
    for (uint64_t start = first; start + length <= end; start += half) {
        if (start < joinFrame && start + length > joinFrame) continue;
        const std::vector<double> energies = meter.Measure(start);
        for (size_t b = 0; b < energies.size(); ++b) reference[b] = std::max(reference[b], energies[b]);
        anyReference = true;
    }
    if (!anyReference) return {};

    const std::vector<double> across = meter.Measure(joinFrame - half);
    BroadbandExcess excess;
    std::vector<double> excessDb;
    for (size_t b = 0; b < across.size(); ++b) {
        const double quiet = meter.QuietEnergy(meter.Bands()[b]);
        const double db = 10 * std::log10(std::max(across[b], quiet) / std::max(reference[b], quiet));
        excessDb.push_back(db);
        if (db >= kRaisedBandDb) ++excess.bandsRaised;
    }
    excess.bands = static_cast<unsigned>(excessDb.size());
    excess.medianDb = Median(excessDb);
    return excess;
}

}  // namespace play
