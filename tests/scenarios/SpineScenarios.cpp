// The module as a host sees it: information, host support, edit data and
// property, run objects and their state, and the store that carries state
// across frames.
#include <cstring>

#include "extension/ActionCodes.h"
#include "host/Records.h"
#include "playback/PlaybackStatus.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {
namespace {

using simhost::Session;

// GetInfos is checked against a fixed table of code and answer pairs. Codes outside the used
// range, such as -1 and 1000, must answer 0, so a new code needs a row here.
TEST_F(Scenario, GetInfosAnswersItsCodes) {
    const struct {
        int32_t code;
        int32_t answer;
    } cases[] = {{0, 768}, {1, 0}, {2, 256}, {3, 0}, {4, 0},  {5, 0},
                 {6, 2},   {7, 249}, {8, 1}, {9, 0}, {-1, 0}, {1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(session.Module().GetInfos(c.code), c.answer) << c.code;
}

// Each list in RunInfo ends with a null entry after its last used slot: no conditions, four
// actions and one expression. The counts below must agree with those entries.
TEST_F(Scenario, RunInfoAndDataSize) {
    const tornello::RunInfo& info = session.Info();
    EXPECT_EQ(info.conditions[0], nullptr);
    for (int code = 0; code < 4; ++code) EXPECT_NE(info.actions[code], nullptr) << code;
    EXPECT_EQ(info.actions[4], nullptr);
    EXPECT_NE(info.expressions[0], nullptr);
    EXPECT_EQ(info.expressions[1], nullptr);
    EXPECT_EQ(info.conditionCount, 0);
    EXPECT_EQ(info.actionCount, 4);
    EXPECT_EQ(info.expressionCount, 1);
    // The 24 bytes of edit data reappear as the size argument of the edit call that
    // CreateObjectMakesGlobalEditData checks.
    EXPECT_EQ(info.editDataSize, 24);
    EXPECT_EQ(info.hostWord20, 0u);
    EXPECT_EQ(info.hostByte24, 100);
    EXPECT_EQ(info.hostWord26, 0);
    EXPECT_EQ(std::memcmp(info.identifier, "9TQK", 4), 0);
    EXPECT_EQ(info.hostWord32, 1);

    // The returned size must equal sizeof(RunData) in every build. The exact 376 bytes are checked
    // only where pointers are 4 bytes wide.
    const int32_t size = session.Module().GetRunObjectDataSize(nullptr, nullptr);
    EXPECT_EQ(size, static_cast<int32_t>(sizeof(tornello::RunData)));
    if (sizeof(void*) == 4) {
        EXPECT_EQ(size, 376);
    }
}

TEST_F(Scenario, ObjectInformationStrings) {
    char16_t name[256], author[256], copyright[256], comment[1025], http[256];
    session.Module().GetObjInfos(session.Table(), nullptr, name, author, copyright, comment,
                                 http);
    EXPECT_EQ(std::u16string(name), u"Tornello Extension");
    EXPECT_EQ(std::u16string(author), u"Quendrik");
    EXPECT_FALSE(std::u16string(copyright).empty());
    EXPECT_EQ(std::u16string(comment), u"Build[20260906]");
    EXPECT_FALSE(std::u16string(http).empty());
    EXPECT_EQ(std::u16string(session.Module().GetHelpFileName()), u"Help\\MyExt.chm");
    EXPECT_EQ(session.Module().GetDependencies(), nullptr);
    EXPECT_EQ(session.Module().GetDebugTree(nullptr)[0], 0xFFFF);
}

// Calls counts how often the module asks for the host's version before it answers. A low build
// number fails after one call, a low major word after two, and the 0x8000 bit after three. A host
// without a version is never asked.
TEST_F(Scenario, HostSupportFollowsTheVersionWord) {
    const struct {
        bool hasVersion;
        uint32_t version;
        bool supported;
        int calls;  // the test stops at the first failure
    } cases[] = {
        {true, 0x02000000u | 249u, true, 3},
        {true, 0x02000000u | 248u, false, 1},
        {true, 0x02000000u | 0xFFFu, true, 3},
        {true, 0x01FF0000u | 249u, false, 2},
        {true, 0x02000000u | 0x8000u | 249u, false, 3},
        {true, 0x03000000u | 0x8000u | 0xFFFu, false, 3},
        {false, 0x02000000u | 249u, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh world per case makes VersionCalls count from zero.
        auto fresh = MakeWorld();
        fresh->host.hasVersion = c.hasVersion;
        fresh->host.version = c.version;
        tornello::EditData editData{};
        // Filling the edit data with 0xAB lets an unsupported host be shown to leave it untouched:
        // isGlobal still reads 0xABABABAB and no edit call is made.
        std::memset(&editData, 0xAB, sizeof editData);
        const int32_t result = fresh->session->CreateEditData(editData);
        EXPECT_EQ(result, c.supported ? 0 : -1) << std::hex << c.version;
        EXPECT_EQ(fresh->host.VersionCalls(), c.calls) << std::hex << c.version;
        if (!c.supported) {
            EXPECT_EQ(editData.isGlobal, static_cast<int32_t>(0xABABABAB));
            EXPECT_TRUE(fresh->host.EditCalls().empty());
        }
    }
}

// A supported create sets isGlobal to 1 and makes exactly one edit call, code 5, with the edit
// data's address, its 24 bytes and 0.
TEST_F(Scenario, CreateObjectMakesGlobalEditData) {
    tornello::EditData editData{};
    ASSERT_EQ(session.CreateEditData(editData), 0);
    EXPECT_EQ(editData.isGlobal, 1);
    ASSERT_EQ(host.EditCalls().size(), 1u);
    const simhost::EditCall& call = host.EditCalls()[0];
    EXPECT_EQ(call.editData, &editData);
    EXPECT_EQ(call.code, 5);
    EXPECT_EQ(call.arg1, reinterpret_cast<intptr_t>(&editData));
    EXPECT_EQ(call.arg2, 24);
    EXPECT_EQ(call.arg3, 0);
}

TEST_F(Scenario, PropertyRoundTrip) {
    const auto& module = session.Module();
    tornello::EditData editData{};
    ASSERT_EQ(session.CreateEditData(editData), 0);

    // GetProperties answers 1 and inserts its table through edit call code 1. The table is twelve
    // words long, and its first word is the id 0x80001 that the check calls below use.
    EXPECT_EQ(module.GetProperties(session.Table(), &editData, 0), 1);
    ASSERT_EQ(host.EditCalls().size(), 2u);
    const simhost::EditCall& insert = host.EditCalls()[1];
    EXPECT_EQ(insert.code, 1);
    EXPECT_EQ(insert.arg2, 1);
    EXPECT_EQ(insert.arg3, 1);
    const auto* table = reinterpret_cast<const uint32_t*>(insert.arg1);
    const uint32_t expected[12] = {0x80001, 400, 401, 1010, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(table[i], expected[i]) << i;

    // For id 0x80001, the check reads isGlobal. Setting it to 0 clears isGlobal and makes edit
    // call code 18 with arg1 0.
    EXPECT_EQ(module.GetPropCheck(session.Table(), &editData, 0x80001), 1);
    module.SetPropCheck(session.Table(), &editData, 0x80001, 0);
    EXPECT_EQ(editData.isGlobal, 0);
    EXPECT_EQ(module.GetPropCheck(session.Table(), &editData, 0x80001), 0);
    ASSERT_EQ(host.EditCalls().size(), 3u);
    EXPECT_EQ(host.EditCalls()[2].code, 18);
    EXPECT_EQ(host.EditCalls()[2].arg1, 0);

    // Other ids are ignored both ways.
    module.SetPropCheck(session.Table(), &editData, 0x80002, 1);
    // Setting another id changed nothing and made no call. Reading another id gives 0 even while
    // isGlobal is 1.
    EXPECT_EQ(editData.isGlobal, 0);
    EXPECT_EQ(host.EditCalls().size(), 3u);
    editData.isGlobal = 1;
    EXPECT_EQ(module.GetPropCheck(session.Table(), &editData, 0x80002), 0);
}

TEST_F(Scenario, EditorRectangleAndFilters) {
    const auto& module = session.Module();
    tornello::EditRect rect{10, 20, 0, 0};
    // The rectangle keeps its left and top and gets a 32-unit size: left 10 and top 20 give right
    // 42 and bottom 52.
    module.GetObjectRect(session.Table(), &rect, nullptr, nullptr);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 42);
    EXPECT_EQ(rect.bottom, 52);
    // Filters 2 and 3 are accepted and 5 is refused.
    EXPECT_EQ(module.GetFilters(nullptr, nullptr, 2, nullptr), 1);
    EXPECT_EQ(module.GetFilters(nullptr, nullptr, 3, nullptr), 1);
    EXPECT_EQ(module.GetFilters(nullptr, nullptr, 5, nullptr), 0);
}

// These entry points return constants and are called with null arguments, so none of them may read
// its pointers.
TEST_F(Scenario, InertEntryPointsAnswerTheirFixedResults) {
    const auto& m = session.Module();
    EXPECT_EQ(m.IsPropEnabled(nullptr, nullptr, 0x80001), 1);
    EXPECT_EQ(m.SetTextFont(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(m.GetTextFont(nullptr, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(m.SaveRunObject(nullptr, nullptr), 1);
    EXPECT_EQ(m.LoadRunObject(nullptr, nullptr), 1);
    EXPECT_EQ(m.Initialize(nullptr, 0), 0);
    EXPECT_EQ(m.IsTransparent(nullptr, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(m.Free(nullptr), 0);
    EXPECT_EQ(m.LoadObject(nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(Scenario, FreshRunState) {
    // StartApp and EndApp bracket the run object so that the store is set up and torn down around
    // it.
    session.StartApp();
    Session::RunObject* object = session.CreateRunObject(u"music", true);
    const tornello::RunData* data = object->Data();
    EXPECT_EQ(data->isGlobal, 1);
    EXPECT_EQ(data->reserved[0], 0);
    EXPECT_EQ(data->reserved[1], 0);
    const tornello::PlaybackStatus status = session.Status(object);
    // Every numeric field of a new state starts at 0.
    for (int32_t value : std::initializer_list<int32_t>{
             status.introSample, status.loopSample, status.sourceReadPos, status.playedBytes,
             status.fillState, status.introShorter, status.writePos, status.mergedSample,
             status.introDataOffset, status.introDataSize, status.mergedDataOffset,
             status.mergedDataSize, status.oggIntroSample, status.oggLoopSample}) {
        EXPECT_EQ(value, 0);
    }
    // oggSourceSample is the one field that starts at -1 rather than 0.
    EXPECT_EQ(status.oggSourceSample, -1);
    EXPECT_FALSE(status.generationActive);
    EXPECT_FALSE(status.fillStopRequested);
    EXPECT_FALSE(status.mergeBusy);
    EXPECT_FALSE(status.oggBusy);
    EXPECT_FALSE(status.fillRunning);
    // A fresh object reports generating status 0, the same value as the idle fill state.
    EXPECT_EQ(session.Expression(object, tornello::kGetGeneratingStatus), 0);
    session.EndApp();
}

}  // namespace
}  // namespace scenarios
