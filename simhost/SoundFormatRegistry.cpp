/*
 * Builds the registry's entries, either from type names or as given, and answers the host's format
 * queries by position. Each record points at its entry's type name, so both vectors stay fixed
 * once built and the registry cannot be copied.
 */
#include "simhost/SoundFormatRegistry.h"

#include "simhost/Mp3Decoder.h"
#include "simhost/OggDecoder.h"
#include "simhost/WavDecoder.h"

namespace simhost {

SoundFormatRegistry::Factory SoundFormatRegistry::DecoderFor(std::u16string_view typeName,
                                                              DecodeMode mode, DecodeReads reads) {
    // Each call of the factory makes a new decoder with the mode and reads captured here. Names
    // other than these three get an empty factory, as "aiff" does in Standard.
    if (typeName == u"wav") return [mode, reads] { return new WavDecoder(mode, reads); };
    if (typeName == u"ogg") return [mode, reads] { return new OggDecoder(mode, reads); };
    if (typeName == u"mp3") return [mode, reads] { return new Mp3Decoder(mode, reads); };
    return {};
}

SoundFormatRegistry::SoundFormatRegistry(std::initializer_list<std::u16string_view> typeNames,
                                         DecodeMode mode, DecodeReads reads)
    : SoundFormatRegistry([&] {
          std::vector<Entry> entries;
          for (std::u16string_view name : typeNames) {
              entries.push_back({std::u16string(name), DecoderFor(name, mode, reads)});
          }
          return entries;
      }()) {}

SoundFormatRegistry::SoundFormatRegistry(std::vector<Entry> entries)
    : entries_(std::move(entries)) {
    // c_str points into the strings of entries_, which are not changed again after this.
    for (const Entry& entry : entries_) records_.push_back({entry.typeName.c_str()});
}

std::unique_ptr<SoundFormatRegistry> SoundFormatRegistry::Standard(DecodeMode mode,
                                                                   DecodeReads reads) {
    return std::make_unique<SoundFormatRegistry>(
        std::initializer_list<std::u16string_view>{u"aiff", u"wav", u"ogg", u"mp3"}, mode, reads);
}

bool SoundFormatRegistry::Valid(int32_t position) const {
    // With four entries, positions 0 to 3 pass, and negative positions fail.
    return position >= 0 && static_cast<size_t>(position) < entries_.size();
}

int32_t SoundFormatRegistry::FormatCount() {
    ++countCalls_;
    return static_cast<int32_t>(entries_.size());
}

tornello::HostSoundDecoder* SoundFormatRegistry::CreateDecoder(int32_t position) {
    if (!Valid(position) || !entries_[position].create) return nullptr;
    try {
        return entries_[position].create();
    } catch (...) {
        // A factory that throws, for example on a failed allocation, counts the same as one that
        // makes nothing.
        return nullptr;
    }
}

const tornello::HostFormatEntry* SoundFormatRegistry::FormatEntry(int32_t position) {
    return Valid(position) ? &records_[position] : nullptr;
}

}  // namespace simhost
