// What the benchmarks share: a private temporary directory, medians, the
// process's resident memory and its peak, files read and written whole,
// and a music-like test signal. Linux only, like the native build.
#pragma once

#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// CPU time of the calling thread in milliseconds, user and system (page
// faults included): less swayed than wall time by other processes on a
// busy machine.
inline double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double Best(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// A directory of this run's own, made by mkdtemp under the system's
// temporary directory and removed with everything in it when the object
// goes: two runs at once never share a file.
class PrivateTempDir {
public:
    explicit PrivateTempDir(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PrivateTempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
inline long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
inline bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The growth of the process's resident high-water mark (VmHWM) since
// Begin: the most memory resident at any moment since then, all threads
// together, less what was resident at Begin. Mark starts a window of its
// own (for a step inside the one that Begin started) without losing the
// peak reached before it. -1 when the kernel does not let the mark be
// reset. Freed large blocks must leave the process (MapLargeBlocks) for a
// later window not to find them still resident.
class PeakWatch {
public:
    void Begin() {
        reset_ = ResetPeak();
        baseKb_ = StatusKb("VmRSS");
        carriedKb_ = 0;
        markKb_ = baseKb_;
    }
    // The peak growth since Begin, in MiB.
    double SinceBegin() const {
        if (!reset_) return -1;
        return std::max(carriedKb_, StatusKb("VmHWM") - baseKb_) / 1024.0;
    }
    void Mark() {
        carriedKb_ = std::max(carriedKb_, StatusKb("VmHWM") - baseKb_);
        reset_ = reset_ && ResetPeak();
        markKb_ = StatusKb("VmRSS");
    }
    // The peak growth since Mark, in MiB.
    double SinceMark() const { return reset_ ? (StatusKb("VmHWM") - markKb_) / 1024.0 : -1; }

private:
    bool reset_ = false;
    long baseKb_ = 0;
    long carriedKb_ = 0;
    long markKb_ = 0;
};

// Large blocks always mapped and unmapped: without this, glibc raises its
// mapping threshold after the first free of a large block and keeps freed
// buffers resident, and a peak would count memory no longer in use (or a
// later run would find its pages already resident).
inline void MapLargeBlocks() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// True when `command -v tool` finds it.
inline bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Encodes a WAV image with an outside encoder in `dir`: `command` gives the
// shell command ("oggenc ...", "lame ...") from the input and output paths.
// Both files are removed again; empty on failure.
inline std::vector<uint8_t> EncodeWithTool(
    const PrivateTempDir& dir, const std::string& name, const std::vector<uint8_t>& wav,
    const std::function<std::string(const std::string&, const std::string&)>& command) {
    const auto in = dir / (name + ".wav");
    const auto out = dir / (name + ".out");
    if (!WriteFile(in, wav)) return {};
    const int status = std::system(command(in.string(), out.string()).c_str());
    std::filesystem::remove(in);
    if (status != 0) return {};
    std::vector<uint8_t> bytes = ReadFile(out);
    std::filesystem::remove(out);
    return bytes;
}

// Interleaved frames (full scale 1.0) that an encoder treats like music: a
// melody of notes with harmonics and a slow vibrato, a bass line, and
// decaying noise bursts on the beat, different on each channel. The same
// on every run.
inline std::vector<float> MusicLike(uint32_t rate, uint32_t frames, uint16_t channels) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    const double twoPi = 2 * std::numbers::pi;
    const double notes[] = {220.0, 246.9, 261.6, 293.7, 329.6, 349.2, 392.0, 440.0};
    uint32_t noise = 12345;
    const uint32_t beat = rate / 4;  // 240 beats a minute
    double melodyPhase = 0, bassPhase = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t step = f / beat;
        const double t = static_cast<double>(f % beat) / rate;
        const double melodyHz = notes[(step * 5 + step / 8) % 8] *
                                (1 + 0.004 * std::sin(twoPi * 5.5 * f / rate));
        const double bassHz = notes[(step / 4) % 8] / 4;
        melodyPhase += twoPi * melodyHz / rate;
        bassPhase += twoPi * bassHz / rate;
        const double envelope = std::exp(-3.0 * t);
        const double melody = envelope * (0.30 * std::sin(melodyPhase) + 0.12 * std::sin(2 * melodyPhase) +
                                          0.06 * std::sin(3 * melodyPhase));
        const double bass = 0.25 * std::sin(bassPhase);
        for (uint16_t c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) *
                                0.2 * std::exp(-25.0 * t);
            const double pan = c % 2 == 0 ? 0.8 : 1.2;
            out[static_cast<size_t>(f) * channels + c] =
                static_cast<float>(pan * melody + (c % 2 == 0 ? bass : 0.9 * bass) + hiss);
        }
    }
    return out;
}

}  // namespace bench
