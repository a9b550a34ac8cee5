// What a scenario runs in: a simulated host, the host's records as the
// build lays them out, and a session over the module's entry points. The
// native driver links the module in; the win32 driver loads Tornello.mfx
// under wine. Scenarios are written once against this.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "simhost/DecodeConverter.h"
#include "simhost/DecodeMode.h"
#include "simhost/DecodeReads.h"
#include "simhost/HostRecords.h"
#include "simhost/Session.h"
#include "simhost/SimHost.h"

namespace scenarios {

struct World {
    simhost::SimHost host;
    std::unique_ptr<simhost::HostRecords> records;
    std::unique_ptr<simhost::Session> session;
};

// Defined by each driver.
std::unique_ptr<World> MakeWorld();
// "native" or "win32".
const char* DriverName();
// How the decoders of the registries that scenarios install decode: as
// TORNELLO_DECODE_MODE says ("at-open" or "streaming"), by default as the
// simulated host's default. ctest runs the conversion and listener
// scenarios once more in the other mode.
simhost::DecodeMode ScenarioDecodeMode();
// How much each read of those decoders delivers, in every registry that
// scenarios install: as TORNELLO_DECODE_READS says ("whole" or "short"), by
// default all that is asked. ctest runs the whole suite once more with
// short reads.
simhost::DecodeReads ScenarioDecodeReads();
// Whether the converter of those decoders keeps its state from one
// converting read to the next: as TORNELLO_DECODE_CONVERTER says
// ("carried" or "fresh"), by default carried. Set for every decoder the
// process makes; ctest runs the whole suite once more with a fresh one.
simhost::DecodeConverter ScenarioDecodeConverter();

class Scenario : public ::testing::Test {
protected:
    std::unique_ptr<World> world = MakeWorld();
    simhost::SimHost& host = world->host;
    simhost::Session& session = *world->session;

    void TearDown() override { EXPECT_EQ(host.ContractErrors(), 0); }
};

}  // namespace scenarios
