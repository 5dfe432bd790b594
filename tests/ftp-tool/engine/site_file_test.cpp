// The FTP tool's site file "lg": the reader's rules on older and damaged files, and round trips
// through the store with protected passwords.
#include "ftp-tool/engine/site_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "ftp-tool/engine/last_folder_file.h"
#include "platform/bytes/le_writer.h"
#include "platform/text/utf16_field.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/sparse_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ftptool::SiteRecord;
using ftptool::StoredSite;

// One 84-byte record as the original program wrote it. `hostUnits` and the others, when given,
// are written as they stand (for fields without a terminator).
std::string record(std::u16string host, std::int32_t port, std::u16string user,
                   std::u16string password = {}) {
    std::string out(ftptool::kSiteRecordBytes, '\0');
    const auto put = [&out](std::size_t offset, const std::u16string& units, std::size_t width) {
        for (std::size_t k = 0; k < units.size() && k < width; ++k) {
            out[offset + 2 * k] = static_cast<char>(units[k] & 0xFF);
            out[offset + 2 * k + 1] = static_cast<char>(units[k] >> 8);
        }
    };
    put(0, host, 20);
    for (int i = 0; i < 4; ++i)
        out[40 + static_cast<std::size_t>(i)] = static_cast<char>((port >> (8 * i)) & 0xFF);
    put(44, user, 10);
    put(64, password, 10);
    return out;
}

