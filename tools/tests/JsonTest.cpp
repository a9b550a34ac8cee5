#include <gtest/gtest.h>

#include <cmath>

#include "tools/cli/Json.h"

namespace play {
namespace {

TEST(Json, DumpsNestedValuesInOrderWithEscapes) {
    Json json = Json::MakeObject();
    // Set and Push each return a value that takes the next call, so one chained expression builds
    // the whole nested value.
    json.Set("text", "say \"hi\"\\\n\t\x01 é")
        .Set("count", uint64_t{3})
        .Set("negative", int64_t{-7})
        .Set("ratio", 0.5)
        .Set("nan", std::nan(""))
        .Set("flag", true)
        .Set("none", Json())
        .Set("empty", Json::MakeArray())
        .Set("list", Json::MakeArray().Push(1).Push(Json::MakeObject().Set("b", false)));
    // An empty array dumps as [] on one line, and the output ends with a newline.
    EXPECT_EQ(json.Dump(),
              "{\n"
              "  \"text\": \"say \\\"hi\\\"\\\\\\n\\t\\u0001 é\",\n"
              "  \"count\": 3,\n"
              "  \"negative\": -7,\n"
              "  \"ratio\": 0.5,\n"
              "  \"nan\": null,\n"
              "  \"flag\": true,\n"
              "  \"none\": null,\n"
              "  \"empty\": [],\n"
              "  \"list\": [\n"
              "    1,\n"
              "    {\n"
              "      \"b\": false\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

}  // namespace
}  // namespace play
