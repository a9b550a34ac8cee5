// Rewriting a sample of the host's sound bank, in place, as a PCM WAV image
// of layout B, through the host's own decoders.
#pragma once

#include <optional>

#include "host/HostSnapshot.h"
#include "wav/SourceDecode.h"

namespace tornello {

// Decodes the stored image of `handle` (WAV, Ogg or MP3, told by its first
// bytes) with the host decoder registered under its type name, and
// replaces the sample, under the same handle and `name`, with a RIFF WAVE
// image of the decoded PCM. WAV sources are brought to 16-bit PCM at their
// own channel count and rate, or in `wavShape` when one is given; a WAV
// that holds plain 16-bit PCM in that shape already (HoldsPlainPcm16) is
// left as it is, image and all. Ogg and MP3 keep the decoder's format.
// Returns true when the sample was replaced; false leaves it as it was: an
// unknown type, no
// usable registry entry, a sample the host cannot describe, nothing
// decoded, or memory or a write that failed. An image that would come out
// byte for byte as it is stored (a source converted before) is not
// replaced either: another object's fill may be copying from it.
//
// Runs on whichever thread builds a merged sample; the replacement holds
// the module-wide lock of stored images exclusively.
bool ConvertSampleToWav(const HostSnapshot& host, SampleHandle handle, const char16_t* name,
                        std::optional<PcmShape> wavShape = std::nullopt);

// The same, telling apart a sample that the game replaced with one of its
// own while it was being decoded (left alone): a merge must not go on with
// a sample that is not the one it was given.
// kKeptAsStored: plain 16-bit PCM already, nothing was decoded.
enum class Conversion { kReplaced, kUnchanged, kKeptAsStored, kSourceChanged };
Conversion ConvertSample(const HostSnapshot& host, SampleHandle handle, const char16_t* name,
                         std::optional<PcmShape> wavShape = std::nullopt);

// Whether the sample's stored image is a WAV of plain 16-bit PCM (in
// `wavShape`, when one is given), which a conversion leaves as it is.
bool StoredAsPlainPcm16(SampleContext context, SampleHandle handle,
                        std::optional<PcmShape> wavShape = std::nullopt);

// Whether a start that plays while it decodes may open the sample's
// decoder. Not for a WAV of plain 16-bit PCM (there is nothing to decode:
// the pair is merged as stored), nor for a WAV of PCM other than 16-bit
// integers (its decoder converts, and converted PCM is only read whole, in
// one read). Any other image is left to its decoder's answer.
bool DecodableWhilePlaying(SampleContext context, SampleHandle handle);

}  // namespace tornello
