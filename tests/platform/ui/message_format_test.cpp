#include "platform/ui/message_format.h"

#include <gtest/gtest.h>

namespace {

TEST(InsertArgs, FillsNumberedPlaces) {
    EXPECT_EQ(ui::insertArgs("“请填入一个在%1和%2之间的整数。”", {"60", "32767"}),
              "“请填入一个在60和32767之间的整数。”");
    EXPECT_EQ(ui::insertArgs("%2-%1-%3", {"a", "b"}), "b-a-%3");  // a place without an argument stays
    EXPECT_EQ(ui::insertArgs("100%", {}), "100%");
}

TEST(FormatPrintf, FormatsWhenTheArgumentsAgree) {
    EXPECT_EQ(ui::formatPrintf("不能建立文件%s!", {"/tmp/a.txt"}), "不能建立文件/tmp/a.txt!");
    EXPECT_EQ(ui::formatPrintf("%04d-%02d-%02d %d:%d:%.3f", {2024, 3, 9, 7, 5, 1.25}),
              "2024-03-09 7:5:1.250");
    EXPECT_EQ(ui::formatPrintf("%ld|%u|%hd|%X|%c|%5.1f|%-3s|", {-7L, 4000000000u, 12, 255, 'B', 2.25, "x"}),
              "-7|4000000000|12|FF|B|  2.2|x  |");
    EXPECT_EQ(ui::formatPrintf("%G|%e|%%", {0.000012, 1500.0}), "1.2E-05|1.500000e+03|%");
    EXPECT_EQ(ui::formatPrintf("%u", {-1}), "4294967295");  // as printf shows a 32-bit -1
    EXPECT_EQ(ui::countDirectives("%d %s %%"), 2);
}

TEST(FormatPrintf, RefusesFormatsThatDoNotFitTheirArguments) {
    EXPECT_EQ(ui::formatPrintf("%d", {"text"}), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%s", {5}), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%f", {5}), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%d %d", {5}), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%d", {5, 6}), std::nullopt);
    // A bare '%' in a text that is no format: such a text is never used as one.
    EXPECT_EQ(ui::formatPrintf("占用空间超过95%时删除", {}), std::nullopt);
    EXPECT_EQ(ui::countDirectives("占用空间超过95%时删除"), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%n", {5}), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%99999d", {5}), std::nullopt);
    EXPECT_EQ(ui::formatPrintf("%", {}), std::nullopt);
}

}  // namespace
