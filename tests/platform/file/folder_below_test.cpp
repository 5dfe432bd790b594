// Folders made below a chosen folder without following a planted link.
#include "platform/file/folder_below.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file/random_access_file.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderBelow, MakesEachMissingFolderAndKeepsThoseThatExist) {
    testsupport::TempFolder temp;
    const fs::path base = temp.path() / "data" / "more";  // made with its parents
    // The second argument is relative to the base, and both of its parts are made by the one call.
    ASSERT_TRUE(file::createFoldersBelow(base, fs::path("站点") / "01").ok);
    EXPECT_TRUE(fs::is_directory(base / "站点" / "01"));
    std::ofstream(base / "站点" / "01" / "kept.dat") << "x";
    ASSERT_TRUE(file::createFoldersBelow(base, fs::path("站点") / "01").ok);
    // Still there after the second call, so the existing folders were kept and not made anew.
    EXPECT_TRUE(fs::exists(base / "站点" / "01" / "kept.dat"));
    // An empty relative path leaves nothing to make below the base and counts as success.
    EXPECT_TRUE(file::createFoldersBelow(base, {}).ok);

    // The chosen folder itself may be a link the user made.
    fs::create_directory_symlink(base, temp.path() / "chosen");
    EXPECT_TRUE(file::createFoldersBelow(temp.path() / "chosen", fs::path("站点") / "02").ok);
    // Looked up by the real path, which shows that the link at the base was followed; only the
    // parts below the base are held to the stricter rule.
    EXPECT_TRUE(fs::is_directory(base / "站点" / "02"));
}

