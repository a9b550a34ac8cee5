/*
 * Builds synthetic music in a float buffer of interleaved frames, then rounds it to 16-bit
 * samples. Bars adds each bar in turn through AddBar, which places a chord, a bass line,
 * eighth-note melody, kicks and hats at frame positions computed by rounding beat times, and all
 * of them add into the same buffer. Each bar seeds its own mt19937 from seed + bar, so a bar's
 * root, melody and drum noise depend only on that number and on the order of the draws.
 * ThroughVorbis sends a sound through the test Ogg encoder and vorbisfile decoder.
 */
#include "tools/tests/SyntheticMusic.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "tests/unit/AudioFixtures.h"
#include "tests/unit/OggTestFixtures.h"

namespace play::signals {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Semitones above A 220 Hz of the chords' roots, and a major scale over them.
constexpr int kRoots[] = {0, 3, 5, 7, 8, 10};
constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};

// Equal-tempered pitch above 220 Hz: Hz(12) is 440 Hz and Hz(-24) is 55 Hz.
double Hz(int semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); }

// Adds a tone of `hz` and its octave from `from` for `frames` frames, with a
// 5 ms attack and a release over its last 20 ms, into channel `c` with
// `gain`, falling with `decay` per second.
void AddNote(std::vector<float>& mix, uint16_t channels, uint16_t c, uint32_t rate, uint64_t from,
             uint64_t frames, double hz, double gain, double decay) {
    // Attack and release lengths in frames; at 44100 Hz they are 220.5 and 882 frames. The
    // envelope is the smallest of 1, the rise and the fall, so a note shorter than 25 ms never
    // reaches full level. Since frames - n is at least 1, the last sample is small but not zero.
    const double attack = 0.005 * rate, release = 0.020 * rate;
    for (uint64_t n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        const double envelope = std::min({1.0, double(n) / attack, double(frames - n) / release}) *
                                std::exp(-decay * t);
        const double phase = kTwoPi * hz * t;
        // Adds rather than stores, so overlapping notes sum. The caller must keep from + frames
        // within the buffer, because the index is not checked.
        mix[(from + n) * channels + c] +=
            static_cast<float>(gain * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase)));
    }
}

// A falling low tone with the click of its beater.
void AddKick(std::vector<float>& mix, uint16_t channels, uint32_t rate, uint64_t from, uint64_t frames,
             std::mt19937& random) {
    std::uniform_real_distribution<double> uniform(-1, 1);
    double phase = 0;
    for (uint64_t n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        // The pitch glides from 140 Hz down toward 50 Hz with a 30 ms time constant. Summing the
        // phase one frame at a time keeps the wave continuous while the frequency changes, which
        // sin(2π·f·t) with a varying f would not.
        phase += kTwoPi * (50 + 90 * std::exp(-t / 0.03)) / rate;
        // Fades the kick out over its last 10 ms so it ends at zero.
        const double fade = std::min(1.0, double(frames - n) / (0.01 * rate));
        // The click is noise that dies away with a 2 ms time constant, drawn from the bar's
        // generator.
        const double click = 0.3 * std::exp(-t / 0.002) * uniform(random);
        const auto value = static_cast<float>(fade * (0.45 * std::exp(-t / 0.09) * std::sin(phase) + click));
        for (uint16_t c = 0; c < channels; ++c) mix[(from + n) * channels + c] += value;
    }
}

void AddHat(std::vector<float>& mix, uint16_t channels, uint32_t rate, uint64_t from, uint64_t frames,
            std::mt19937& random) {
    std::uniform_real_distribution<double> uniform(-1, 1);
    double previous = 0;
    for (uint64_t n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        const double white = uniform(random);
        const double fade = std::min(1.0, double(frames - n) / (0.005 * rate));
        // The difference of successive white-noise samples boosts the highs, giving a hiss that
        // dies away within about 12 ms.
        const auto value = static_cast<float>(0.06 * std::exp(-t / 0.012) * fade * (white - previous));
        previous = white;
        for (uint16_t c = 0; c < channels; ++c) mix[(from + n) * channels + c] += value;
    }
}