std::string trailer(std::initializer_list<std::string> stored) {
    bytes::LeWriter w;
    w.bytes(std::span(reinterpret_cast<const std::uint8_t*>(ftptool::kPasswordTrailerMark.data()),
                      ftptool::kPasswordTrailerMark.size()));
    w.u32(static_cast<std::uint32_t>(stored.size()));
    for (const std::string& s : stored) {
        w.u16(static_cast<std::uint16_t>(s.size()));
        w.bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
    return std::string(reinterpret_cast<const char*>(w.data().data()), w.size());
}

ftptool::SiteFileContents parse(const std::string& bytes) {
    return ftptool::parseSiteFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

const std::string kEnd(ftptool::kSiteRecordBytes, '\0');
const std::string kSealed = "sbx1:AAAA";  // shaped as a protected value; never opened here

TEST(SiteFileReader, AppliesItsRulesToOlderAndDamagedFiles) {
    const std::u16string full20(20, u'h');  // a host that fills its field: no terminator
    const std::u16string host19(19, u'h');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<StoredSite> sites;
        std::size_t problems;
    };
    const Case cases[] = {
        {"empty file", "", {}, 0},
        {"an older file with plain passwords",
         record(u"192.168.1.20", 21, u"admin", u"pw") + record(u"记录器", 2121, u"用户"),
         {{"192.168.1.20", 21, "admin", "pw", ""}, {"记录器", 2121, "用户", "", ""}},
         0},
        {"the third record empty ends the list, whatever follows",
         record(u"a", 21, u"u") + record(u"b", 21, u"v") + kEnd + record(u"c", 21, u"w"),
         {{"a", 21, "u", "", ""}, {"b", 21, "v", "", ""}},
         1},
        {"an empty host with a user is listed", record(u"", 21, u"u"), {{"", 21, "u", "", ""}}, 0},
        {"a host filling its field is left out, never cut",
         record(full20, 21, u"u") + record(host19, 21, u"v"),
         {{std::string(19, 'h'), 21, "v", "", ""}},
         1},
        {"a user filling its field is left out", record(u"a", 21, std::u16string(10, u'u')), {}, 1},
        {"a port outside 1..65535 is left out", record(u"a", 0, u"u") + record(u"b", 70000, u"u"), {}, 2},
        {"a lone surrogate is left out", record(u"a\xD800", 21, u"u"), {}, 1},
        {"a control character is left out", record(u"a\nb", 21, u"u"), {}, 1},
        {"a short final record is not read",
         record(u"a", 21, u"u") + record(u"b", 21, u"v").substr(0, 50),
         {{"a", 21, "u", "", ""}},
         1},
        {"the trailer gives the protected passwords",
         record(u"a", 21, u"u") + record(u"b", 22, u"v") + kEnd + trailer({kSealed, ""}),
         {{"a", 21, "u", "", kSealed}, {"b", 22, "v", "", ""}},
         0},
        {"a trailer whose count disagrees gives no password",
         record(u"a", 21, u"u") + kEnd + trailer({kSealed, kSealed}),
         {{"a", 21, "u", "", ""}},
         1},
        {"a cut trailer gives no password",
         record(u"a", 21, u"u") + kEnd + trailer({kSealed}).substr(0, 14),
         {{"a", 21, "u", "", ""}},
         1},
        {"a plain text in the trailer is refused",
         record(u"a", 21, u"u") + kEnd + trailer({"secret"}),
         {{"a", 21, "u", "", ""}},
         1},
        {"a left-out record keeps the trailer's order",
         record(full20, 21, u"u") + record(u"b", 21, u"v") + kEnd + trailer({"sbx1:LOST", kSealed}),
         {{"b", 21, "v", "", kSealed}},
         1},
    };
    for (const Case& c : cases) {
        const ftptool::SiteFileContents got = parse(c.bytes);
        EXPECT_EQ(got.sites, c.sites) << c.what;
        EXPECT_EQ(got.problems.size(), c.problems) << c.what;
    }
}

TEST(SiteFileReader, RefusesAFileLargerThanAnySiteFile) {
    const std::string big(ftptool::kMaxSiteFileBytes + 1, 'x');
    const auto got = parse(big);
    EXPECT_TRUE(got.sites.empty());
    EXPECT_EQ(got.problems.size(), 1u);
}

class SiteStoreTest : public ::testing::Test {
  protected:
    fs::path lg() const { return temp.path() / "lg"; }
    void writeRaw(const std::string& bytes) const { std::ofstream(lg(), std::ios::binary) << bytes; }
    std::string raw() const { return testsupport::readFileBytes(lg()); }

    testsupport::TempFolder temp;
    protect::SecretProtector protector{temp.path() / "key" / "protect.key"};
    ftptool::SiteFile file{lg(), protector};
};

TEST_F(SiteStoreTest, RoundTripKeepsNamesAndNeverStoresAPasswordInClear) {
    const std::vector<SiteRecord> sites = {
        {"192.168.1.20", 21, "admin", "s3cret-pw", ""},
        {"记录器服务器", 2121, "观测员", "密码九个字九个字九", ""},
        {std::string(19, 'h'), 65535, "u", "", ""},
    };
    ASSERT_TRUE(file.write(sites).ok);
    struct stat st {};
    ASSERT_EQ(::stat(lg().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string bytes = raw();
    for (const char* secret : {"s3cret-pw", "密码"}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
        const std::u16string units = text::utf8ToUtf16(secret);
        const std::string le(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        EXPECT_EQ(bytes.find(le), std::string::npos) << secret << " in UTF-16";
    }
    // Older readers find the sites, without passwords, and stop at the zero record.
    const auto plain = parse(bytes.substr(0, 4 * ftptool::kSiteRecordBytes));
    ASSERT_EQ(plain.sites.size(), 3u);
    EXPECT_EQ(plain.sites[1].host, "记录器服务器");
    EXPECT_EQ(plain.sites[0].plainPassword, "");

    ftptool::SiteFileReport report;
    EXPECT_EQ(file.read(report), sites);
    EXPECT_FALSE(report.damaged());
    EXPECT_EQ(report.unreadablePasswords, 0);
}

TEST_F(SiteStoreTest, AnOlderFileIsReadAndProtectedAtTheNextWrite) {
    writeRaw(record(u"10.0.0.1", 21, u"admin", u"plainpw"));
    ftptool::SiteFileReport report;
    const std::vector<SiteRecord> sites = file.read(report);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].password, "plainpw");
    ASSERT_TRUE(file.write(sites).ok);
    EXPECT_EQ(raw().find(std::string("p\0l\0a\0i\0n", 9)), std::string::npos);
    EXPECT_EQ(file.read(report), sites);
}

TEST_F(SiteStoreTest, AnOldPublicFileWithAPlainPasswordLeavesEveryFilePrivateAfterAWrite) {
    const auto modeOf = [](const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    // A plain password and a damaged record: the read keeps the whole file aside as "lg.bad".
    const std::string old =
        record(u"10.0.0.1", 21, u"admin", u"plainpw") + record(std::u16string(20, u'x'), 21, u"u");
    writeRaw(old);
    ASSERT_EQ(::chmod(lg().c_str(), 0644), 0);
    std::ofstream(file.keptPath(), std::ios::binary) << "an older copy";
    ASSERT_EQ(::chmod(file.keptPath().c_str(), 0644), 0);

    ftptool::SiteFileReport report;
    std::vector<SiteRecord> sites = file.read(report);
    ASSERT_EQ(sites.size(), 1u);
    ASSERT_EQ(report.kept, file.keptPath());
    EXPECT_EQ(testsupport::readFileBytes(file.keptPath()), old);
    EXPECT_EQ(modeOf(file.keptPath()), 0600u);

    ASSERT_TRUE(file.write(sites).ok);
    EXPECT_EQ(modeOf(lg()), 0600u);
    EXPECT_EQ(modeOf(file.keptPath()), 0600u);

    // An append (the login dialog) over a file made public again leaves it private too.
    ASSERT_EQ(::chmod(lg().c_str(), 0644), 0);
    ASSERT_TRUE(file.append({"10.0.0.2", 21, "v", "pw2", ""}).ok);
    EXPECT_EQ(modeOf(lg()), 0600u);
}

TEST_F(SiteStoreTest, ADamagedFileIsKeptAsideAndReported) {
    const std::string damaged = record(std::u16string(20, u'x'), 21, u"u") + record(u"good", 21, u"v");
    writeRaw(damaged);
    ftptool::SiteFileReport report;
    const std::vector<SiteRecord> sites = file.read(report);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].host, "good");
    EXPECT_TRUE(report.damaged());
    EXPECT_EQ(report.kept, file.keptPath());
    EXPECT_EQ(testsupport::readFileBytes(file.keptPath()), damaged);
    // The next write holds what was read; the damaged original stays in the copy.
    ASSERT_TRUE(file.write(sites).ok);
    EXPECT_EQ(testsupport::readFileBytes(file.keptPath()), damaged);
}

TEST_F(SiteStoreTest, AFileThatCanBeNeitherReadNorKeptIsNotReplaced) {
    ASSERT_EQ(::mkfifo(lg().c_str(), 0600), 0);  // not a file whose sites can be read or copied
    ftptool::SiteFileReport report;
    EXPECT_TRUE(file.read(report).empty());
    EXPECT_TRUE(report.damaged());
    EXPECT_TRUE(report.kept.empty());
    const ftptool::SiteWriteResult r = file.write({{"a", 21, "u", "", ""}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(fs::is_fifo(lg()));
}

TEST_F(SiteStoreTest, APasswordAnotherKeyProtectedIsKeptAsStored) {
    protect::SecretProtector other(temp.path() / "other" / "protect.key");
    const auto sealed = other.protect("theirs");
    ASSERT_TRUE(sealed.ok);
    writeRaw(record(u"a", 21, u"u") + kEnd + trailer({sealed.value}));
    ftptool::SiteFileReport report;
    const std::vector<SiteRecord> sites = file.read(report);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].password, "");
    EXPECT_EQ(sites[0].keptPassword, sealed.value);
    EXPECT_EQ(report.unreadablePasswords, 1);
    ASSERT_TRUE(file.write(sites).ok);
    EXPECT_NE(raw().find(sealed.value), std::string::npos);  // written back byte for byte
}

TEST_F(SiteStoreTest, AppendKeepsASiteOnceWithItsLatestPassword) {
    const SiteRecord site{"127.0.0.1", 2121, "user", "pw", ""};
    ASSERT_TRUE(file.append(site).ok);
    ASSERT_TRUE(file.append(site).ok);
    ftptool::SiteFileReport report;
    EXPECT_EQ(file.read(report), (std::vector<SiteRecord>{site}));
    // The same host, port and user with another password: the one record takes it.
    const SiteRecord newPassword{"127.0.0.1", 2121, "user", "pw2", ""};
    ASSERT_TRUE(file.append(newPassword).ok);
    EXPECT_EQ(file.read(report), (std::vector<SiteRecord>{newPassword}));
    // Another port or another user is another site.
    const SiteRecord otherPort{"127.0.0.1", 21, "user", "pw", ""};
    const SiteRecord otherUser{"127.0.0.1", 2121, "other", "pw", ""};
    ASSERT_TRUE(file.append(otherPort).ok);
    ASSERT_TRUE(file.append(otherUser).ok);
    EXPECT_EQ(file.read(report), (std::vector<SiteRecord>{newPassword, otherPort, otherUser}));
}

// A site file far larger than any (a sparse file of 1 GiB that takes no room) is moved aside
// whole: on a disk without room for a second copy it is kept, and the next write goes through.
TEST_F(SiteStoreTest, AFileLargerThanAnyIsMovedAsideWithoutASecondCopy) {
    testsupport::makeSparseFile(lg(), std::uint64_t{1} << 30);
    const std::uint64_t inode = testsupport::inodeOf(lg());
    {
        testsupport::ScopedFileSizeLimit noRoom(4 << 20);
        ASSERT_TRUE(noRoom.active());
        ftptool::SiteFileReport report;
        EXPECT_TRUE(file.read(report).empty());
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_EQ(report.problems[0], lg().string() + " is larger than any site file");
        EXPECT_EQ(report.kept, file.keptPath());
        EXPECT_TRUE(file.write({{"a", 21, "u", "", ""}}).ok);
    }
    EXPECT_EQ(testsupport::inodeOf(file.keptPath()), inode);  // moved, not copied
    EXPECT_EQ(fs::file_size(file.keptPath()), std::uint64_t{1} << 30);
    EXPECT_LT(testsupport::folderDiskBytes(lg().parent_path()), std::uint64_t{1} << 20);
    ftptool::SiteFileReport again;
    ASSERT_EQ(file.read(again).size(), 1u);
    EXPECT_FALSE(again.damaged());
}

TEST_F(SiteStoreTest, ASiteThatDoesNotFitIsNotWrittenAndTheOldFileStays) {
    ASSERT_TRUE(file.write({{"a", 21, "u", "", ""}}).ok);
    const std::string before = raw();
    for (const SiteRecord& bad :
         {SiteRecord{std::string(20, 'h'), 21, "u", "", ""},
          SiteRecord{"a", 21, std::string(10, 'u'), "", ""},
          SiteRecord{"a", 21, "u", "十个字的密码十个字的", ""}, SiteRecord{"a", 0, "u", "", ""}}) {
        const ftptool::SiteWriteResult r = file.write({bad});
        EXPECT_FALSE(r.ok) << bad.host;
        EXPECT_EQ(r.detail.find("十个字"), std::string::npos);  // never the password
    }
    EXPECT_EQ(raw(), before);
}

TEST(LastFolderFile, RecordIsWholeAndBounded) {
    testsupport::TempFolder temp;
    const fs::path file = ftptool::lastFolderPath(temp.path());
    ASSERT_TRUE(ftptool::writeLastFolder(file, "/home/用户/数据"));
    const std::string bytes = testsupport::readFileBytes(file);
    EXPECT_EQ(bytes.size(), ftptool::kLastFolderBytes);
    EXPECT_EQ(ftptool::readLastFolder(file), "/home/用户/数据");
    // An empty text or one longer than 259 units leaves the file as it was.
    EXPECT_FALSE(ftptool::writeLastFolder(file, ""));
    EXPECT_FALSE(ftptool::writeLastFolder(file, std::string(260, 'a')));
    EXPECT_EQ(testsupport::readFileBytes(file), bytes);
    // A record without a zero unit gives 259 units (0x6161 each); half a record gives what it holds.
    const auto decode = [](const std::string& b) {
        return ftptool::decodeLastFolder(
            std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
    };
    std::string expected;
    for (int i = 0; i < 259; ++i) expected += "\xE6\x85\xA1";
    EXPECT_EQ(decode(std::string(ftptool::kLastFolderBytes, 'a')), expected);
    EXPECT_EQ(decode(bytes.substr(0, 260)), "/home/用户/数据");
    // The text ends at the first zero unit; an odd trailing byte is ignored; nothing gives "".
    EXPECT_EQ(decode(std::string("/\0t\0\0\0x\0", 8)), "/t");
    EXPECT_EQ(decode(std::string("/\0t\0x", 5)), "/t");
    EXPECT_EQ(decode(""), "");
    // A missing file reads as nothing.
    EXPECT_EQ(ftptool::readLastFolder(temp.path() / "missing" / "locdir"), std::nullopt);
}

// A FIFO planted as "locdir" (the tool reads it as it starts) is refused at once and named; so is
// a link, which the tool never leaves there itself.
TEST(LastFolderFile, AFifoOrALinkIsRefusedAtOnceAndNamed) {
    testsupport::TempFolder temp;
    const fs::path file = ftptool::lastFolderPath(temp.path());
    const fs::path other = temp.path() / "other";
    ASSERT_TRUE(ftptool::writeLastFolder(other, "/home/用户/数据"));
    testsupport::makeFifo(file);
    {
        testsupport::FifoGuard guard(file);
        std::string refusal;
        EXPECT_EQ(ftptool::readLastFolder(file, &refusal), std::nullopt);
        guard.done();
        EXPECT_FALSE(guard.hadToRelease()) << "the read waited for a writer";
        EXPECT_EQ(refusal, file.string() + " is a FIFO, not a regular file; it is not read");
    }
    fs::remove(file);
    fs::create_symlink(other, file);
    std::string refusal;
    EXPECT_EQ(ftptool::readLastFolder(file, &refusal), std::nullopt);
    EXPECT_EQ(refusal, file.string() + " is a symbolic link; it is not followed");
    // A missing file is no refusal.
    refusal.clear();
    EXPECT_EQ(ftptool::readLastFolder(temp.path() / "missing", &refusal), std::nullopt);
    EXPECT_TRUE(refusal.empty());
}

}  // namespace
