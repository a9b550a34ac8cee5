// The module's one door to the host's sound bank. Every add, replace,
// delete and stop of a sample that the module makes goes through here, so
// that one rule orders them against the copies that fill threads and
// priming make from and into stored images in place:
//
// - Reading or writing a stored image in place holds the bank's reading
//   rule (shared) for as long as the copy lasts: one fill cycle, one
//   priming, one copy of a source image. Nothing longer: decoders and the
//   Ogg split work on a private copy of the image and hold no rule.
// - Replacing or deleting a sample holds the writing rule (exclusive) for
//   as long as the host call lasts, so no stored image goes away under a
//   copy.
// - Each replace or delete made here bumps the sample's generation, so a
//   reader that recorded a generation learns that the image it was built
//   from is not the one stored now, even when the new image has the same
//   length.
// - The list of generated samples ("gen_*") is kept true to the bank: each
//   names its owner (a run state, opaque here); one is only stopped,
//   replaced or deleted by its owner, and only while the bank still holds
//   it under the name it was made with, so a sample that something else
//   deleted (and whose handle the host may have handed out again) is never
//   touched. Samples whose owner has gone are orphans that the next merge
//   or import of the same name takes over instead of adding a copy.
//
// Lock order: a run state's music lock, then the bank's rule; never the
// other way round. Every function here may be called from any module
// thread ([any]).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "host/HostRuntime.h"

