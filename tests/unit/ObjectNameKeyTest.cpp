#include <gtest/gtest.h>

#include "extension/GlobalStateStore.h"

namespace tornello {
namespace {

TEST(ObjectNameKey, IsTheLowHalfOfFnv1aOverUtf16LeBytes) {
    EXPECT_EQ(ObjectNameKey(u"abc"), 0x997D);
    EXPECT_EQ(ObjectNameKey(u""), 0x9DC5);
    // The high byte of each unit counts: a non-Latin name differs from its
    // low bytes alone.
    EXPECT_NE(ObjectNameKey(u"\u0161"), ObjectNameKey(u"a"));
}

}  // namespace
}  // namespace tornello
