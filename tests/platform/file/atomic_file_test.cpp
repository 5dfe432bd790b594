/*
 * Runs the one-call write, the file copy and the piecewise writer in a real temporary folder, then
 * reads back the target's bytes, its permission bits and the names left beside it. The fixture
 * supplies the folder and the helpers for reading this state. The tests do not know how a
 * temporary file is named, so they list the whole folder to find a leftover. The umask belongs to
 * the whole process, so tests that change it put it back before the first assertion that could end
 * the test early.
 */
#include "platform/file/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
  protected:
    // Gives an empty string for a file that cannot be opened, so a check against "" does not prove
    // that the file exists; names() does that.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The names in the folder: no temporary file may stay behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        // directory_iterator gives names in no set order, so they are sorted before being compared
        // with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Keeps the permission bits and drops the file type. A failed stat gives 0, which matches none
    // of the modes expected here. stat follows links, so for a link this is the target's mode.
    static unsigned mode(const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    testsupport::TempFolder folder_;
    // Bound to the path that folder_ holds, so folder_ must be declared first: members are built
    // in the order of declaration.
    const fs::path& dir_ = folder_.path();
};

TEST_F(AtomicFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    const fs::path path = dir_ / "saved.txt";
    // A plain create asks for 0666, and 0666 & ~022 = 0644. Fixing the umask keeps the expected
    // mode independent of the shell that starts the test.
    const mode_t oldMask = ::umask(022);
    // The length is given because the bytes include a NUL, where a C string would end. CR LF and
    // the bytes above 0x7F would show up any text conversion.
    const std::string bytes("\r\n\xCC\xA8\0x", 5);
    const file::WriteResult first = file::writeFileAtomically(path, bytes);
    ::umask(oldMask);
    ASSERT_TRUE(first.ok) << first.detail;
    EXPECT_EQ(first.failure, file::WriteFailure::None);
    EXPECT_EQ(read(path), bytes);
    EXPECT_EQ(mode(path), 0644u);  // as a plain create under this umask

    // 0640 differs from the 0644 a new file would get here, so the later check can tell a kept
    // mode from a fresh one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(file::writeFileAtomically(path, "").ok);
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(mode(path), 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"saved.txt"});
}

TEST_F(AtomicFile, ANewFileCanBeMadeForItsOwnerOnly) {
    const fs::path path = dir_ / "private.xml";
    // A umask of 0 takes no bits away, so 0600 can come only from the mode passed to the call.
    const mode_t oldMask = ::umask(0);
    const file::WriteResult first = file::writeFileAtomically(path, "secret", {}, 0600);
    ::umask(oldMask);
    ASSERT_TRUE(first.ok) << first.detail;
    EXPECT_EQ(read(path), "secret");
    EXPECT_EQ(mode(path), 0600u);  // never readable by others, whatever the umask

    // A file that is replaced keeps its own bits, less the ones not granted to a new file: a
    // private file left readable by a plain copy is private again after the next write.
    for (const mode_t before : {0644, 0640, 0666, 0400}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(::chmod(path.c_str(), before), 0);
        ASSERT_TRUE(file::writeFileAtomically(path, "again", {}, 0600).ok);
        EXPECT_EQ(read(path), "again");
        // 0644, 0640 and 0666 all become 0600, but 0400 stays 0400: the granted mode takes bits
        // away from the old file and never adds the owner's write bit.
        EXPECT_EQ(mode(path), before & 0600u);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"private.xml"});
}

TEST_F(AtomicFile, ACopyForItsOwnerOnlyIsPrivateWhateverTheModesOfSourceAndOldCopy) {
    const fs::path source = dir_ / "list.xml";
    const fs::path copy = dir_ / "list.xml.bak";
    const std::string bytes = std::string(70000, 'x') + "password=\"plain\"";  // more than one read
    write(source, bytes);
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
    const mode_t oldMask = ::umask(0);
    const file::WriteResult first = file::copyFileAtomically(source, copy, 0600);
    ::umask(oldMask);
    ASSERT_TRUE(first.ok) << first.detail;
    EXPECT_EQ(read(copy), bytes);
    EXPECT_EQ(mode(copy), 0600u);

    // Source and old copy are now both 0644, so a copy that took its mode from either one would
    // fail the check for 0600.
    ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
    write(source, "second");
    ASSERT_TRUE(file::copyFileAtomically(source, copy, 0600).ok);
    EXPECT_EQ(read(copy), "second");
    EXPECT_EQ(mode(copy), 0600u);

    // A missing source and a pipe (which would block a plain read) are not copied; the old copy
    // stays.
    const fs::path pipe = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& from : {dir_ / "missing.xml", pipe}) {
        SCOPED_TRACE(from.string());
        const file::WriteResult r = file::copyFileAtomically(from, copy, 0600);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, file::WriteFailure::Read);
        // The message has to name the source, the file that could not be read, and not just the
        // copy.
        EXPECT_NE(r.detail.find(from.string()), std::string::npos) << r.detail;
        EXPECT_EQ(read(copy), "second");
    }
    fs::remove(pipe);
    EXPECT_EQ(names(), (std::vector<std::string>{"list.xml", "list.xml.bak"}));
}

