// The small rules of the transfers: progress, size texts, local names, remote joins, strings.
#include <gtest/gtest.h>

#include <optional>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/local_path.h"
#include "ftp-tool/engine/size_text.h"
#include "ftp-tool/engine/transfer_operations.h"
#include "ftp-tool/engine/transfer_progress.h"

namespace {

using ftptool::progressPercent;

// Progress is moved × 100 / expected, rounded down, so 999 of 1000 gives 99 and not 100. A result
// of 100 or more, or an expected size of zero or below, gives no value at all. UINT64_MAX is in
// the table because multiplying it by 100 would wrap even in 64 bits.
TEST(TransferProgress, PercentInSixtyFourBitsStoppingBelowAHundred) {
    struct Case {
        std::uint64_t moved;
        std::int64_t expected;
        std::optional<int> percent;
    } cases[] = {
        {0, 1000, 0},
        {990, 1000, 99},
        {999, 1000, 99},
        {1000, 1000, std::nullopt},  // at 100 the bar is left where it is
        {500, 1000000, 0},
        {999999, 1000000, 99},
        {1000000, 2000000, 50},  // through the floating-point branch
        {1999999, 2000000, 99},
        // 32-bit arithmetic wrapped here (received × 100 past 4,294,967,295) and showed 29 %.
        {45000000, 1000000, std::nullopt},
        {43000000, 500000000, 8},
        // Sizes past 2 GB and 4 GB.
        {3000000000ull, 6000000000ll, 50},
        {5000000000ull, 5000000001ll, 99},
        {10, 0, std::nullopt},
        {10, -5, std::nullopt},
        {UINT64_MAX, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.moved) + " of " + std::to_string(c.expected));
        EXPECT_EQ(progressPercent(c.moved, c.expected), c.percent);
    }
}

// The size is divided by 1000 and printed with three decimals. A float near 20000 has steps of
// about 0.00195, so 20000.001 is held as 20000.00195 and prints as 20000.002. Switching to double
// would change that text.
TEST(TransferSizes, ThousandsOfBytesInSinglePrecision) {
    EXPECT_EQ(ftptool::sizeText(1234), "1.234");
    EXPECT_EQ(ftptool::sizeText(999), "0.999");
    EXPECT_EQ(ftptool::sizeText(0), "0.000");
    EXPECT_EQ(ftptool::sizeText(20000001), "20000.002");
    EXPECT_EQ(ftptool::sizeText(123456789), "123456.789");
}

TEST(LocalNames, NamesFromOutsideStayInTheirFolder) {
    const std::filesystem::path folder = "/data/down";
    // Both functions must agree on each name. The backslash is refused although it is an ordinary
    // character in POSIX file names.
    for (const char* bad : {"", ".", "..", "../x", "a/../../x", "/etc/passwd", "a\\b", "..\\x", "sub/name"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ftptool::isSafeLocalName(bad));
        EXPECT_FALSE(ftptool::localChildPath(folder, bad).has_value());
    }
    // The length is given explicitly because a plain C string would end at the NUL and be judged
    // as the valid name "a".
    EXPECT_FALSE(ftptool::isSafeLocalName(std::string_view("a\0b", 3)));
    for (const char* good : {"a.dat", "...", "..x", " lead", "数据.dat", "a b"}) {
        SCOPED_TRACE(good);
        const auto path = ftptool::localChildPath(folder, good);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->parent_path(), folder);
        // The leaf is compared as UTF-8 bytes, so the Chinese name must come through unchanged.
        // std::u8string has its own character type, hence the copy into a std::string.
        const std::u8string leaf = path->filename().u8string();
        EXPECT_EQ(std::string(leaf.begin(), leaf.end()), good);
    }
    EXPECT_EQ(ftptool::localChildPath("/data/down/", "x")->parent_path(), folder);
}

// The root folder is the special case: it is nothing but a slash, and "//a" would be wrong.
TEST(RemotePaths, OneSlashBetweenFolderAndName) {
    EXPECT_EQ(ftptool::remoteChildPath("/evt/", "a"), "/evt/a");
    EXPECT_EQ(ftptool::remoteChildPath("/evt", "a"), "/evt/a");
    EXPECT_EQ(ftptool::remoteChildPath("/", "a"), "/a");
}

TEST(FtpToolStrings, TableIsSortedAndFormatsFill) {
    EXPECT_TRUE(ftptool::ftpToolStrings().wellFormed());
    EXPECT_EQ(ftptool::formatString(ftptool::kSiteClosedString, {""}), "站点已关闭！！！");
    EXPECT_EQ(ftptool::formatString(ftptool::kSiteClosedString, {"10.0.0.5"}), "10.0.0.5站点已关闭！！！");
    EXPECT_EQ(ftptool::formatString(ftptool::kDownloadingString, {"a.dat"}),
              "正在下载文件\"a.dat\"！！！,请稍候...");
    // A name with a '%' is an argument, never a format.
    EXPECT_EQ(ftptool::formatString(ftptool::kConnectedString, {"%s%n"}), "连接%s%n站点成功！！！");
}

}  // namespace
