// A local folder's entries as the file-list view keeps them: names as the file system holds
// them, folders (and links to folders) without size or time, files with both.
#include "ftp-tool/engine/local_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(LocalListing, EachEntryOnceWithItsKindSizeAndTime) {
    testsupport::TempFolder temp;
    const fs::path folder = temp.path();
    testsupport::writeFileBytes(folder / "a.dat", std::string(1234, 'a'));
    fs::last_write_time(folder / "a.dat", fs::file_time_type::clock::now());
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "sub", folder / "to-sub");
    fs::create_symlink(folder / "gone", folder / "dangling");
    const std::string latin1 = "caf\xE9.txt";  // a name that is not UTF-8 keeps its bytes
    testsupport::writeFileBytes(folder / latin1, "x");

    struct stat info {};
    ASSERT_EQ(::stat((folder / "a.dat").c_str(), &info), 0);

    const ftp::FtpEntryList entries = ftptool::listLocalFolder(folder);
    std::map<std::string, ftp::FtpEntry> byName;
    for (const ftp::FtpEntryView& e : entries) {
        EXPECT_EQ(e.name, e.rawName);
        byName.emplace(std::string(e.rawName), e.entry());
    }
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_EQ(entries.size(), 5u);
    const ftp::FtpEntry& file = byName.at("a.dat");
    EXPECT_FALSE(file.folder);
    EXPECT_EQ(file.size, 1234u);
    EXPECT_EQ(file.modified, std::optional<std::int64_t>(info.st_mtime));
    for (const char* name : {"sub", "to-sub"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(byName.at(name).folder);
        EXPECT_EQ(byName.at(name).size, 0u);
        EXPECT_FALSE(byName.at(name).modified.has_value());
    }
    // A link to nothing is a file of no size whose time cannot be read.
    EXPECT_FALSE(byName.at("dangling").folder);
    EXPECT_EQ(byName.at("dangling").size, 0u);
    EXPECT_EQ(byName.at("dangling").modified, std::optional<std::int64_t>(0));
    EXPECT_EQ(byName.at(latin1).size, 1u);

    // A folder that cannot be read lists nothing.
    EXPECT_TRUE(ftptool::listLocalFolder(folder / "missing").empty());
    EXPECT_TRUE(ftptool::listLocalFolder(folder / "a.dat").empty());
}

}  // namespace
