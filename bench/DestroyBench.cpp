// How long the host's thread spends in DestroyRunObject when the object's
// music is still being merged (a 180 s stereo 48 kHz pair, resampled and
// downmixed by the conversion): the frame change must not wait for the
// merge. Prints the median of several runs beside the merge's own length.
// Not a test: figures to read, on a machine that may be busy.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/Session.h"
#include "simhost/native/linked/LinkedHost.h"
#include "tests/unit/AudioFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run {
    double destroyMs;  // the host's thread in DestroyRunObject
    double mergeMs;    // from PlayTornello until the cancelled worker has ended
};

Run OneRun(const std::vector<uint8_t>& intro, const std::vector<uint8_t>& loop) {
    simhost::native::LinkedHost linked;
    simhost::SimHost& host = linked.host;
    simhost::Session& session = linked.session;
    session.StartApp();
    simhost::Session::RunObject* object = session.CreateRunObject(u"music", false);
    const int32_t introHandle =
        host.bank.Add(u"intro", intro.data(), static_cast<uint32_t>(intro.size()));
    const int32_t loopHandle =
        host.bank.Add(u"loop", loop.data(), static_cast<uint32_t>(loop.size()));

    const auto start = Clock::now();
    session.RunAction(object, tornello::kPlayTornello,
                      {simhost::SampleParam(introHandle), simhost::SampleParam(loopHandle),
                       simhost::NumberParam(1), simhost::NumberParam(0)});
    // Until the worker has claimed the merge: it is converting from here on.
    while (!session.Status(object).mergeBusy) std::this_thread::yield();
    const auto destroyStart = Clock::now();
    session.DestroyRunObject(object, 0);
    const auto destroyEnd = Clock::now();
    session.EndApp();  // waits for the cancelled worker
    return {Ms(destroyEnd - destroyStart), Ms(Clock::now() - start)};
}

}  // namespace

int main() {
    std::puts("DestroyRunObject while a 180 s stereo 48 kHz pair is being merged");
    const uint32_t frames = 48000 * 180;
    const auto intro =
        fixtures::EncodeWav({1, 16, 2, 48000}, fixtures::Sine(48000, frames, 220, {0.4, 0.3}));
    const auto loop =
        fixtures::EncodeWav({1, 16, 2, 48000}, fixtures::Sine(48000, frames, 330, {0.4, 0.3}));
    std::vector<double> destroy, merge;
    for (int run = 0; run < kRuns; ++run) {
        const Run result = OneRun(intro, loop);
        destroy.push_back(result.destroyMs);
        merge.push_back(result.mergeMs);
        std::printf("  run %d: destroy %.3f ms, worker ended after %.0f ms\n", run + 1,
                    result.destroyMs, result.mergeMs);
    }
    std::printf("median: DestroyRunObject %.3f ms on the host's thread; the worker ended %.0f ms "
                "after PlayTornello\n",
                Median(destroy), Median(merge));
    return 0;
}
