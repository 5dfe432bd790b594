/*
 * Checks that both string tables are well formed and that monitorString looks beyond its own
 * table: 61712 gives a text although monitorStrings().contains(61712) is false.
 */
#include "monitor/core/config/monitor_strings.h"

#include <gtest/gtest.h>

namespace {

TEST(MonitorStrings, TableIsSortedAndFindsOwnAndFrameworkTexts) {
    EXPECT_TRUE(monitor::monitorStrings().wellFormed());
    EXPECT_TRUE(text::frameworkStrings().wellFormed());
    EXPECT_EQ(monitor::monitorString(monitor::kAppTitleString), "快速数据服务");
    EXPECT_EQ(monitor::monitorString(242), "发送命令失败，请检查网络！");
    EXPECT_EQ(monitor::monitorString(61712), "请键入一个整数。");
    EXPECT_EQ(monitor::monitorString(1), "");
    EXPECT_FALSE(monitor::monitorStrings().contains(61712));
}

}  // namespace
