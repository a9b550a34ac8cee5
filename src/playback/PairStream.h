// The decode of an intro and loop pair whose merged sample already plays:
// the intro and then the loop, in the order the listener hears them,
// decoded chunk by chunk into the images they will be stored as, each from
// a private copy of the source's stored image taken when the stream was
// opened. Once a source is decoded whole, Settle puts its image into the
// bank, where a conversion would have put it.
//
// One thread at a time decodes a stream: the worker that opens it and
// decodes its head, then the playback's fill thread. Others may read the
// bytes already decoded (Decoded() of them) while it decodes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "bank/SampleBank.h"
#include "host/HostSnapshot.h"
#include "wav/StreamedSource.h"

namespace tornello {

class PairStream {
public:
    // [worker & merge claimed] Opens the decoders of both sources. Null
    // when the pair is merged from the bank, decoded whole first, instead:
    // the same sample twice, a source stored as plain 16-bit PCM already
    // (nothing to decode), a source whose decoder cannot be opened or
    // announces no size, one whose PCM must be converted (a converter is
    // read in one read), or an intro and a loop of two formats (they are
    // then converted twice over).
    // The two are opened side by side; `cancelled` is asked once both are
    // open: a merge whose object has gone goes no further.
    static std::shared_ptr<PairStream> Open(const HostSnapshot& host, SampleHandle intro,
                                            const char16_t* introName, SampleHandle loop,
                                            const char16_t* loopName,
                                            const std::function<bool()>& cancelled);

    // [worker & merge claimed] A pair decoded by the given sources, the
    // intro's first; null when they do not hold PCM of one layout, or more
    // than the ring can count.
    static std::shared_ptr<PairStream> Of(std::unique_ptr<StreamedSource> intro,
                                          const char16_t* introName,
                                          std::unique_ptr<StreamedSource> loop,
                                          const char16_t* loopName);

    // [any] The decodes; their images are read up to what is decoded.
    StreamedSource& Intro() { return *intro_.decode; }
    StreamedSource& Loop() { return *loop_.decode; }
    const HostFormatRecord& Format() const { return loop_.decode->Format(); }
    int64_t IntroSize() const { return intro_.decode->PcmSize(); }
    int64_t LoopSize() const { return loop_.decode->PcmSize(); }

    // [any] The sources' handles.
    SampleHandle IntroHandle() const { return intro_.decode->Handle(); }
    SampleHandle LoopHandle() const { return loop_.decode->Handle(); }

    // [any] Stream bytes in place: the intro's decoded bytes, and the loop's
    // after them once the intro is done.
    int64_t Decoded() const;
    bool Done() const { return loop_.decode->Done() && intro_.decode->Done(); }
    // [any] A source could not be decoded on (its decoder, opened again on the
    // private copy when its turn came, answered otherwise).
    bool Failed() const { return intro_.decode->Failed() || loop_.decode->Failed(); }
    // [worker | fill] Decodes up to `bytes` more of the stream; one thread
    // at a time, the one that holds the stream.
    void DecodeMore(uint32_t bytes);
    // [fill] The loop is decoded after the intro: until then its decoder
    // and its copy of the stored image are let go (only its digest is
    // kept). Done by the fill, once the music plays, so that the first
    // sound does not wait for it. A loop let go is then decoded straight
    // into its stored image (placed by Settle once the intro is stored),
    // so that its PCM is never held twice while the merged sample and the
    // intro are held too.
    void LetGoOfWaitingLoop();

    // [worker | fill & ring lock] Puts each source decoded whole and not yet put into the bank. False
    // when a decode failed, or when the bank holds neither the bytes a
    // source was decoded from, under its name, nor the very image the
    // decode made (the game put something else in its place): that source
    // cannot be had, and the bank is left as the game made it.
    bool Settle(SampleContext context);
    // [worker | fill & ring lock | any & ring lock]
    bool Settled() const { return intro_.settled.held && loop_.settled.held; }
    // [fill & ring lock | any & ring lock] Where the bank holds a settled
    // source; not held while it is not settled.
    const SettledImage& IntroSettled() const { return intro_.settled; }
    const SettledImage& LoopSettled() const { return loop_.settled; }
    // [fill & ring lock | any & ring lock] Where the bank holds a source's
    // image to be read, up to what is decoded: settled, or being decoded
    // in place.
    SettledImage IntroInBank() const { return InBank(intro_); }
    SettledImage LoopInBank() const { return InBank(loop_); }

private:
    struct Source {
        std::unique_ptr<StreamedSource> decode;
        char16_t name[kSampleNameCapacity] = {};
        SettledImage settled;
    };
    static bool SettleOne(SampleContext context, Source& source);
    static SettledImage InBank(const Source& source) {
        return source.settled.held ? source.settled : source.decode->InBank();
    }

    Source intro_;
    Source loop_;
    // The loop is to be decoded into its stored image once the intro is
    // stored; cleared once it is placed, or could not be.
    bool loopIntoBank_ = false;
};

// [any] The stream bytes decoded before the merged sample first plays. Enough
// to cover the host's next frames (the fill thread starts at the next
// tick, and a frame may take long to load) and, when the decoder is
// slower than the music, enough that the rest is decoded before the
// player reaches it: with the decoder at `speed` times the music's pace
// (halved, for a core that others share), the head must hold what the
// player would otherwise catch up with. All of the stream at the most.
int64_t HeadBytes(int64_t streamBytes, uint32_t bytesPerSecond, double speed);

// The smallest head, in milliseconds of music: a decoder needs about 3 ms
// for this much Ogg Vorbis, and a frame that loads slowly is covered.
inline constexpr int64_t kHeadMilliseconds = 500;

}  // namespace tornello
