/*
 * Checks that insertArgs puts the first argument at %1, the second at %2, and leaves a lone
 * percent sign alone.
 */
#include "platform/ui/message_format.h"

#include <gtest/gtest.h>

namespace {

TEST(InsertArgs, FillsNumberedPlaces) {
    EXPECT_EQ(ui::insertArgs("“请填入一个在%1和%2之间的整数。”", {"60", "32767"}),
              "“请填入一个在60和32767之间的整数。”");
    EXPECT_EQ(ui::insertArgs("%2-%1-%3", {"a", "b"}), "b-a-%3");  // a place without an argument stays
    EXPECT_EQ(ui::insertArgs("100%", {}), "100%");
}

}  // namespace
