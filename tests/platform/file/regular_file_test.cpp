/*
 * Checks how a file is read by path under a byte limit and a rule for symbolic links, either whole
 * in one call or in pieces through an open object. A refusal comes back as a kind of fault with a
 * text that starts with the path, and no bytes. Opening a FIFO for reading can block until a
 * writer comes, so guards around the calls tell whether one waited. Sparse and kernel files then
 * show that the limit holds even when the reported size is huge or 0.
 */
#include "platform/file/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file/random_access_file.h"
#include "support/fifo_guard.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using file::LinkRule;
using file::Oversize;
using file::ReadFault;

class RegularFileTest : public ::testing::Test {
  protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir.path() / name;
        // The stream is a temporary that is destroyed at the end of this statement, so the bytes
        // are flushed and the file closed before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    testsupport::TempFolder dir;
};

TEST_F(RegularFileTest, OnlyARegularFileIsReadAndAnythingElseIsNamedWithoutWaiting) {
    const fs::path plain = write("plain.cfg", "CALIBRATION 1\n");
    const fs::path fifo = dir.path() / "fifo.cfg";
    testsupport::makeFifo(fifo);
    const fs::path link = dir.path() / "link.cfg";
    fs::create_symlink(plain, link);
    fs::create_directory(dir.path() / "folder.cfg");
    // One row is one path under one link rule. The link appears under both rules with different
    // results, the FIFO under both with the same one, since following links does not make it
    // readable.
    struct Case {
        fs::path path;
        LinkRule links;
        ReadFault fault;
        const char* said;  // in the refusal, after the path
    } cases[] = {
        {plain, LinkRule::Refuse, ReadFault::None, ""},
        {link, LinkRule::Follow, ReadFault::None, ""},
        {link, LinkRule::Refuse, ReadFault::Link, "is a symbolic link"},
        {fifo, LinkRule::Refuse, ReadFault::NotRegular, "is a FIFO, not a regular file"},
        {fifo, LinkRule::Follow, ReadFault::NotRegular, "is a FIFO, not a regular file"},
        {dir.path() / "folder.cfg", LinkRule::Follow, ReadFault::NotRegular, "is a folder"},
        {"/dev/zero", LinkRule::Follow, ReadFault::NotRegular, "is a device"},
        {dir.path() / "missing.cfg", LinkRule::Follow, ReadFault::Missing, "does not exist"},
        {dir.path() / "missing" / "x.cfg", LinkRule::Refuse, ReadFault::Missing, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // The guard must stand before the read starts, because a read that blocked would never get
        // back to the test. It is ended before it is asked whether it had to step in.
        testsupport::FifoGuard guard(fifo);
        const file::ReadResult r = file::readRegularFile(c.path, 1 << 20, c.links);
        guard.done();
        EXPECT_FALSE(guard.hadToRelease()) << "the read waited for a writer";
        EXPECT_EQ(r.fault, c.fault) << r.detail;
        if (c.fault == ReadFault::None) {
            EXPECT_EQ(r.bytes, "CALIBRATION 1\n");
            EXPECT_TRUE(r.detail.empty());
        } else {
            EXPECT_TRUE(r.bytes.empty());
            // Position 0 means the text begins with the path and the reason; more may follow, so
            // wording after that is left open.
            EXPECT_EQ(r.detail.find(c.path.string() + " " + c.said), 0u) << r.detail;
        }
    }
    // The data files' reader takes the same way.
    testsupport::FifoGuard guard(fifo);
    file::RandomAccessFile data;
    const file::FileStatus opened = data.open(fifo, file::RandomAccessFile::Mode::Read);
    guard.done();
    EXPECT_FALSE(guard.hadToRelease()) << "the open waited for a writer";
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.detail.find("is a FIFO"), std::string::npos) << opened.detail;
}

TEST_F(RegularFileTest, AnOpenFileIsReadInPiecesAndASocketIsRefusedLikeAFifo) {
    const std::string bytes(100000, 'r');
    file::RegularFile whole = file::RegularFile::open(write("a.dat", bytes), LinkRule::Refuse);
    ASSERT_TRUE(whole.ok()) << whole.detail();
    EXPECT_EQ(whole.size(), bytes.size());
    std::string got;
    char buffer[4096];
    for (std::ptrdiff_t n; (n = whole.read(buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(got, bytes);

    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir.path() / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    file::RegularFile refused = file::RegularFile::open(socketPath, LinkRule::Refuse);
    EXPECT_EQ(refused.fault(), ReadFault::NotRegular) << refused.detail();
    char byte = 0;
    // A refused object can still be asked to read; it answers -1, which the loop above would take
    // as its end.
    EXPECT_EQ(refused.read(&byte, 1), -1);
    ::close(sock);
}

TEST_F(RegularFileTest, AFileBeyondTheLimitIsRefusedOrCutWithoutReadingIt) {
    // A sparse file of 1 GiB takes no room on the disk, and must take none in memory either.
    const fs::path huge = dir.path() / "huge.xml";
    std::ofstream(huge, std::ios::binary).close();
    // Growing a file by truncate writes no data; the hole reads back as zeros, which the cut read
    // below expects.
    ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 30), 0);
    const file::ReadResult refused = file::readRegularFile(huge, 1 << 20);
    EXPECT_EQ(refused.fault, ReadFault::TooLarge);
    // The true size is reported even though no byte is handed over, so a caller can say how far
    // beyond the limit the file is.
    EXPECT_EQ(refused.size, std::uint64_t{1} << 30);
    EXPECT_EQ(refused.detail, huge.string() + " is larger than 1048576 bytes");
    EXPECT_TRUE(refused.bytes.empty());
    // With Cut the same file is a success: the first 520 bytes arrive and `cut` is the one sign
    // that more was there.
    const file::ReadResult cut = file::readRegularFile(huge, 520, LinkRule::Refuse, Oversize::Cut);
    EXPECT_TRUE(cut.ok());
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.bytes, std::string(520, '\0'));

    // At the limit a file is read whole.
    const fs::path exact = write("exact", std::string(16, 'x'));
    // The limit is inclusive: 16 bytes under a limit of 16 are neither refused nor marked as cut.
    const file::ReadResult whole = file::readRegularFile(exact, 16);
    EXPECT_TRUE(whole.ok());
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.bytes.size(), 16u);

    // A file that holds more than its size says (the kernel's files say 0) is still read no
    // further than the limit.
    const file::ReadResult grown = file::readRegularFile("/proc/self/status", 16, LinkRule::Follow);
    EXPECT_EQ(grown.size, 0u);
    EXPECT_EQ(grown.fault, ReadFault::TooLarge);
    const file::ReadResult grownCut =
        file::readRegularFile("/proc/self/status", 16, LinkRule::Follow, Oversize::Cut);
    EXPECT_TRUE(grownCut.cut);
    EXPECT_EQ(grownCut.bytes.substr(0, 5), "Name:");
    EXPECT_EQ(grownCut.bytes.size(), 16u);
}

}  // namespace
