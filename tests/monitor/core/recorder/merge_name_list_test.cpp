// Which closed component files are merged together: one period at a time, never hours mixed.
#include "monitor/core/recorder/merge_name_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using monitor::ClosedComponentFile;
using monitor::MergeNameList;

constexpr std::int32_t kHour = 1709593209;  // 07:00:09; the hour's files run to 07:59:59

ClosedComponentFile closed(int stream, std::int32_t start, std::uint64_t records) {
    const std::string folder = "0" + std::to_string(stream + 1);
    return {fs::path("/data/TEST") / folder /
                ("f" + std::to_string(start) + "0" + std::to_string(stream + 1) + ".dat"),
            start, records};
}

TEST(MergedFilePath, LiesInTheSiteFolderNamedFromTheFirstComponent) {
    EXPECT_EQ(monitor::mergedFilePath("/data/TEST/01/2024030507000901.dat"),
              "/data/TEST/20240305070009_00.dat");
    EXPECT_EQ(monitor::mergedFilePath("/data/TEST/01/20240305070009010.x.dat"),
              "/data/TEST/202403050700090_00.dat");
    EXPECT_EQ(monitor::mergedFilePath("/data/TEST/01/01.dat"), "");
}

TEST(MergeNameList, HandsOutTheThreeFilesOfOnePeriodOnce) {
    MergeNameList list;
    EXPECT_FALSE(list.noteClosed(1, closed(1, kHour, 3591)));
    EXPECT_FALSE(list.noteClosed(0, closed(0, kHour, 3591)));
    const auto job = list.noteClosed(2, closed(2, kHour + 1, 3590));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->inputs[0], closed(0, kHour, 0).path);
    EXPECT_EQ(job->inputs[2], closed(2, kHour + 1, 0).path);
    EXPECT_EQ(job->output, monitor::mergedFilePath(closed(0, kHour, 0).path));
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(list.entry(s)) << s;
}

TEST(MergeNameList, AStalledStreamsOldHourIsNeverMergedWithANewerOne) {
    MergeNameList list;
    const std::int32_t next = kHour + 3591;  // 08:00:00
    // Hour 07 of streams 0 and 2 close; stream 1 stalls in hour 07.
    EXPECT_FALSE(list.noteClosed(0, closed(0, kHour, 3591)));
    EXPECT_FALSE(list.noteClosed(2, closed(2, kHour, 3591)));
    // Hour 08 of stream 0 closes: stream 2's hour 07 can no longer be merged and goes.
    EXPECT_FALSE(list.noteClosed(0, closed(0, next, 3600)));
    EXPECT_FALSE(list.entry(2));
    EXPECT_FALSE(list.noteClosed(2, closed(2, next, 3600)));
    // Stream 1 finally closes its hour 07: older than both, it is dropped, not merged.
    EXPECT_FALSE(list.noteClosed(1, closed(1, kHour, 1200)));
    EXPECT_FALSE(list.entry(1));
    EXPECT_TRUE(list.entry(0));
    EXPECT_TRUE(list.entry(2));
    // Its hour 08 completes the set.
    const auto job = list.noteClosed(1, closed(1, next, 3600));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->inputs[1], closed(1, next, 0).path);
    EXPECT_EQ(job->inputs[0], closed(0, next, 0).path);
}

TEST(MergeNameList, StartClearsAnEntryAndOtherStreamsAreNotMerged) {
    MergeNameList list;
    EXPECT_FALSE(list.noteClosed(0, closed(0, kHour, 10)));
    EXPECT_FALSE(list.noteClosed(1, closed(1, kHour, 10)));
    list.clear(0);
    EXPECT_FALSE(list.noteClosed(2, closed(2, kHour, 10)));
    EXPECT_FALSE(list.noteClosed(3, closed(3, kHour, 10)));
    EXPECT_FALSE(list.noteClosed(-1, closed(0, kHour, 10)));
    EXPECT_FALSE(list.entry(3));
    EXPECT_TRUE(list.noteClosed(0, closed(0, kHour, 10)));
}

}  // namespace
