// The object as the author sees it in the editor (menus, codes, records,
// display strings, titles) and how the host runs its handlers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/MenuReader.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {
namespace {

using simhost::MenuItemView;
using simhost::NumberParam;
using simhost::SampleParam;

// A menu item the test expects; an id of 0 stands for a separator, whose text is expected to be
// empty.
struct ExpectedItem {
    uint32_t id;  // 0: separator
    std::u16string text;
};

// Reads the items and destroys the host menu before any assertion, so a failed size check that
// returns early leaves no menu behind. Each item must match in id, text and separator flag, and no
// item may open a submenu.
void ExpectMenu(void* menu, const std::vector<ExpectedItem>& expected) {
    ASSERT_NE(menu, nullptr);
    const std::vector<MenuItemView> items = simhost::ReadMenu(menu);
    simhost::DestroyHostMenu(menu);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, expected[i].id) << i;
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        // The separator flag must agree with the id: true exactly when the expected id is 0.
        EXPECT_EQ(items[i].separator, expected[i].id == 0) << i;
        EXPECT_TRUE(items[i].submenu.empty()) << i;
    }
}

TEST_F(Scenario, MenusOfActionsAndExpression) {
    const auto& module = session.Module();
    // The actions come in two groups between separators, with TornelloPreLoad (25003) listed right
    // after PlayTornello (25000), ahead of the lower Ogg ids.
    ExpectMenu(module.GetActionMenu(session.Table(), nullptr, nullptr),
               {{0, u""},
                {25000, u"PlayTornello"},
                {25003, u"TornelloPreLoad"},
                {0, u""},
                {25001, u"oggLoopTag"},
                {25002, u"oggPreLoad"},
                {0, u""}});
    ExpectMenu(module.GetExpressionMenu(session.Table(), nullptr, nullptr),
               {{0, u""}, {27000, u"getGeneratingStatus"}, {0, u""}});
    // The object has no conditions, so it offers no condition menu at all.
    EXPECT_EQ(module.GetConditionMenu(session.Table(), nullptr, nullptr), nullptr);
}

TEST_F(Scenario, UnsupportedHostGetsNoMenuAndNoText) {
    const auto& module = session.Module();
    const struct {
        bool hasVersion;
        uint32_t version;
    } hosts[] = {{false, 0x02000000u | 249u}, {true, 0x02000000u | 248u},
                 {true, 0x02000000u | 0x8000u | 249u}};
    for (const auto& h : hosts) {
        host.hasVersion = h.hasVersion;
        host.version = h.version;
        EXPECT_EQ(module.GetActionMenu(session.Table(), nullptr, nullptr), nullptr);
        EXPECT_EQ(module.GetExpressionMenu(session.Table(), nullptr, nullptr), nullptr);
        EXPECT_EQ(module.GetConditionMenu(session.Table(), nullptr, nullptr), nullptr);
        // The buffer starts as "x" so that any write by either string call would show in the check
        // below.
        char16_t buffer[64] = {u'x', u'\0'};
        module.GetActionString(session.Table(), 0, buffer, 64);
        module.GetExpressionString(session.Table(), 0, buffer, 64);
        EXPECT_EQ(std::u16string(buffer), u"x") << std::hex << h.version;
    }
}

TEST_F(Scenario, CodesFromMenuIds) {
    const auto& module = session.Module();
    const struct {
        int16_t menuId;
        int16_t action, expression;
    } cases[] = {{25000, 0, -1}, {25001, 1, -1},  {25002, 2, -1}, {25003, 3, -1},
                 {27000, -1, 0}, {25004, -1, -1}, {0, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetActionCodeFromMenu(nullptr, c.menuId), c.action) << c.menuId;
        EXPECT_EQ(module.GetExpressionCodeFromMenu(nullptr, c.menuId), c.expression) << c.menuId;
        EXPECT_EQ(module.GetConditionCodeFromMenu(nullptr, c.menuId), -1) << c.menuId;
    }
}

// The records as the host reads them: 16-bit little-endian fields from the
// code field on (code, flags, count, types, title ids).
std::vector<uint16_t> HostFields(const uint8_t* view) {
    // field(2) is the parameter count, and 3 + 2 * count fields are read: code, flags, count, then
    // count type fields and count title ids. For count 4 that is 3 + 8 = 11 fields, the length of
    // the first action row below.
    std::vector<uint16_t> fields;
    auto field = [&](size_t index) {
        return static_cast<uint16_t>(view[2 * index] | (view[2 * index + 1] << 8));
    };
    const uint16_t count = field(2);
    for (size_t i = 0; i < 3u + 2u * count; ++i) fields.push_back(field(i));
    return fields;
}