namespace tornello {

// Who owns a generated sample: the address of its run state.
using SampleOwner = const void*;

// The generation of a stored image as the module has changed it: 0 until
// the module first replaces or deletes it, then bumped at every change.
using ImageGeneration = uint32_t;

std::shared_mutex& BankRule();

// Held while copying from or into stored images in place.
inline std::shared_lock<std::shared_mutex> LockBankForReading() {
    return std::shared_lock(BankRule());
}

// Generation of the sample's stored image. Any rule held, or none.
ImageGeneration BankGeneration(SampleHandle handle);

// A private copy of a sample's stored image, made under the reading rule,
// for work that takes long (decoding, splitting) and must hold no rule.
struct StoredImageCopy {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t length = 0;
    ImageGeneration generation = 0;
    explicit operator bool() const { return bytes != nullptr; }
};
StoredImageCopy CopyStoredImage(SampleContext context, SampleHandle handle);

// The source a decode once read, copied again when the decode is due: the
// very image (its digest is `sourceHash`), or, when the module has since
// converted that very image in place (another object's merge of the same
// sample), that conversion, which is what the decode would make. Empty
// when the bank holds anything else (the game put a sample of its own
// there).
struct SourceCopy {
    StoredImageCopy copy;
    bool converted = false;  // the copy is the module's conversion of the source
};
SourceCopy CopySourceAgain(SampleContext context, SampleHandle handle, uint64_t sourceHash);

// The source a converted image was made from, as the module read it: its
// digest and length, and its bytes while the module still holds them. A
// stored image is then compared with it byte for byte, else by digest.
struct SourceIdentity {
    uint64_t hash = 0;
    uint32_t length = 0;
    const uint8_t* bytes = nullptr;
};

// A converted image that was made from a private copy of a source's image
// (a decode that ran while the source played), put into the bank.
struct SettledImage {
    bool held = false;               // the bank holds exactly these bytes now
    const uint8_t* place = nullptr;  // where, when held
    ImageGeneration generation = 0;  // and its generation then
};
// Puts a converted image in place of the source it was made from. The
// stored image is still that source when the bank holds the very bytes
// the decode read (`source`): it is replaced, as a
// conversion would have done. When the bank already holds exactly the
// converted bytes (another object converted it meanwhile), they are taken
// as they stand. Anything else stored there since (the game deleted the
// source and added a sample of its own, which the host may have given the
// same handle and place) is left alone, and the result is not held.
SettledImage SettleSourceImage(SampleContext context, SampleHandle handle, const char16_t* name,
                               const void* image, uint32_t length, const SourceIdentity& source);

// The same for a conversion made whole: what happened to the bank's image.
enum class SourceReplace {
    kReplaced,       // the converted image is stored now
    kAlreadyStored,  // the bank held exactly these bytes; nothing was done
    kChanged,        // the bank holds something else than what was read; left alone
};
SourceReplace ReplaceSourceImage(SampleContext context, SampleHandle handle, const char16_t* name,
                                 const void* image, uint32_t length, const uint8_t* source,
                                 uint32_t sourceLength);
SourceReplace ReplaceSourceImage(SampleContext context, SampleHandle handle, const char16_t* name,
                                 const void* image, uint32_t length, const SourceIdentity& source);

// A source decoded straight into its stored image, so that no second copy
// of its PCM is ever held: the bank holds its converted image (header
// written, PCM zero) from the moment its decode begins, and the decode
// writes each chunk into that image in place. Until the decode is done,
// the module's other readers of the sample (another object's merge or
// conversion) read the source it is made from, as if the bank still held
// it (StoredImageToRead, CopyStoredImage); another object's conversion of
// that very source that is made first is written into the image in place
// (ReplaceSourceImage) and ends the decode. A decode given up before it is
// done puts the source back.
struct SharedSource {
    std::shared_ptr<const uint8_t[]> bytes;
    uint32_t length = 0;
    uint64_t hash = 0;
};
struct InPlaceImage {
    bool held = false;
    uint8_t* place = nullptr;        // where the bank holds the image begun
    ImageGeneration generation = 0;  // and its generation
    uint32_t length = 0;
    uint64_t sourceHash = 0;  // the digest of the source it is decoded from
};
// Replaces the source (the bank must hold exactly `source`) with `image`,
// `length` bytes of which the first `headerLength` are written and the
// rest are zero (a buffer never written beyond its header is not made
// resident by the host's copy of it). Not held, with nothing changed, when
// the bank holds anything else.
InPlaceImage BeginDecodeInPlace(SampleContext context, SampleHandle handle, const char16_t* name,
                                const uint8_t* image, uint32_t length, uint32_t headerLength,
                                SharedSource source);
enum class InPlaceWrite {
    kWritten,        // the bytes are in the image
    kDoneByAnother,  // another object's conversion of the source filled the image
    kLost,           // the image is no longer the one begun (the game or a conversion to
                     // another format replaced it)
};
// Writes `count` bytes at `offset` into the image begun, under the reading rule.
InPlaceWrite WriteInPlace(SampleContext context, SampleHandle handle, const InPlaceImage& image,
                          uint32_t offset, const uint8_t* bytes, uint32_t count);
// The decode is done and the image's digest is `imageHash`: others read
// the image from now on, and a suspended decode of the same source takes
// it as its result.
void FinishDecodeInPlace(SampleHandle handle, const InPlaceImage& image, uint64_t imageHash);
// The decode is given up before it is done: the source is stored again
// when the bank still holds the image begun; nothing is touched otherwise.
void AbandonDecodeInPlace(SampleContext context, SampleHandle handle, const InPlaceImage& image);

// [bank read held] What the module reads as a sample's stored image: the
// bank's, or the source of a decode in place under way. `keep` holds that
// source alive for as long as the view is used.
struct ImageToRead {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    std::shared_ptr<const uint8_t[]> keep;
};
ImageToRead StoredImageToRead(SampleContext context, SampleHandle handle);

// Stops a sample that is not generated (a source found under a generated
// name).
void StopSourceSample(SampleContext context, SampleHandle handle);

// Puts a generated sample into the bank for `owner`: over `current` when
// that is still the owner's sample of this name, else over an orphan of
// this name, else as a new sample. Returns its handle (0 or less when the
// host added none).
SampleHandle PutGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle current,
                                const char16_t* name, const void* image, uint32_t length);
// The same with the stored image of `from` (read under the writing rule,
// so no copy of it is made here). 0 when `from` has no image.
SampleHandle PutGeneratedCopy(SampleContext context, SampleOwner owner, SampleHandle current,
                              const char16_t* name, SampleHandle from);

// True when `handle` is still the owner's generated sample in the bank.
bool OwnsGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle handle);

// Stops the owner's generated sample; nothing when it is not the owner's.
void StopGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle handle);

// Stops and deletes the owner's generated sample and forgets it; a handle
// that is no longer the owner's is left alone.
void DeleteGeneratedSample(SampleContext context, SampleOwner owner, SampleHandle handle);

// The owner has gone: its samples stay in the bank as orphans.
void ReleaseGeneratedSamples(SampleOwner owner);

// A new application run: no orphan generated before is taken over or
// touched; samples of owners still alive stay theirs.
void ForgetGeneratedSamples();

}  // namespace tornello
