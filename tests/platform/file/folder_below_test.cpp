// Folders made below a chosen folder without following a planted link.
#include "platform/file/folder_below.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderBelow, MakesEachMissingFolderAndKeepsThoseThatExist) {
    testsupport::TempFolder temp;
    const fs::path base = temp.path() / "data" / "more";  // made with its parents
    ASSERT_TRUE(file::createFoldersBelow(base, fs::path("站点") / "01").ok);
    EXPECT_TRUE(fs::is_directory(base / "站点" / "01"));
    std::ofstream(base / "站点" / "01" / "kept.dat") << "x";
    ASSERT_TRUE(file::createFoldersBelow(base, fs::path("站点") / "01").ok);
    EXPECT_TRUE(fs::exists(base / "站点" / "01" / "kept.dat"));
    EXPECT_TRUE(file::createFoldersBelow(base, {}).ok);

    // The chosen folder itself may be a link the user made.
    fs::create_directory_symlink(base, temp.path() / "chosen");
    EXPECT_TRUE(file::createFoldersBelow(temp.path() / "chosen", fs::path("站点") / "02").ok);
    EXPECT_TRUE(fs::is_directory(base / "站点" / "02"));
}

TEST(FolderBelow, APlantedLinkOrAFileBelowTheChosenFolderIsRefusedNeverFollowed) {
    testsupport::TempFolder temp;
    const fs::path data = temp.path() / "data";
    const fs::path elsewhere = temp.path() / "victim";
    fs::create_directories(data / "site");
    fs::create_directory(elsewhere);
    struct Case {
        const char* name;
        fs::path relative;
        fs::path planted;  // where the link or the file stands
        bool link;
        const char* detail;
    };
    const Case cases[] = {
        {"a link as the site folder", fs::path("linked") / "01", data / "linked", true, "is a symbolic link"},
        {"a link as a channel folder", fs::path("site") / "02", data / "site" / "02", true,
         "is a symbolic link"},
        {"a file as a channel folder", fs::path("site") / "03", data / "site" / "03", false, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.link) {
            fs::create_directory_symlink(elsewhere, c.planted);
        } else {
            std::ofstream(c.planted) << "x";
        }
        const file::FileStatus made = file::createFoldersBelow(data, c.relative);
        EXPECT_FALSE(made.ok);
        EXPECT_NE(made.detail.find(c.planted.string()), std::string::npos) << made.detail;
        EXPECT_NE(made.detail.find(c.detail), std::string::npos) << made.detail;
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    EXPECT_FALSE(file::createFoldersBelow(data, fs::path("..") / "victim").ok);
    EXPECT_FALSE(file::createFoldersBelow(data, elsewhere).ok);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