TEST(FolderBelow, APlantedLinkOrAFileBelowTheChosenFolderIsRefusedNeverFollowed) {
    testsupport::TempFolder temp;
    const fs::path data = temp.path() / "data";
    // Stands outside data and stays empty throughout the test, so anything that turns up in it
    // came through a link or an escaping path.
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
    // The rows put the obstacle in the middle of the path and at its end. Each uses its own name,
    // since what is planted stays in place for the later rows.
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
        // The message must contain the path of the part that blocks the way, such as data/linked
        // for a request of linked/01.
        EXPECT_NE(made.detail.find(c.planted.string()), std::string::npos) << made.detail;
        EXPECT_NE(made.detail.find(c.detail), std::string::npos) << made.detail;
        // Following the link for linked/01 would leave victim/01 here. For site/02 it would make
        // nothing, so in that row the refusal itself is the proof.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    // data/../victim is the victim folder, so a relative path may not climb out of the base.
    EXPECT_FALSE(file::createFoldersBelow(data, fs::path("..") / "victim").ok);
    // Joining an absolute path with operator/ discards the left side, so data would drop out of
    // the result altogether.
    EXPECT_FALSE(file::createFoldersBelow(data, elsewhere).ok);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(FolderBelow, FilesAreMadeInTheOpenFolderAndNeverThroughALink) {
    testsupport::TempFolder temp;
    const fs::path data = temp.path() / "data";
    const fs::path elsewhere = temp.path() / "victim";
    fs::create_directories(data / "site" / "01");
    fs::create_directory(elsewhere);
    // Folders another account made for everyone to write: still usable.
    for (const fs::path& f : {data / "site", data / "site" / "01"}) ::chmod(f.c_str(), 0777);
    std::ofstream(elsewhere / "precious.dat") << "precious";

    file::OpenFolder folder;
    // Opens the folder once and keeps it in the OpenFolder; the later openIn calls work from that
    // open folder and take just a file name.
    ASSERT_TRUE(file::openFoldersBelow(data, fs::path("site") / "01", folder).ok);
    EXPECT_EQ(folder.path(), data / "site" / "01");
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
    file::RandomAccessFile f;
    ASSERT_TRUE(f.openIn(folder, "made.dat", file::RandomAccessFile::Mode::Create).ok);
    EXPECT_EQ(f.path(), data / "site" / "01" / "made.dat");
    ASSERT_TRUE(f.writeAt(0, bytes).ok);
    ASSERT_TRUE(f.close().ok);
    EXPECT_EQ(testsupport::readFileBytes(data / "site" / "01" / "made.dat"), "new");
    // An existing regular file is emptied, as a plain create does.
    ASSERT_TRUE(f.openIn(folder, "made.dat", file::RandomAccessFile::Mode::Create).ok);
    ASSERT_TRUE(f.close().ok);
    EXPECT_EQ(fs::file_size(data / "site" / "01" / "made.dat"), 0u);

    // Links at a file's name, to a file and to nowhere: refused by name, never followed.
    fs::create_symlink(elsewhere / "precious.dat", data / "site" / "01" / "link.dat");
    // Creating through a link to nowhere would make absent.dat in the victim folder, which is why
    // its absence is checked after the loop.
    fs::create_symlink(elsewhere / "absent.dat", data / "site" / "01" / "dangling.dat");
    for (const char* name : {"link.dat", "dangling.dat"}) {
        SCOPED_TRACE(name);
        for (const auto mode :
             {file::RandomAccessFile::Mode::Create, file::RandomAccessFile::Mode::ReadWrite}) {
            const file::FileStatus opened = f.openIn(folder, name, mode);
            EXPECT_FALSE(opened.ok);
            // ELOOP is what POSIX open reports when told not to follow a link in the last part of
            // the path.
            EXPECT_EQ(opened.error, ELOOP);
            EXPECT_NE(opened.detail.find((data / "site" / "01" / name).string() + " is a symbolic link"),
                      std::string::npos)
                << opened.detail;
        }
    }
    EXPECT_EQ(testsupport::readFileBytes(elsewhere / "precious.dat"), "precious");
    EXPECT_FALSE(fs::exists(elsewhere / "absent.dat"));
    // The name has to be a single entry of the folder; this one would land in site, one level up.
    EXPECT_FALSE(f.openIn(folder, "../escape.dat", file::RandomAccessFile::Mode::Create).ok);

    // The folder held open stays the one written to, whatever takes its path afterwards.
    fs::rename(data / "site" / "01", data / "site" / "moved");
    // The path data/site/01 now leads to the victim folder, while the open folder is the one
    // renamed to moved. An open by path would write victim/later.dat; one through the open folder
    // writes moved/later.dat.
    fs::create_directory_symlink(elsewhere, data / "site" / "01");
    ASSERT_TRUE(f.openIn(folder, "later.dat", file::RandomAccessFile::Mode::Create).ok);
    ASSERT_TRUE(f.close().ok);
    EXPECT_TRUE(fs::exists(data / "site" / "moved" / "later.dat"));
    EXPECT_FALSE(fs::exists(elsewhere / "later.dat"));

    // A file made and then given up is removed; one that took its name meanwhile stays.
    ASSERT_TRUE(f.openIn(folder, "given-up.dat", file::RandomAccessFile::Mode::Create).ok);
    // Closes the file and removes the name, provided that the name still stands for the file that
    // was opened.
    f.closeAndRemoveFrom(folder, "given-up.dat");
    EXPECT_FALSE(fs::exists(data / "site" / "moved" / "given-up.dat"));
    ASSERT_TRUE(f.openIn(folder, "replaced.dat", file::RandomAccessFile::Mode::Create).ok);
    // The file loses its name but f still holds it open, so its inode cannot pass to the newcomer
    // and the two remain distinguishable.
    fs::remove(data / "site" / "moved" / "replaced.dat");
    std::ofstream(data / "site" / "moved" / "replaced.dat") << "someone else's";
    f.closeAndRemoveFrom(folder, "replaced.dat");
    // The name now belongs to another file, so giving up the first one must leave both the name
    // and the contents alone.
    EXPECT_EQ(testsupport::readFileBytes(data / "site" / "moved" / "replaced.dat"), "someone else's");

    // A FIFO at a name is refused at once in every mode, never waited on.
    const fs::path fifo = data / "site" / "moved" / "fifo.dat";
    testsupport::makeFifo(fifo);
    for (const auto mode : {file::RandomAccessFile::Mode::Read, file::RandomAccessFile::Mode::ReadWrite,
                            file::RandomAccessFile::Mode::Create}) {
        // A plain read-only open of a FIFO blocks until a writer comes. The guard is in place
        // before the open, so that a wait is released and reported and does not hang the test.
        testsupport::FifoGuard guard(fifo);
        const file::FileStatus opened = f.openIn(folder, "fifo.dat", mode);
        guard.done();
        EXPECT_FALSE(guard.hadToRelease()) << "the open waited for a writer";
        // Just the refusal is checked, with no error number, for each of the three modes.
        EXPECT_FALSE(opened.ok);
    }
}

}  // namespace
