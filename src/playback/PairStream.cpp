#include "playback/PairStream.h"

#include <algorithm>

#include "platform/ModuleThread.h"
#include "playback/GeneratedName.h"
#include "wav/SampleConversion.h"
#include "wav/SourceDecode.h"

namespace tornello {

std::shared_ptr<PairStream> PairStream::Open(const HostSnapshot& host, SampleHandle intro,
                                             const char16_t* introName, SampleHandle loop,
                                             const char16_t* loopName,
                                             const std::function<bool()>& cancelled) {
    if (intro <= 0 || loop <= 0 || intro == loop) return nullptr;
    // A source stored as plain 16-bit PCM is what the merge copies: there
    // is nothing to decode, and the pair is merged from the bank, which
    // costs the host's copy of the loop and no more. A WAV whose PCM must
    // be converted is decoded whole: neither is worth a copy and an open
    // here that would only be dropped.
    if (!DecodableWhilePlaying(host.context, intro) ||
        !DecodableWhilePlaying(host.context, loop)) {
        return nullptr;
    }
    // The two decoders are opened side by side (each copies its source and
    // reads its stream's headers), so the first sound waits for the slower
    // of the two rather than for both; on this thread alone when no second
    // thread can be had.
    auto open = [&host](SampleHandle handle) {
        std::unique_ptr<SourceDecode> decode = SourceDecode::Open(host, handle);
        return decode && decode->StartImage() ? std::move(decode) : nullptr;
    };
    std::unique_ptr<SourceDecode> loopDecode;
    std::unique_ptr<ModuleThread> beside =
        ModuleThread::Start([&open, &loopDecode, loop] { loopDecode = open(loop); });
    std::unique_ptr<SourceDecode> introDecode = open(intro);
    if (beside) {
        beside->Join();
    } else {
        loopDecode = open(loop);
    }
    if (!introDecode || !loopDecode || cancelled()) return nullptr;
    return Of(std::move(introDecode), introName, std::move(loopDecode), loopName);
}

std::shared_ptr<PairStream> PairStream::Of(std::unique_ptr<StreamedSource> intro,
                                           const char16_t* introName,
                                           std::unique_ptr<StreamedSource> loop,
                                           const char16_t* loopName) {
    if (!intro || !loop || !SamePcmLayout(intro->Format(), loop->Format()) ||
        intro->PcmSize() > INT32_MAX || loop->PcmSize() > INT32_MAX) {
        return nullptr;
    }
    auto stream = std::make_shared<PairStream>();
    stream->intro_.decode = std::move(intro);
    stream->loop_.decode = std::move(loop);
    CopySampleName(stream->intro_.name, introName);
    CopySampleName(stream->loop_.name, loopName);
    return stream;
}

int64_t PairStream::Decoded() const {
    const StreamedSource& intro = *intro_.decode;
    if (!intro.Done()) return intro.Decoded();
    // A decoder that ended before all it announced leaves zeros in the
    // image, which stand as its PCM, as they do in a whole decode.
    const StreamedSource& loop = *loop_.decode;
    return IntroSize() + (loop.Done() ? LoopSize() : loop.Decoded());
}

void PairStream::LetGoOfWaitingLoop() {
    if (intro_.decode->Done() || loop_.decode->Decoded() != 0) return;
    loop_.decode->Suspend();
    loopIntoBank_ = true;
}

void PairStream::DecodeMore(uint32_t bytes) {
    if (!intro_.decode->Done()) {
        intro_.decode->DecodeMore(bytes);
    } else if (loopIntoBank_) {
        // Its copy of the source and its decoder are taken up here, with no
        // lock held; Settle places its image in the bank.
        loop_.decode->Reopen();
    } else {
        loop_.decode->DecodeMore(bytes);
    }
}

bool PairStream::SettleOne(SampleContext context, Source& source) {
    StreamedSource& decode = *source.decode;
    if (source.settled.held) return true;
    if (decode.InBank().held) {
        // Decoded in place: what was decoded since goes into the image.
        if (!decode.Commit()) return false;
        if (decode.Done()) {
            source.settled = decode.InBank();
            decode.DropSource();
        }
        return true;
    }
    if (!decode.Done() || decode.Image() == nullptr) return true;
    source.settled = SettleSourceImage(context, decode.Handle(), source.name, decode.Image(),
                                       decode.ImageSize(), decode.Source());
    // The bank holds the image now, and the fill reads it there.
    if (source.settled.held) {
        decode.DropSource();
        decode.DropImage();
    }
    return source.settled.held;
}

bool PairStream::Settle(SampleContext context) {
    if (Failed() || !SettleOne(context, intro_)) return false;
    if (loopIntoBank_ && intro_.settled.held) {
        loopIntoBank_ = false;
        loop_.decode->PlaceInBank(context, loop_.name);
        if (Failed()) return false;
    }
    return SettleOne(context, loop_);
}

int64_t HeadBytes(int64_t streamBytes, uint32_t bytesPerSecond, double speed) {
    const int64_t rate = bytesPerSecond == 0 ? 88200 : bytesPerSecond;
    const int64_t least = rate * kHeadMilliseconds / 1000;
    int64_t head = least;
    const double pace = speed / 2;
    if (pace < 1) {
        // Decoding at `pace`, the player catches up unless the head holds
        // the part of the stream that the decode is behind by the end.
        const double behind = static_cast<double>(streamBytes) * (1 - std::max(0.0, pace));
        head = std::max<int64_t>(head, static_cast<int64_t>(behind) + least);
    }
    return std::clamp<int64_t>(head, 0, streamBytes);
}

}  // namespace tornello
