// One source of a pair that plays while it is decoded: decoded chunk by
// chunk into the image it will be stored as in the bank, under its handle.
// Others may read the bytes already decoded (Decoded() of them) while one
// thread at a time decodes on.
#pragma once

#include <cstdint>

#include "bank/SampleBank.h"
#include "host/HostRuntime.h"

namespace tornello {

class StreamedSource {
public:
    virtual ~StreamedSource() = default;

    // The sample the image is stored as, and its PCM.
    virtual SampleHandle Handle() const = 0;
    virtual const HostFormatRecord& Format() const = 0;
    virtual uint32_t PcmSize() const = 0;

    // What the bank must still hold under the handle for the image to be
    // stored there (the image the decode was made from).
    virtual SourceIdentity Source() const = 0;
    // Lets go of what is kept of it, once the image is stored.
    virtual void DropSource() = 0;

    // Decodes up to `bytes` more of the PCM.
    virtual void DecodeMore(uint32_t bytes) = 0;
    // Lets go of what the decode holds until it is due (its decoder and
    // its copy of the source), when nothing is decoded yet; the next
    // DecodeMore takes them up again. Nothing for a source that cannot.
    virtual void Suspend() {}
    // Takes up a suspended decode again (its copy of the source and its
    // decoder), without decoding anything yet.
    virtual void Reopen() {}

    // Decoding straight into the bank, so that the PCM is never held
    // twice: the image (header, PCM zero) is stored in place of the source
    // now, and each chunk decoded from then on is written into it by
    // Commit. Only before anything is decoded. False when the source
    // cannot be (the bank no longer holds the very source, or the decode
    // cannot): it is then decoded into its own image, as before.
    virtual bool PlaceInBank(SampleContext /*context*/, const char16_t* /*name*/) { return false; }
    // Where the bank holds the image placed, read up to Decoded(); not
    // held when it was not placed, or the decode failed.
    virtual SettledImage InBank() const { return {}; }
    // Writes what was decoded since into the image placed; false when that
    // image is no longer the one placed (the decode then fails).
    virtual bool Commit() { return !Failed(); }

    // The source cannot be decoded as it was first read.
    virtual bool Failed() const = 0;
    // PCM bytes in place in the image; Done() once all of it is.
    virtual uint32_t Decoded() const = 0;
    virtual bool Done() const = 0;

    // The image, read up to what is decoded; null once let go.
    virtual const uint8_t* Image() const = 0;
    virtual uint32_t ImageSize() const = 0;
    // Lets go of the image, once the bank holds it.
    virtual void DropImage() = 0;
};

}  // namespace tornello
