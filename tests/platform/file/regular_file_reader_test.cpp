// Opening a file of a user's folder for reading: only a regular file is read; anything else is
// refused at once, never waited on and never followed.
#include "platform/file/regular_file_reader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(RegularFileReader, ReadsARegularFileWhole) {
    testsupport::TempFolder temp;
    const std::string bytes(100000, 'r');
    testsupport::writeFileBytes(temp.path() / "a.dat", bytes);
    file::RegularFileReader reader(temp.path() / "a.dat");
    ASSERT_TRUE(reader.ok());
    EXPECT_FALSE(reader.notRegular());
    EXPECT_EQ(reader.size(), bytes.size());
    std::string got;
    char buffer[4096];
    // 100000 bytes take at least 25 reads of up to 4096. The loop ends on 0 at the end of the file
    // and on -1 for an error alike, so a failed read shows up as a mismatch in the comparison
    // below.
    for (std::ptrdiff_t n; (n = reader.read(buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    EXPECT_EQ(got, bytes);
}

TEST(RegularFileReader, AnythingButARegularFileIsRefusedAtOnce) {
    testsupport::TempFolder temp;
    const fs::path dir = temp.path();
    testsupport::writeFileBytes(dir / "target.dat", "target");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: a blocking open would wait
    fs::create_symlink(dir / "target.dat", dir / "link.dat");
    fs::create_directory(dir / "folder");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket").string();
    // The comparison is strict because strcpy also writes the terminating zero; a temporary path
    // too long for the fixed array stops the test here instead of overrunning it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const fs::path& path :
         {dir / "fifo", dir / "link.dat", dir / "folder", dir / "socket", fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        file::RegularFileReader reader(path);
        EXPECT_FALSE(reader.ok());
        // The link is refused although its target is a regular file: the entry at the path itself
        // is judged, not what it leads to.
        EXPECT_TRUE(reader.notRegular());
        char byte = 0;
        EXPECT_EQ(reader.read(&byte, 1), -1);
    }
    ::close(sock);

    file::RegularFileReader missing(dir / "missing.dat");
    EXPECT_FALSE(missing.ok());
    // A missing file is kept apart from a refused kind, so a caller has to look at both `ok` and
    // `notRegular` before it reports the errno value.
    EXPECT_FALSE(missing.notRegular());
    EXPECT_EQ(missing.error(), ENOENT);
}

}  // namespace