TEST_F(Scenario, InformationRecordsAsTheHostReadsThem) {
    const auto& module = session.Module();
    // Code 0 has four parameters of types 6, 6, 22, 22 with title ids 5501 to 5504; the title ids
    // run on without a gap across the four actions, up to 5510.
    const std::vector<std::vector<uint16_t>> actions = {
        {0, 0, 4, 6, 6, 22, 22, 5501, 5502, 5503, 5504},
        {1, 0, 3, 6, 22, 22, 5505, 5506, 5507},
        {2, 0, 1, 6, 5508},
        {3, 0, 2, 6, 6, 5509, 5510},
    };
    for (int16_t code = 0; code < 4; ++code) {
        const uint8_t* view = module.GetActionInfos(nullptr, code);
        ASSERT_NE(view, nullptr) << code;
        EXPECT_EQ(HostFields(view), actions[code]) << code;
    }
    const uint8_t* expression = module.GetExpressionInfos(nullptr, 0);
    ASSERT_NE(expression, nullptr);
    // The expression takes no parameters: only its code, flags and a count of 0.
    EXPECT_EQ(HostFields(expression), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(module.GetConditionInfos(nullptr, 0), nullptr);
    // Code 4 is one past the last action, and the module answers it with no record.
    EXPECT_EQ(module.GetActionInfos(nullptr, 4), nullptr);
}

TEST_F(Scenario, DisplayStrings) {
    const auto& module = session.Module();
    const struct {
        bool expression;
        int16_t code;
        std::u16string text;
    } cases[] = {
        {false, 0, u"PlayTornello: %0 -> %1 : cn=%2 lp=%3"},
        {false, 1, u"oggLoopTag: %0 : cn=%1 lp=%2"},
        {false, 2, u"oggPreLoad: %0"},
        {false, 3, u"TornelloPreLoad: %0 -> %1"},
        {true, 0, u"getGeneratingStatus("},
    };
    for (const auto& c : cases) {
        auto load = c.expression ? module.GetExpressionString : module.GetActionString;
        char16_t full[64] = {};
        load(session.Table(), c.code, full, 64);
        EXPECT_EQ(std::u16string(full), c.text);
        // Cut to a short buffer and zero-terminated; nothing past it touched.
        char16_t cut[10];
        std::fill(std::begin(cut), std::end(cut), u'#');
        load(session.Table(), c.code, cut, 8);
        EXPECT_EQ(std::u16string(cut), c.text.substr(0, 7));
        EXPECT_EQ(cut[8], u'#');
    }
    // With no conditions, the condition string call leaves the "x" in its buffer as it was.
    char16_t none[8] = {u'x', u'\0'};
    module.GetConditionString(session.Table(), 0, none, 8);
    EXPECT_EQ(std::u16string(none), u"x");
}

TEST_F(Scenario, ParameterTitles) {
    const auto& module = session.Module();
    const struct {
        int16_t code, param;
        std::u16string title;
    } actions[] = {
        {0, 0, u"intro"},          {0, 3, u"loop count"},   {1, 0, u"ogg resource"},
        {1, 2, u"loop count"},     {2, 0, u"ogg resource"}, {3, 1, u"loop"},
        // No such parameter: the menu item's text serves as the title.
        {2, 1, u"oggPreLoad"},     {3, -1, u"TornelloPreLoad"},
    };
    for (const auto& c : actions) {
        char16_t title[64] = {};
        module.GetActionTitle(nullptr, c.code, c.param, title, 64);
        EXPECT_EQ(std::u16string(title), c.title) << c.code << "/" << c.param;
    }
    char16_t title[64] = {};
    module.GetExpressionTitle(nullptr, 0, title, 64);
    EXPECT_EQ(std::u16string(title), u"getGeneratingStatus");

    // The expression has no parameter, yet its parameter call writes an empty string over the
    // "xx".
    char16_t param[8] = {u'x', u'x', u'\0'};
    module.GetExpressionParam(nullptr, 0, 0, param, 8);
    EXPECT_EQ(std::u16string(param), u"");
    char16_t none[8] = {u'x', u'\0'};
    module.GetConditionTitle(nullptr, 0, 0, none, 8);
    EXPECT_EQ(std::u16string(none), u"x");
}

// Every handler takes all its parameters first, even when its guard then
// refuses to run: with both busy flags set every action does nothing.
TEST_F(Scenario, RefusingHandlersStillTakeAllTheirParameters) {
    session.StartApp();
    auto* object = session.CreateRunObject(u"music", false);
    tornello::RunState& state = *object->State();
    // Both busy flags are set on the state directly, so that every guard refuses.
    state.mergeBusy = true;
    state.oggBusy = true;
    const struct {
        tornello::ActionCode code;
        std::initializer_list<simhost::Parameter> parameters;
    } cases[] = {
        {tornello::kPlayTornello, {SampleParam(7), SampleParam(8), NumberParam(2), NumberParam(3)}},
        {tornello::kOggLoopTag, {SampleParam(9), NumberParam(2), NumberParam(0)}},
        {tornello::kOggPreLoad, {SampleParam(9)}},
        {tornello::kTornelloPreLoad, {SampleParam(7), SampleParam(8)}},
    };
    for (const auto& c : cases) {
        const int before = host.ParameterRequests();
        // Each handler returns 0, asks the host for exactly as many parameters as it was given,
        // and leaves none pending in the host's queue.
        EXPECT_EQ(session.RunAction(object, c.code, c.parameters), 0) << c.code;
        EXPECT_EQ(host.ParameterRequests() - before, static_cast<int>(c.parameters.size()))
            << c.code;
        EXPECT_EQ(host.PendingParameters(), 0u) << c.code;
    }
    const tornello::PlaybackStatus status = session.Status(object);
    EXPECT_TRUE(status.mergeBusy);
    EXPECT_TRUE(status.oggBusy);
    // A merged sample of 0 and an Ogg source of -1 show that no action started anything.
    EXPECT_EQ(status.mergedSample, 0);
    EXPECT_EQ(status.oggSourceSample, -1);
    // The flags are cleared before EndApp so that the end of the run finds the state idle.
    state.mergeBusy = false;
    state.oggBusy = false;
    session.EndApp();
}

}  // namespace
}  // namespace scenarios
