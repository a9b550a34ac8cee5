// A scenario around one run object of a running application, with the
// standard sound-format registry installed (in the scenarios' decode mode):
// the ground of the scenarios that merge, convert and import samples.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playback/PlaybackStatus.h"
#include "playback/RunState.h"
#include "simhost/PcmLayout.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/World.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkersDone.h"

namespace scenarios {

class ObjectScenario : public Scenario {
protected:
    void SetUp() override {
        host.registry = registry.get();
        session.StartApp();
        object = session.CreateRunObject(u"music", false);
    }

    // The object goes before the registry that its workers may still use.
    // Every object goes, then the application run ends, which waits for
    // the module's threads: a fill that still ends after its object's stop,
    // or music kept playing, may use the registry until then.
    void TearDown() override {
        if (object != nullptr) session.DestroyRunObject(object, 0);
        for (simhost::Session::RunObject* other : session.Objects()) {
            session.DestroyRunObject(other, 0);
        }
        session.EndApp();
        Scenario::TearDown();
    }

    // What the module says of the playback of `on` (the object by default).
    tornello::PlaybackStatus Status(simhost::Session::RunObject* on = nullptr) {
        return session.Status(on != nullptr ? on : object);
    }

    // Whether no fill thread runs for `on` (the object by default): what a
    // lockstep advance asks to know that no poller will answer.
    bool FillGone(simhost::Session::RunObject* on = nullptr) {
        return Status(on).fillRunning == 0;
    }

    // Sets the object's busy flags as a merge or an Ogg import that holds
    // them would, so that a scenario can show what the actions refuse.
    void SetBusy(bool mergeBusy, bool oggBusy) {
        object->State()->mergeBusy = mergeBusy;
        object->State()->oggBusy = oggBusy;
    }

    int32_t Add(const std::u16string& name, const std::vector<uint8_t>& image) {
        return host.bank.Add(name, image.data(), static_cast<uint32_t>(image.size()));
    }

    // Waits until no worker of the object runs any more. Polls what the
    // worker leaves behind rather than guessing how long it takes.
    void AwaitWorkers() {
        ASSERT_TRUE(testsupport::WorkersDone(session, object)) << "a worker did not finish";
        EXPECT_FALSE(Status().mergeBusy);
    }

    // Starts the fill of `on` (the object by default) and waits until the
    // sources that its merge decodes while the music plays are stored whole
    // in the bank, as a merge that decodes them first leaves them.
    void AwaitSourcesStored(simhost::Session::RunObject* on = nullptr) {
        if (on == nullptr) on = object;
        session.HandleRunObject(on);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Status(on).decodingWhilePlaying == 0; },
                                           std::chrono::minutes(1)))
            << "the sources were never stored whole";
    }

    // The format of a sample's stored image, read from its header alone: a
    // fill may be writing the PCM of a merged sample meanwhile.
    simhost::PcmLayout StoredFormat(int32_t handle) {
        return host.bank.Inspect(handle, [](const uint8_t* image, size_t length) {
            return simhost::ReadPcmLayout(image, length).value_or(simhost::PcmLayout{});
        });
    }

    // The PCM of a sample as the bank holds it now (empty when it holds no
    // readable WAV image), and its format when asked.
    std::vector<uint8_t> StoredPcm(int32_t handle, simhost::PcmLayout* format = nullptr) {
        return host.bank.Inspect(handle, [format](const uint8_t* image, size_t length) {
            std::vector<uint8_t> pcm;
            if (const auto layout = simhost::ReadPcmLayout(image, length)) {
                if (format != nullptr) *format = *layout;
                pcm.assign(image + layout->dataOffset,
                           image + layout->dataOffset + layout->dataSize);
            }
            return pcm;
        });
    }

    std::unique_ptr<simhost::SoundFormatRegistry> registry =
        simhost::SoundFormatRegistry::Standard(ScenarioDecodeMode(), ScenarioDecodeReads());
    simhost::Session::RunObject* object = nullptr;
};

}  // namespace scenarios
