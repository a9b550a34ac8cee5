// Sound files that tornello-play puts into the simulated host's sound bank,
// read whole and told apart by their first bytes, as the bank stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace play {

enum class SoundType { kWav, kOgg, kMp3 };

struct SoundFile {
    std::string path;
    std::u16string name;  // the file's name without directory or extension
    SoundType type;
    std::vector<uint8_t> bytes;
};

// Reads a WAV, Ogg or MP3 file; throws Failure when the file cannot be
// read, is empty or too large for the bank, or is none of those types.
SoundFile ReadSoundFile(const std::string& path);

const char* SoundTypeName(SoundType type);

}  // namespace play