// Bar `bar` of the music, its beats at the frames that BarFrames rounds to.
void AddBar(std::vector<float>& mix, const Groove& g, uint32_t bar, uint32_t seed) {
    // Every random draw in the bar comes from this generator, in the order root, melody notes,
    // then kick and hat noise beat by beat. Adding or moving a draw changes every later value, and
    // with them the output for every seed.
    std::mt19937 random(seed);
    const double beat = 60.0 / g.bpm * g.rate;
    // Each position is rounded from the bar's start in beats instead of adding rounded beat
    // lengths, so beats do not drift; at 120 bpm and 44100 Hz a beat is 22050 frames and bar 1
    // starts at frame 88200.
    const auto at = [&](double beats) { return static_cast<uint64_t>(std::llround((bar * 4 + beats) * beat)); };
    const uint64_t from = at(0), frames = at(4) - from;
    // The chord root comes from the first draw of the bar.
    const int root = kRoots[random() % std::size(kRoots)];
    for (uint16_t c = 0; c < g.channels; ++c) {
        // Even channels get the chord at full gain and odd ones at 0.7, while the melody below is
        // louder on odd channels (0.1 against 0.07).
        const double pan = c % 2 == 0 ? 1.0 : 0.7;
        // Semitones 0, 4 and 7 over the root form a major triad, held for the whole bar and
        // decaying at 0.3 per second.
        for (int third : {0, 4, 7}) AddNote(mix, g.channels, c, g.rate, from, frames, Hz(root + third), 0.05 * pan, 0.3);
    }
    for (int half = 0; half < 2; ++half) {
        const uint64_t start = at(2.0 * half), end = at(2.0 * half + 2);
        // The bass lies two octaves under the root for the first half-bar and a fifth higher (7
        // semitones) for the second.
        const int note = root - 24 + (half == 0 ? 0 : 7);
        for (uint16_t c = 0; c < g.channels; ++c) AddNote(mix, g.channels, c, g.rate, start, end - start, Hz(note), 0.18, 0.8);
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
        const uint64_t start = at(eighth / 2.0), end = at(eighth / 2.0 + 0.5);
        // Each eighth note takes a scale degree above the root's upper octave; decay 4 per second
        // makes it pluck-like.
        const int note = root + 12 + kScale[random() % std::size(kScale)];
        for (uint16_t c = 0; c < g.channels; ++c) {
            AddNote(mix, g.channels, c, g.rate, start, end - start, Hz(note), c % 2 == 0 ? 0.07 : 0.1, 4);
        }
    }
    for (int b = 0; b < 4; ++b) {
        // The kick lasts until the half-beat or a quarter second, whichever is shorter; at 120 bpm
        // and 44100 Hz both are 11025 frames.
        AddKick(mix, g.channels, g.rate, at(b), std::min<uint64_t>(at(b + 0.5) - at(b), g.rate / 4), random);
        // The hat fills the off-beat up to the next beat.
        AddHat(mix, g.channels, g.rate, at(b + 0.5), at(b + 1) - at(b + 0.5), random);
    }
}

}  // namespace

uint64_t BarFrames(const Groove& groove, uint32_t bars) {
    // Example: 2 bars at 120 bpm and 44100 Hz give 2 * 4 * 0.5 * 44100 = 176400 frames.
    return static_cast<uint64_t>(std::llround(bars * 4 * 60.0 / groove.bpm * groove.rate));
}

Pcm16 Bars(const Groove& groove, uint32_t bars, uint32_t seed) {
    // The zeroed buffer that every AddBar call adds into, frames times channels long.
    std::vector<float> mix(BarFrames(groove, bars) * groove.channels, 0.0f);
    // seed + bar wraps around in uint32_t for seeds near its top.
    for (uint32_t bar = 0; bar < bars; ++bar) AddBar(mix, groove, bar, seed + bar);
    Pcm16 pcm{groove.channels, groove.rate, {}};
    pcm.samples.reserve(mix.size());
    for (float value : mix) {
        // Full scale 1.0 maps to 24000, leaving headroom for overlapping notes; the clamp keeps
        // larger sums from overflowing the int16_t cast.
        pcm.samples.push_back(static_cast<int16_t>(std::clamp(std::lround(value * 24000.0), -32768L, 32767L)));
    }
    return pcm;
}

Pcm16 ThroughVorbis(const Pcm16& sound) {
    std::vector<float> frames;
    frames.reserve(sound.samples.size());
    // Maps 16-bit samples into [-1, 1) for the encoder.
    for (int16_t sample : sound.samples) frames.push_back(sample / 32768.0f);
    const fixtures::DecodedPcm decoded =
        fixtures::DecodeWithVorbisfile(fixtures::EncodeOgg(sound.channels, sound.rate, frames));
    // The decoded bytes are read back as 16-bit samples with the input's channel count and rate.
    return Pcm16FromBytes(decoded.pcm, sound.channels, sound.rate);
}

}  // namespace play::signals
