/*
 * Reads a sound file whole after checking that it is no directory, is not empty and holds at most
 * 1 GiB. It then tells the file's type from its first bytes and derives the ASCII name that the
 * bank gets from the file's stem.
 */
#include "tools/sound/SoundFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tools/sound/Failure.h"

namespace play {
namespace {

// The bank counts image lengths in 32 bits; a gigabyte is far beyond any
// piece of music that the module is meant for.
constexpr uintmax_t kMaxFileBytes = uintmax_t{1} << 30;

std::optional<SoundType> Sniff(const std::vector<uint8_t>& bytes) {
    auto starts = [&bytes](const char* text, size_t at = 0) {
        const size_t length = std::strlen(text);
        return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
    };
    if (starts("RIFF") && starts("WAVE", 8)) return SoundType::kWav;
    if (starts("OggS")) return SoundType::kOgg;
    // An ID3 tag, or straight away an MPEG audio frame header.
    if (starts("ID3")) return SoundType::kMp3;
    // An MPEG frame sync: a first byte of 0xFF and the top three bits of the second byte set.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return SoundType::kMp3;
    return std::nullopt;
}

std::u16string BankName(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    std::u16string name;
    for (char c : stem) {
        const auto unit = static_cast<unsigned char>(c);
        // Each byte at 0x80 or above becomes one '_', so a character stored in two bytes gives two
        // underscores.
        name += unit < 0x80 ? static_cast<char16_t>(unit) : u'_';
    }
    return name.empty() ? u"sound" : name;
}

}  // namespace

const char* SoundTypeName(SoundType type) {
    switch (type) {
        case SoundType::kWav: return "WAV";
        case SoundType::kOgg: return "Ogg Vorbis";
        case SoundType::kMp3: return "MP3";
    }
    return "?";
}

SoundFile ReadSoundFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw Failure(path + " is a directory");
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The error_code forms keep a missing or unreadable file from throwing a filesystem error, so
    // it ends here with the library's message instead.
    if (error) throw Failure("cannot read " + path + ": " + error.message());
    if (size == 0) throw Failure(path + " is empty");
    if (size > kMaxFileBytes) throw Failure(path + " is larger than 1 GiB");

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A read that gets fewer bytes than the size reported fails here.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    }
    const auto type = Sniff(bytes);
    if (!type) throw Failure(path + " is not a WAV, Ogg Vorbis or MP3 file");
    return SoundFile{path, BankName(path), *type, std::move(bytes)};
}

}  // namespace play
