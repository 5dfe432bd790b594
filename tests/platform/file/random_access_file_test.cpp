/*
 * Exercises offset-based file access on real files in a fresh temporary folder: reads and writes
 * at offsets, errors returned as values, a file written aside until it is committed, and offsets
 * past 32 bits. A status converts to bool and carries an errno value and a text, so steps that
 * later ones build on are asserted, and most refusals are compared by code. Once a file is closed
 * or committed, its contents are read back by path through a separate helper.
 */
#include "platform/file/random_access_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/folder_below.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using file::RandomAccessFile;

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// Counts one level only, without "." and "..", so a temporary file beside the real one shows up as
// one more entry.
std::size_t entryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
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
    // The size is the furthest end written, 8 + 2 = 10, not the 6 + 2 + 1 = 9 bytes handed over;
    // the write at 2 lies inside the file.
    EXPECT_EQ(length, 10u);

    std::vector<std::uint8_t> out(8);
    std::size_t got = 0;
    // Eight bytes are asked for at offset 4 of a 10-byte file, so six arrive. A short read counts
    // as success, and the caller must go by `got`.
    ASSERT_TRUE(f.readAt(4, out, got));
    EXPECT_EQ(got, 6u);
    // Without the explicit length of 6 the expected string would end at the first zero of the
    // hole.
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

    // POSIX lets a folder be opened read-only, so this refusal takes a check beyond the plain
    // open.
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
    // This offset does not fit a signed 64-bit file position, and the file is open for reading
    // only. Either reason may refuse the write, so no particular error is expected.
    EXPECT_FALSE(f.writeAt(UINT64_MAX - 1, out));
}

TEST(RandomAccessFile, AFileWrittenAsideTakesItsNameOnlyWhenCommittedAndNeverWritesThroughALink) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    testsupport::writeFileBytes(out / "kept.bin", "old contents");
    file::OpenFolder folder;
    // The handle stands for the folder itself, not for its path; the second half of the test
    // relies on this once `out` leads elsewhere.
    ASSERT_TRUE(file::OpenFolder::open(out, folder));

    // Not committed: closed, destroyed, or cut short by a full disk, the old file stays whole and
    // the temporary file goes.
    for (const char* how : {"closed", "destroyed", "write failed"}) {
        SCOPED_TRACE(how);
        {
            RandomAccessFile f;
            ASSERT_TRUE(f.createAside(folder, "kept.bin"));
            EXPECT_EQ(f.path(), out / "kept.bin");
            EXPECT_TRUE(f.isAside());
            ASSERT_TRUE(f.writeAt(0, bytesOf("new")));
            EXPECT_EQ(testsupport::readFileBytes(out / "kept.bin"), "old contents");
            EXPECT_EQ(entryCount(out), 2u);
            if (std::string_view(how) == "write failed") {
                // The limit plays the full disk: the three bytes already written fit below 1024,
                // the 4096 that follow do not. It ends with this block, before the file is closed.
                testsupport::ScopedFileSizeLimit full(1024);
                if (!full.active()) GTEST_SKIP() << "no file size limit here";
                EXPECT_EQ(f.writeAt(0, std::vector<std::uint8_t>(4096)).error, EFBIG);
            }
            if (std::string_view(how) != "destroyed") {
                EXPECT_TRUE(f.close());
            }
        }
        EXPECT_EQ(testsupport::readFileBytes(out / "kept.bin"), "old contents");
        EXPECT_EQ(entryCount(out), 1u);
    }

    // A link planted at the name, and the folder moved away with a link put in its place after
    // it was opened: the commit writes neither link's target and lands in the folder opened.
    const fs::path victim = dir.path() / "victim.bin";
    testsupport::writeFileBytes(victim, "not yours");
    fs::create_symlink(victim, out / "planted.bin");
    // From here the path `out` leads to "elsewhere" while the handle still means the folder now
    // called "moved", and the planted link has moved along with it.
    fs::rename(out, dir.path() / "moved");
    fs::create_directory(dir.path() / "elsewhere");
    fs::create_directory_symlink(dir.path() / "elsewhere", out);
    RandomAccessFile f;
    ASSERT_TRUE(f.createAside(folder, "planted.bin"));
    ASSERT_TRUE(f.writeAt(0, bytesOf("converted")));
    ASSERT_TRUE(f.commit());
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(testsupport::readFileBytes(victim), "not yours");
    // The commit replaced the link itself; following it would have left the link in place and
    // changed the victim.
    EXPECT_FALSE(fs::is_symlink(dir.path() / "moved" / "planted.bin"));
    EXPECT_EQ(testsupport::readFileBytes(dir.path() / "moved" / "planted.bin"), "converted");
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
    EXPECT_EQ(entryCount(dir.path() / "moved"), 2u);

    // Names that would leave the folder are refused.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        EXPECT_EQ(f.createAside(folder, bad).error, EINVAL) << bad;
    }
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
    // Needed besides the read below: if write and read both cut the offset to 32 bits, the data
    // would still match at 12345, but the length would be 12348.
    EXPECT_EQ(length, far + 3);
    std::vector<std::uint8_t> out(3);
    std::size_t got = 0;
    ASSERT_TRUE(f.readAt(far, out, got));
    EXPECT_EQ(out, bytesOf("far"));
}

}  // namespace