TEST_F(AtomicFile, EveryFailureLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path path = dir_ / "saved.txt";
    write(path, "old contents");
    struct Case {
        const char* name;
        // Held as a function so that the failure happens inside the loop, under the trace with the
        // row's name.
        std::function<file::WriteResult()> run;
        file::WriteFailure failure;
        int error;
    };
    const std::string big(64 * 1024, 'x');
    const std::vector<Case> cases = {
        {"no folder", [&] { return file::writeFileAtomically(dir_ / "missing" / "saved.txt", big); },
         file::WriteFailure::Create, ENOENT},
        {"file too big",
         [&] {
             // Lives only as long as this lambda, so the next row can write the same 65536 bytes
             // in full; here they run into the limit of 1024.
             testsupport::ScopedFileSizeLimit limit(1024);
             // ADD_FAILURE is used because the ASSERT macros return without a value, which a
             // lambda returning a WriteResult cannot do.
             if (!limit.active()) ADD_FAILURE() << "the file size limit could not be set";
             return file::writeFileAtomically(path, big);
         },
         file::WriteFailure::Write, EFBIG},
        {"caller refuses before the rename",
         [&] {
             // This callback runs after the new file is written and before it takes the target's
             // name. A refusal stops the rename, and its failure kind and error number reach the
             // caller unchanged.
             return file::writeFileAtomically(path, big, [&] {
                 // The new file is complete beside the old one at this point.
                 std::vector<std::string> now = names();
                 EXPECT_EQ(now.size(), 2u);
                 for (const std::string& n : now) {
                     // The temporary name is unknown, so it is found as the one that is not the
                     // target.
                     if (n != "saved.txt") {
                         EXPECT_EQ(read(dir_ / n), big);
                     }
                 }
                 file::WriteResult refused;
                 refused.failure = file::WriteFailure::Replace;
                 refused.error = EACCES;
                 refused.detail = "no backup";
                 return refused;
             });
         },
         file::WriteFailure::Replace, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const file::WriteResult r = c.run();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.detail.empty());
        EXPECT_EQ(read(path), "old contents");
        // Each row leaves the folder as it found it, so the next one starts from the same old
        // file.
        EXPECT_EQ(names(), std::vector<std::string>{"saved.txt"});
    }
}

TEST_F(AtomicFile, AFolderInTheWayCannotBeReplaced) {
    fs::create_directories(dir_ / "taken" / "inside");
    // The temporary file can be made and written beside the folder, so the failure comes only at
    // the last step, the rename, and the temporary file must then be removed.
    const file::WriteResult r = file::writeFileAtomically(dir_ / "taken", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, file::WriteFailure::Replace);
    EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside"));
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

TEST_F(AtomicFile, ALinkIsReplacedAndWhatItPointedAtStays) {
    write(dir_ / "target.txt", "target");
    fs::create_symlink(dir_ / "target.txt", dir_ / "link.txt");
    ASSERT_TRUE(file::writeFileAtomically(dir_ / "link.txt", "new").ok);
    // A rename acts on the name itself and not on what a link points to, so the link gives way to
    // a regular file.
    EXPECT_FALSE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(read(dir_ / "link.txt"), "new");
    EXPECT_EQ(read(dir_ / "target.txt"), "target");
}

TEST_F(AtomicFile, AWriterInPiecesReplacesTheTargetOnlyWhenItCommits) {
    const fs::path path = dir_ / "download.dat";
    write(path, "old contents");
    {
        file::AtomicFileWriter writer(path);
        ASSERT_TRUE(writer.ok()) << writer.status().detail;
        EXPECT_TRUE(writer.write("part one, "));
        EXPECT_TRUE(writer.write("part two"));
        EXPECT_EQ(read(path), "old contents");
        // Two names: the untouched target and the temporary file that collects the pieces.
        EXPECT_EQ(names().size(), 2u);
        const file::WriteResult r = writer.commit();
        EXPECT_TRUE(r.ok) << r.detail;
        // A write after the commit is refused; the bytes read back below do not contain "late".
        EXPECT_FALSE(writer.write("late"));
    }
    EXPECT_EQ(read(path), "part one, part two");
    EXPECT_EQ(names(), std::vector<std::string>{"download.dat"});

    // Abandoned, or gone without a commit: the target stays and no temporary file is left.
    {
        file::AtomicFileWriter writer(path);
        EXPECT_TRUE(writer.write("cut short"));
        writer.abandon();
        EXPECT_FALSE(writer.ok());
        EXPECT_FALSE(writer.commit().ok);
    }
    {
        // The inner block matters: the writer's destructor has to run before the folder is
        // checked.
        file::AtomicFileWriter writer(path);
        EXPECT_TRUE(writer.write("cut short"));
    }
    EXPECT_EQ(read(path), "part one, part two");
    EXPECT_EQ(names(), std::vector<std::string>{"download.dat"});

    // A failed create does not throw. It shows in ok() and status(), and later writes return
    // false.
    file::AtomicFileWriter nowhere(dir_ / "missing" / "x.dat");
    EXPECT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.status().failure, file::WriteFailure::Create);
    EXPECT_FALSE(nowhere.write("x"));
}

}  // namespace
