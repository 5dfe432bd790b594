#include "platform/file/random_access_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using file::RandomAccessFile;

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(RandomAccessFile, WritesAndReadsAtOffsetsWithAShortReadAtTheEnd) {
    testsupport::TempFolder dir;
    const fs::path path = dir.path() / "f.bin";
    RandomAccessFile f;
    ASSERT_TRUE(f.open(path, RandomAccessFile::Mode::Create));
    ASSERT_TRUE(f.writeAt(0, bytesOf("abcdef")));
    ASSERT_TRUE(f.writeAt(8, bytesOf("XY")));  // leaves a hole of zeros
    ASSERT_TRUE(f.writeAt(2, bytesOf("C")));
    std::uint64_t length = 0;
    ASSERT_TRUE(f.size(length));
    EXPECT_EQ(length, 10u);

    std::vector<std::uint8_t> out(8);
    std::size_t got = 0;
    ASSERT_TRUE(f.readAt(4, out, got));
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), std::string("ef\0\0XY", 6));
    ASSERT_TRUE(f.readAt(20, out, got));
    EXPECT_EQ(got, 0u);

    ASSERT_TRUE(f.truncate(3));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(testsupport::readFileBytes(path), "abC");

    // Create empties an existing file; ReadWrite keeps it.
    ASSERT_TRUE(f.open(path, RandomAccessFile::Mode::ReadWrite));
    ASSERT_TRUE(f.writeAt(0, bytesOf("x")));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(testsupport::readFileBytes(path), "xbC");
    ASSERT_TRUE(f.open(path, RandomAccessFile::Mode::Create));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(testsupport::readFileBytes(path), "");
}

TEST(RandomAccessFile, FailuresAreValuesWithTheirErrorAndPath) {
    testsupport::TempFolder dir;
    RandomAccessFile f;
    const auto missing = f.open(dir.path() / "missing.bin", RandomAccessFile::Mode::Read);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_NE(missing.detail.find("missing.bin"), std::string::npos) << missing.detail;
    EXPECT_FALSE(f.isOpen());

    const auto folder = f.open(dir.path(), RandomAccessFile::Mode::Read);
    EXPECT_EQ(folder.error, EISDIR);
    EXPECT_FALSE(f.isOpen());

    std::size_t got = 0;
    std::vector<std::uint8_t> out(1);
    EXPECT_EQ(f.readAt(0, out, got).error, EBADF);
    EXPECT_EQ(f.writeAt(0, out).error, EBADF);

    ASSERT_TRUE(f.open(dir.path() / "r.bin", RandomAccessFile::Mode::Create));
    ASSERT_TRUE(f.close());
    ASSERT_TRUE(f.open(dir.path() / "r.bin", RandomAccessFile::Mode::Read));
    EXPECT_EQ(f.writeAt(0, out).error, EBADF);
    EXPECT_FALSE(f.writeAt(UINT64_MAX - 1, out));
}

TEST(RandomAccessFile, OffsetsBeyondFourGibibytes) {
    testsupport::TempFolder dir;
    RandomAccessFile f;
    ASSERT_TRUE(f.open(dir.path() / "big.bin", RandomAccessFile::Mode::Create));
    const std::uint64_t far = (std::uint64_t{1} << 32) + 12345;
    const auto status = f.writeAt(far, bytesOf("far"));
    if (!status && (status.error == EFBIG || status.error == ENOSPC)) GTEST_SKIP() << status.detail;
    ASSERT_TRUE(status) << status.detail;
    std::uint64_t length = 0;
    ASSERT_TRUE(f.size(length));
    EXPECT_EQ(length, far + 3);
    std::vector<std::uint8_t> out(3);
    std::size_t got = 0;
    ASSERT_TRUE(f.readAt(far, out, got));
    EXPECT_EQ(out, bytesOf("far"));
}

}  // namespace
