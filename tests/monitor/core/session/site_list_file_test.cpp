/*
 * Runs SiteListFile against real files in a temporary folder and checks the return value, the
 * bytes on disk, the stored error and the console text. A list goes from records through
 * WriteSiteList to the file, and through LoadSiteList back to records that are compared with the
 * expected ones. Around that path the tests follow two side files: the backup, which holds an
 * earlier good list, and the kept copy, which holds a file that was not loaded. Which of the two a
 * write fills depends on whether the same object loaded or wrote the list before, so many tests
 * create a fresh object to stand for a new start. The fixture's objects share one protector and
 * one console stream, so tests rebuild the first to change the key state and clear the second
 * before checking new messages.
 */
#include "monitor/core/session/site_list_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/core/session/connection_manager_rules.h"
#include "monitor/core/session/xml_tree_handler.h"
#include "support/config_home.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/site_records.h"
#include "support/sparse_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using monitor::ChannelFormat;
using monitor::CQKSitelinkObj;
using monitor::SiteLinkRecord;
using monitor::SiteList;
using monitor::SiteListErrorCode;
using monitor::SiteListFile;
using monitor::SiteProtocol;
using namespace std::string_literals;

using testsupport::readFileBytes;
using testsupport::TempFolder;
using testsupport::writeFileBytes;

using testsupport::formatEntry;
using testsupport::recordsOf;
using testsupport::siteListOf;

// The single format entry has the same values as kFmt, so a record built here can equal one loaded
// from an element made by orva() with its default children.
SiteLinkRecord clientSite(std::string name, std::string addr, int port, std::string user,
                          std::string password) {
    return testsupport::withFormats(testsupport::clientSiteRecord(std::move(name), std::move(addr), port,
                                                                  std::move(user), std::move(password)),
                                    {formatEntry(1, 100, 2, 20)});
}

// The address comes before the port here, but last in serverSiteRecord. For a server site it is
// the address expected of the instrument, and it may be empty.
SiteLinkRecord serverSite(std::string name, std::string expectedAddr, int port) {
    return testsupport::withFormats(
        testsupport::serverSiteRecord(std::move(name), port, std::move(expectedAddr)),
        {formatEntry(1, 100, 2, 20)});
}

// kHead followed directly by kTail is exactly what the writer produces for an empty list. The
// declared encoding is iso-8859-1, yet text under this header is read and written as GBK.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<ROOT>\r\n";
const std::string kTail = "</ROOT>\r\n";
const std::string kFmt = "<DATAFMT chn_id=\"1\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n";

// Passing other children replaces the default channel entry, which is how the tests build sites
// with several channels or with none in use.
std::string orva(const std::string& attrs, const std::string& children = kFmt) {
    return "<ORVA " + attrs + ">\r\n" + children + "</ORVA>\r\n";
}

// All opening tags come before all closing ones, so the result is one chain of the given depth: 2
// gives <X><X></X></X>. It is well formed, so only a depth limit can refuse it.
std::string nestedElements(int depth) {
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "<X>";
        close += "</X>";
    }
    return open + close + "\r\n";
}

// Each test has its own monitor folder and its own key under its own XDG_CONFIG_HOME.
class SiteListFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(temp_.path() / "cfg");
        protector_.emplace();  // the current user's protector, now under the private config home
        // Stops the test before it writes anything if the key would lie outside the private config
        // home, where it could touch the real key of whoever runs the tests.
        ASSERT_EQ(protector_->keyFile(), configHome_.path() / "PLENVAR" / "protect.key");
    }

    // The same path each time, so all objects made by store() work on one list, one backup and one
    // kept copy.
    fs::path file() const { return monitor::siteListPath(temp_.path()); }
    // Each call gives an object that has not loaded or written anything yet. Tests that depend on
    // what was loaded earlier must hold on to one object instead of calling this again.
    SiteListFile store() { return SiteListFile(file(), *protector_, console_); }

    TempFolder temp_;
    testsupport::ScopedConfigHome configHome_;
    // Optional so that it can be built late in SetUp and rebuilt by emplace() in the middle of a
    // test. As it is declared after configHome_, it is destroyed before the config home goes away.
    std::optional<protect::SecretProtector> protector_;
    std::ostringstream console_;
};

TEST_F(SiteListFileTest, LoadAppliesTheSiteAndFormatRules) {
    // All fragments go into one file, so the cases also show that a skipped site does not disturb
    // its neighbours or fail the load.
    struct Case {
        std::string fragment;
        std::optional<SiteLinkRecord> expected;  // nullopt: the site is skipped
    };
    std::vector<Case> cases;
    // Valid attributes without a name or password. Each case adds what it tests, so a site is
    // refused for that reason and not for a missing port or count.
    const std::string good =
        "protocol=\"1\" ip_addr=\"10.0.0.1\" cmd_port=\"5001\" user=\"u\" ch_sum=\"3\" sens_sum=\"1\"";

    // Formats: data_cnt 30 at 100 sps gives 4 blocks per second; data_cnt above samp is dropped;
    // the last of two entries with the same chn_id wins; entries out of range are dropped.
    SiteLinkRecord formats = clientSite("F", "10.0.0.1", 5001, "u", "plain-pw");
    // The file says bfreq_chn 7, but the loaded record is expected to hold 0.
    formats.bfreq_chn = 0;
    // An entry sits at index chn_id - 1, so channel 1 is at 0 and channel 12 at 11. Channel 1
    // appears twice in the fragment, and the later 200/50 entry is the one expected here.
    formats.formats[0] = formatEntry(1, 200, 2, 50);
    formats.formats[1] = formatEntry(2, 100, 2, 30);
    formats.formats[11] = formatEntry(12, 500, 1, 500);
    cases.push_back({orva("id=\"9\" name=\"F\" " + good + " password=\"plain-pw\" bfreq_chn=\"7\"",
                          "<DATAFMT chn_id=\"2\" samp=\"100\" phase=\"2\" data_cnt=\"30\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"3\" samp=\"100\" phase=\"2\" data_cnt=\"120\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"1\" samp=\"100\" phase=\"1\" data_cnt=\"20\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"1\" samp=\"200\" phase=\"2\" data_cnt=\"50\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"12\" samp=\"500\" phase=\"1\" data_cnt=\"500\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"13\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"0\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"4\" samp=\"501\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"5\" samp=\"100\" phase=\"3\" data_cnt=\"20\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"6\" samp=\"100\" phase=\"2\" data_cnt=\"0\"></DATAFMT>\r\n"
                          "<DATAFMT chn_id=\"7\" samp=\"100\" phase=\"2\"></DATAFMT>\r\n"
                          "<OTHER chn_id=\"8\" samp=\"100\" phase=\"2\" data_cnt=\"20\"/>\r\n"),
                     formats});
    // Protocol 3 is skipped; protocol 2 keeps its address as the expected instrument address
    // and drops user and password.
    cases.push_back(
        {orva("name=\"P3\" protocol=\"3\" ip_addr=\"a\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\""),
         std::nullopt});
    // The counterpart of the client case: user "x" and password "y" are in the file, while the
    // expected record has neither.
    cases.push_back({orva("name=\"S\" protocol=\"2\" ip_addr=\"192.168.1.7\" cmd_port=\"6000\" user=\"x\" "
                          "password=\"y\" ch_sum=\"3\" sens_sum=\"1\""),
                     serverSite("S", "192.168.1.7", 6000)});
    // No child element: skipped.
    cases.push_back({"<ORVA name=\"NoFmt\" " + good + "></ORVA>\r\n", std::nullopt});
    // The self-closing form must be treated like the element with an empty body above.
    cases.push_back({"<ORVA name=\"Empty\" " + good + "/>\r\n", std::nullopt});
    // Children, but no channel left in use once the bad entries are dropped: skipped, since the
    // writer refuses such a site and every later save of the list would fail.
    cases.push_back({orva("name=\"NoChan\" " + good,
                          "<DATAFMT chn_id=\"0\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n"),
                     std::nullopt});
    cases.push_back({"<ORVA name=\"Other\" " + good + "><OTHER/></ORVA>\r\n", std::nullopt});
    // cmd_port must be 1..65535.
    for (const char* port : {"0", "65536", "-1", "x", "5001x"}) {
        // "0" and "65536" lie just outside the range. "5001x" shows that the whole text must be a
        // number, not merely begin with one.
        cases.push_back(
            {orva("name=\"Port\" protocol=\"1\" cmd_port=\""s + port + "\" ch_sum=\"3\" sens_sum=\"1\""),
             std::nullopt});
    }
    cases.push_back({orva("name=\"NoPort\" protocol=\"1\" ch_sum=\"3\" sens_sum=\"1\""), std::nullopt});
    // The fragment has no address, user or password attribute. Each missing one is read as an
    // empty string and does not cause the site to be skipped.
    SiteLinkRecord port65535 = clientSite("Port", "", 65535, "", "");
    cases.push_back(
        {orva("name=\"Port\" protocol=\"1\" cmd_port=\"65535\" ch_sum=\"3\" sens_sum=\"1\""), port65535});
    // Counts: sens_sum >= 1 and ch_sum >= sens_sum.
    cases.push_back(
        {orva("name=\"N0\" protocol=\"1\" cmd_port=\"1\" ch_sum=\"3\" sens_sum=\"0\""), std::nullopt});
    // ch_sum 1 is valid alone but lies below sens_sum 2, so the relation between the counts is
    // what fails.
    cases.push_back(
        {orva("name=\"N1\" protocol=\"1\" cmd_port=\"1\" ch_sum=\"1\" sens_sum=\"2\""), std::nullopt});
    // The name: present, at most 11 GBK bytes (5 Chinese characters and one letter fit, 12 do not).
    cases.push_back({orva("protocol=\"1\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\""), std::nullopt});
    cases.push_back(
        {orva("name=\"\" protocol=\"1\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\""), std::nullopt});
    cases.push_back({orva("name=\"ABCDEFGHIJKL\" " + good), std::nullopt});
    // Five characters of two GBK bytes and one letter make 11 bytes, the longest name allowed. The
    // loaded name is UTF-8, so the limit cannot be checked on the length of the record's string:
    // there the same name takes 16 bytes.
    cases.push_back({orva("name=\"\xD6\xD0\xCE\xC4\xC3\xFB\xD7\xD6\xCE\xE5X\" " + good),
                     clientSite("中文名字五X", "10.0.0.1", 5001, "u", "")});
    cases.push_back({orva("name=\"\xD6\xD0\xCE\xC4\xC3\xFB\xD7\xD6\xCE\xE5XY\" " + good), std::nullopt});
    // The name becomes the site's data folder: names that leave it, or are no single folder name,
    // are skipped (the same rule the connection manager and the data folders apply).
    for (const char* name : {"..", ".", "../x", "a..b", "a/b", "a\\b", "a&#x9;b", "a&#x7F;"}) {
        // The tab and the DEL are written as character references. An XML parser turns a raw tab
        // in an attribute into a space, so the name rule would never see it.
        cases.push_back({orva("name=\""s + name + "\" " + good), std::nullopt});
    }
    // Address, user and a plain password are cut to 127 bytes.
    SiteLinkRecord longTexts =
        clientSite("Long", std::string(127, 'a'), 5001, std::string(127, 'u'), std::string(127, 'p'));
    // 200, 128 and 300 bytes all come back as 127. The user is one byte over the limit, which
    // checks the exact boundary.
    cases.push_back({orva("name=\"Long\" protocol=\"1\" ip_addr=\"" + std::string(200, 'a') +
                          "\" cmd_port=\"5001\" user=\"" + std::string(128, 'u') + "\" password=\"" +
                          std::string(300, 'p') + "\" ch_sum=\"3\" sens_sum=\"1\""),
                     longTexts});

    // This local hides the fixture's file(), which is why the path is reached through this->file()
    // below.
    std::string file = kHead;
    std::vector<SiteLinkRecord> expected;
    for (const auto& c : cases) {
        file += c.fragment;
        // Only kept sites are added, in file order, so the comparison below can pair records by
        // index.
        if (c.expected) expected.push_back(*c.expected);
    }
    // A complete and otherwise valid site under another element name. It adds nothing to the
    // expected records, so loading it would make the size check fail.
    file += "<NOTORVA name=\"X\" " + good + ">\r\n" + kFmt + "</NOTORVA>\r\n" + kTail;
    writeFileBytes(this->file(), file);

    SiteList list;
    auto s = store();
    // The result is 1 although many sites were skipped: a bad site costs only itself, whereas bad
    // XML fails the whole load.
    ASSERT_EQ(s.LoadSiteList(list), 1) << console_.str();
    const auto got = recordsOf(list);
    // Must be an ASSERT, since the loop indexes expected by positions in got.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i] == expected[i]) << "site " << i << " (" << expected[i].name << ")";
    }
    // 100 samples in blocks of 30 are 3.33 blocks, rounded up to 4.
    EXPECT_EQ(got[0].formats[1].blocks_per_second, 4);
    EXPECT_NE(console_.str().find("name is longer than 11 bytes"), std::string::npos) << console_.str();
    EXPECT_NE(console_.str().find("('a/b') skipped: its name cannot be a data folder name"),
              std::string::npos)
        << console_.str();
    EXPECT_NE(console_.str().find("('NoChan') skipped: it has no channel in use"), std::string::npos)
        << console_.str();
    // The load prints a message for skipped sites, and none of the output may contain a password,
    // not even one that was stored in plain text.
    EXPECT_EQ(console_.str().find("plain-pw"), std::string::npos);
    // Every site kept can be written again.
    EXPECT_EQ(s.WriteSiteList(list), 1);
}

TEST_F(SiteListFileTest, AFailedLoadKeepsThePreviousListAndTheFile) {
    // Two sites, so that a load that failed at the second could wrongly leave the first behind as
    // a partial result.
    const std::string good =
        kHead + orva("id=\"0\" name=\"A\" protocol=\"1\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\"") +
        orva("id=\"1\" name=\"B\" protocol=\"1\" cmd_port=\"5002\" ch_sum=\"3\" sens_sum=\"1\"") + kTail;
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // nullopt: no file
        SiteListErrorCode code;
    };
    // The first cut falls 12 characters after the start of name="B", so the text ends in " pro",
    // inside a start tag. The oversized case only adds spaces after the root element, which XML
    // allows, so its size is the sole reason to refuse it. The document with another root parses
    // well and gets a code of its own.
    const Case cases[] = {
        {"missing", std::nullopt, SiteListErrorCode::NotFound},
        {"truncated inside the second site", good.substr(0, good.find("name=\"B\"") + 12),
         SiteListErrorCode::Unreadable},
        {"truncated before the end tag", good.substr(0, good.size() - kTail.size()),
         SiteListErrorCode::Unreadable},
        {"malformed",
         kHead + orva("name=\"A&B\" protocol=\"1\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\"") + kTail,
         SiteListErrorCode::Unreadable},
        {"empty", "", SiteListErrorCode::Unreadable},
        {"another document", "<?xml version=\"1.0\"?><OTHER><ORVA/></OTHER>",
         SiteListErrorCode::NotASiteList},
        {"larger than the cap", good + std::string(monitor::kMaxXmlFileBytes, ' '),
         SiteListErrorCode::Unreadable},
        {"nested too deep",
         kHead +
             orva("name=\"A\" protocol=\"1\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\"",
                  kFmt + nestedElements(100)) +
             kTail,
         SiteListErrorCode::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good file and a new object that has loaded it, so the list has
        // contents to lose when the second load fails.
        writeFileBytes(file(), good);
        auto s = store();
        SiteList list;
        ASSERT_EQ(s.LoadSiteList(list), 1);
        ASSERT_EQ(list.size(), 2u);
        // The address is compared later as well as the contents, so a list that was cleared and
        // refilled with equal sites would not pass.
        const CQKSitelinkObj* first = list[0].get();

        fs::remove(file());
        if (c.bytes) writeFileBytes(file(), *c.bytes);
        // Drops the output of the good load, so that the message found below must come from the
        // failing one.
        console_.str("");
        EXPECT_EQ(s.LoadSiteList(list), 0);
        EXPECT_EQ(s.lastError().code, c.code);
        ASSERT_EQ(list.size(), 2u);  // the previous list, untouched
        EXPECT_EQ(list[0].get(), first);
        EXPECT_EQ(list[1]->record.name, "B");
        // A file larger than any list is moved aside whole; any other stays where it was.
        const bool movedAside = c.bytes && c.bytes->size() > monitor::kMaxXmlFileBytes;
        if (c.bytes && !movedAside) {
            EXPECT_EQ(readFileBytes(file()), *c.bytes);
        } else {
            EXPECT_FALSE(fs::exists(file()));
        }
        // A missing file prints the fatal error line just like broken XML does. Only the
        // well-formed document with the wrong root is exempt from this check.
        if (c.code != SiteListErrorCode::NotASiteList) {
            EXPECT_NE(console_.str().find("Fatal Error at (file "), std::string::npos) << console_.str();
        }
        // A file that is there but not loaded is kept aside at once.
        if (c.bytes) {
            EXPECT_EQ(s.lastError().kept, s.keptPath());
            EXPECT_EQ(readFileBytes(s.keptPath()), *c.bytes);
        } else {
            EXPECT_TRUE(s.lastError().kept.empty());
        }
        // Otherwise a copy from this case could satisfy the check of the next one. Removing a file
        // that is not there is no error, which the missing case relies on.
        fs::remove(s.keptPath());
    }
}

TEST_F(SiteListFileTest, AWriteAfterAFailedLoadKeepsTheDamagedFileAside) {
    // Site A is complete and only B is cut, yet the list must stay empty after the load: sites
    // parsed before the error are not handed over.
    const std::string damaged =
        kHead + orva("name=\"A\" protocol=\"1\" cmd_port=\"5001\" ch_sum=\"3\" sens_sum=\"1\"") +
        "<ORVA name=\"B\"";
    writeFileBytes(file(), damaged);
    auto s = store();
    SiteList list;
    ASSERT_EQ(s.LoadSiteList(list), 0);
    EXPECT_TRUE(list.empty());

    list = siteListOf({clientSite("New", "10.0.0.2", 5001, "", "")});  // the user adds a site
    // The file being replaced was never loaded successfully, so it goes to the kept copy. No
    // backup may appear, since that would present a damaged file as a good list.
    ASSERT_EQ(s.WriteSiteList(list), 1) << s.lastError().detail;
    EXPECT_EQ(readFileBytes(s.keptPath()), damaged);
    EXPECT_FALSE(fs::exists(s.backupPath()));

    // Later writes of the list that is now on disk keep the previous version as the backup and
    // leave the damaged file alone.
    const std::string first = readFileBytes(file());
    // From here on the object knows the list on disk, as it wrote it. With no backup in the folder
    // yet, the next write creates one from that list.
    list.push_back(std::make_unique<CQKSitelinkObj>(clientSite("Two", "10.0.0.3", 5001, "", "")));
    ASSERT_EQ(s.WriteSiteList(list), 1);
    EXPECT_EQ(readFileBytes(s.backupPath()), first);
    EXPECT_EQ(readFileBytes(s.keptPath()), damaged);

    // A new object that never loaded the file does not make it the backup either.
    auto other = store();
    const std::string second = readFileBytes(file());
    // The file on disk is good, but this object has neither loaded nor written it, so it is
    // treated like an unknown file and kept aside. All objects share one kept path, so it takes
    // the place of the damaged copy there.
    ASSERT_EQ(other.WriteSiteList(siteListOf({clientSite("Only", "10.0.0.4", 5001, "", "")})), 1);
    EXPECT_EQ(readFileBytes(s.keptPath()), second);
    EXPECT_EQ(readFileBytes(s.backupPath()), first);
}

TEST_F(SiteListFileTest, AGoodBackupOutlivesShorterListsAfterADamagedFile) {
    auto s = store();
    // Despite its name the list has three sites, which is the size expected of the backup and of
    // the restored list.
    const SiteList five =
        siteListOf({clientSite("A", "10.0.0.1", 5001, "", ""), clientSite("B", "10.0.0.2", 5001, "", ""),
                    clientSite("C", "10.0.0.3", 5001, "", "")});
    // The first write finds no file and so makes no backup. The second turns the list of the first
    // into the backup.
    ASSERT_EQ(s.WriteSiteList(five), 1);
    ASSERT_EQ(s.WriteSiteList(five), 1);  // the first list is now also the backup
    const std::string goodBackup = readFileBytes(s.backupPath());
    const std::string full = readFileBytes(file());
    writeFileBytes(file(), full.substr(0, full.size() / 2));  // cut short

    auto next = store();  // the next start
    SiteList list;
    ASSERT_EQ(next.LoadSiteList(list), 0);
    SiteList backup;
    // LoadBackup fills only the list it is given. It does not make the backup the current list, so
    // the user can still decline it.
    ASSERT_EQ(next.LoadBackup(backup), 1);
    EXPECT_EQ(backup.size(), 3u);
    EXPECT_TRUE(list.empty());

    // Declined: the user builds a new list; however often it is saved, the backup stays.
    list = siteListOf({clientSite("New", "10.0.0.9", 5001, "", "")});
    // The first pass replaces the damaged file, the later ones a good list of one site. Normally
    // those later writes would rotate that short list into the backup. After a failed load with a
    // backup present they must not, or the three sites would be lost at the second save.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(next.WriteSiteList(list), 1) << next.lastError().detail;
        EXPECT_EQ(readFileBytes(next.backupPath()), goodBackup) << "write " << i;
    }
    EXPECT_EQ(readFileBytes(next.keptPath()), full.substr(0, full.size() / 2));

    // Restored later by another start: the backup's sites are the list, and the backup stays.
    auto later = store();
    // A new object again fails to load, which is the state from which a restore is made.
    writeFileBytes(file(), "<ROOT");
    SiteList restored;
    ASSERT_EQ(later.LoadSiteList(restored), 0);
    // Restoring does two things: it fills the list in memory and writes it as the list on disk,
    // which the fresh object below confirms by reading it again.
    ASSERT_EQ(later.RestoreBackup(restored), 1) << later.lastError().detail;
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored[2]->record.name, "C");
    EXPECT_EQ(readFileBytes(later.backupPath()), goodBackup);
    SiteList reread;
    ASSERT_EQ(store().LoadSiteList(reread), 1);
    EXPECT_EQ(reread.size(), 3u);
}

// A FIFO planted as the list or as its backup: every read refuses it at once and names it, none
// waits for a writer; a FIFO as the list is neither kept nor replaced.
TEST_F(SiteListFileTest, AFifoInPlaceOfTheListOrItsBackupIsRefusedAtOnceAndNamed) {
    // One write leaves a list but no backup, so the backup's name is still free. Creating a FIFO
    // fails if the name exists.
    auto s = store();
    const SiteList two =
        siteListOf({clientSite("A", "10.0.0.1", 5001, "", ""), clientSite("B", "10.0.0.2", 5001, "", "")});
    ASSERT_EQ(s.WriteSiteList(two), 1);
    const std::string good = readFileBytes(file());

    testsupport::makeFifo(s.backupPath());
    {
        // Opening a FIFO for reading normally blocks until a writer opens it. The guard frees a
        // reader that got stuck, so a mistake shows up as a failed check instead of a test that
        // hangs.
        testsupport::FifoGuard guard(s.backupPath());
        SiteList list;
        // A FIFO under the backup's name must not affect loading the list itself.
        ASSERT_EQ(s.LoadSiteList(list), 1);
        SiteList backup;
        EXPECT_EQ(s.LoadBackup(backup), 0);
        EXPECT_EQ(s.RestoreBackup(backup), 0);
        EXPECT_NE(s.lastError().detail.find(s.backupPath().string() + " is a FIFO"), std::string::npos)
            << s.lastError().detail;
        // The backup's name is the program's own: the next write puts the old list there.
        ASSERT_EQ(s.WriteSiteList(list), 1) << s.lastError().detail;
        // The guard is stopped before it is asked whether it had to step in, so the answer covers
        // every call above.
        guard.done();
        EXPECT_FALSE(guard.hadToRelease()) << "a read waited for a writer";
    }
    // The write has replaced the FIFO with a regular file. Reading it earlier could have blocked
    // the test itself.
    EXPECT_EQ(readFileBytes(s.backupPath()), good);

    // The list must go first, because the FIFO needs its name.
    fs::remove(file());
    testsupport::makeFifo(file());
    testsupport::FifoGuard guard(file());
    auto next = store();
    SiteList list;
    EXPECT_EQ(next.LoadSiteList(list), 0);
    // The FIFO is reported as unreadable, not as missing, so the caller does not mistake it for a
    // first start without a list.
    EXPECT_EQ(next.lastError().code, SiteListErrorCode::Unreadable);
    EXPECT_EQ(next.lastError().detail, file().string() + " is a FIFO, not a regular file; it is not read");
    EXPECT_EQ(next.lastError().reason, monitor::kNotAFileText);
    EXPECT_NE(console_.str().find("Fatal Error at (file " + file().string()), std::string::npos)
        << console_.str();
    EXPECT_TRUE(next.lastError().kept.empty());
    // A damaged regular file is kept aside and replaced, but the FIFO makes the write fail. The
    // checks below confirm that it is still there and that no kept copy was made.
    EXPECT_EQ(next.WriteSiteList(two), 0);
    guard.done();
    EXPECT_FALSE(guard.hadToRelease()) << "a read waited for a writer";
    EXPECT_TRUE(fs::is_fifo(file()));
    EXPECT_FALSE(fs::exists(next.keptPath()));
}

// A list far larger than any list (a sparse file of 1 GiB that takes no room) is moved aside
// whole when it fails to load, and the restore from the backup copies nothing of it: on a disk
// without room for a second copy both go through, and the backup stays as it was.
TEST_F(SiteListFileTest, AListLargerThanAnyListIsMovedAsideWithoutASecondCopy) {
    auto s = store();
    const SiteList two =
        siteListOf({clientSite("A", "10.0.0.1", 5001, "", ""), clientSite("B", "10.0.0.2", 5001, "", "")});
    ASSERT_EQ(s.WriteSiteList(two), 1);
    // The second write is needed to have a backup at all, as the first found no file to save.
    ASSERT_EQ(s.WriteSiteList(two), 1);  // the list is now also the backup
    const std::string backup = readFileBytes(s.backupPath());
    testsupport::makeSparseFile(file(), std::uint64_t{1} << 30);
    // Taken once the big file exists. A rename keeps the inode while a copy gets a new one, which
    // tells the two apart even though the contents are equal.
    const std::uint64_t inode = testsupport::inodeOf(file());

    auto next = store();
    SiteList list;
    {
        // Files may grow to 4 MiB at most. Copying 1 GiB would therefore fail, while a list of two
        // sites fits easily.
        testsupport::ScopedFileSizeLimit noRoom(4 << 20);
        // Without a working limit a copy would go through and the test would prove much less.
        ASSERT_TRUE(noRoom.active());
        EXPECT_EQ(next.LoadSiteList(list), 0);
        EXPECT_EQ(next.lastError().kept, next.keptPath());
        EXPECT_EQ(next.lastError().reason, monitor::kTooLargeText);
        ASSERT_EQ(next.RestoreBackup(list), 1) << next.lastError().detail;
    }
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(testsupport::inodeOf(next.keptPath()), inode);  // moved, not copied
    EXPECT_EQ(fs::file_size(next.keptPath()), std::uint64_t{1} << 30);
    EXPECT_EQ(readFileBytes(next.backupPath()), backup);
    // Counts the space used on disk, not the file sizes. The moved file still reports 1 GiB but
    // has to stay sparse, so the folder remains below 1 MiB.
    EXPECT_LT(testsupport::folderDiskBytes(file().parent_path()), std::uint64_t{1} << 20);
    SiteList reread;
    ASSERT_EQ(store().LoadSiteList(reread), 1);
    EXPECT_EQ(reread.size(), 2u);
}

TEST_F(SiteListFileTest, DeletingSitesLetsTheShorterListBecomeTheBackup) {
    auto s = store();
    SiteList list =
        siteListOf({clientSite("A", "10.0.0.1", 5001, "", ""), clientSite("B", "10.0.0.2", 5001, "", ""),
                    clientSite("C", "10.0.0.3", 5001, "", "")});
    // The list on disk and the backup develop like this: ABC and none, ABC and ABC, then BC and
    // ABC after A is deleted, and C and BC after B is deleted. The object wrote every version
    // itself, so each one may become the backup.
    ASSERT_EQ(s.WriteSiteList(list), 1);
    ASSERT_EQ(s.WriteSiteList(list), 1);
    list.erase(list.begin());  // the user deletes A
    ASSERT_EQ(s.WriteSiteList(list), 1);
    list.erase(list.begin());  // and then B
    ASSERT_EQ(s.WriteSiteList(list), 1);
    SiteList backup;
    ASSERT_EQ(s.LoadBackup(backup), 1);
    ASSERT_EQ(backup.size(), 2u);  // the list before B went, not the one before A went
    EXPECT_EQ(backup[0]->record.name, "B");
}

TEST_F(SiteListFileTest, WritesTheOriginalLayoutByteForByte) {
    SiteLinkRecord a = clientSite("A&B<'>", "192.168.1.10", 5001, "", "");
    // Channel 7 below is used although ch_sum is 6: the count does not limit which channels may be
    // in use.
    a.ch_sum = 6;
    // Leaves channels 2, 4, 5 and 6 unused. The expected text has no elements for them, so gaps
    // are skipped and chn_id alone tells where an entry belongs.
    a.formats[2] = formatEntry(3, 500, 1, 100);
    a.formats[6] = formatEntry(7, 1, 1, 1);
    // No id is set on either record. The expected ids 0 and 1 are the positions in the list.
    const SiteLinkRecord b = serverSite("Srv", "10.1.2.3", 6000);
    auto s = store();
    ASSERT_EQ(s.WriteSiteList(siteListOf({a, b})), 1) << s.lastError().detail;
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<ROOT>\r\n"
        "<ORVA id=\"0\" name=\"A&amp;B&lt;&apos;&gt;\" protocol=\"1\" ip_addr=\"192.168.1.10\" "
        "cmd_port=\"5001\" "
        "user=\"\" password=\"\" ch_sum=\"6\" sens_sum=\"1\" bfreq_chn=\"0\">\r\n"
        "<DATAFMT chn_id=\"1\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n"
        "<DATAFMT chn_id=\"3\" samp=\"500\" phase=\"1\" data_cnt=\"100\"></DATAFMT>\r\n"
        "<DATAFMT chn_id=\"7\" samp=\"1\" phase=\"1\" data_cnt=\"1\"></DATAFMT>\r\n"
        "</ORVA>\r\n"
        "<ORVA id=\"1\" name=\"Srv\" protocol=\"2\" ip_addr=\"10.1.2.3\" cmd_port=\"6000\" "
        "user=\"\" password=\"\" ch_sum=\"3\" sens_sum=\"1\" bfreq_chn=\"0\">\r\n"
        "<DATAFMT chn_id=\"1\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n"
        "</ORVA>\r\n"
        "</ROOT>\r\n";
    EXPECT_EQ(readFileBytes(file()), expected);
    // Only the list is left in the folder: no temporary file, no backup of a file that did not exist.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);

    // An empty list is valid and replaces the old contents. It must not be mistaken for a failed
    // load or for nothing to save.
    ASSERT_EQ(s.WriteSiteList({}), 1);
    EXPECT_EQ(readFileBytes(file()), kHead + kTail);
}

TEST_F(SiteListFileTest, GbkNameAndMarkupInUserAndPasswordRoundTrip) {
    // The user holds a tab, a carriage return and a line feed. A parser would turn them into
    // spaces if they stood raw in an attribute, so they must be written as character references to
    // come back unchanged.
    SiteLinkRecord a = clientSite("北京台", "host.example", 5001, "u\"&<>'\t\r\n", "p\"&<>'\x7F 密码");
    a.formats[1] = formatEntry(2, 200, 1, 40);
    SiteLinkRecord b = serverSite("台站二", "", 6001);
    auto writer = store();
    ASSERT_EQ(writer.WriteSiteList(siteListOf({a, b})), 1) << writer.lastError().detail;

    const std::string bytes = readFileBytes(file());
    EXPECT_NE(bytes.find("name=\"\xB1\xB1\xBE\xA9\xCC\xA8\""), std::string::npos);  // GBK bytes as they are
    EXPECT_NE(bytes.find("user=\"u&quot;&amp;&lt;&gt;&apos;&#x9;&#xD;&#xA;\""), std::string::npos);
    // The prefix marks a protected value. The loader depends on it to tell such a value from a
    // plain password in an older list.
    const auto at = bytes.find("password=\"sbx1:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find("p\""), std::string::npos);
    EXPECT_EQ(bytes.find("\xC3\xDC\xC2\xEB"), std::string::npos);  // the password's GBK bytes

    // A separate object, so the values must come from the file and not from anything the writer
    // still remembers.
    auto reader = store();
    SiteList list;
    ASSERT_EQ(reader.LoadSiteList(list), 1) << console_.str();
    const auto got = recordsOf(list);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == a);
    EXPECT_EQ(got[0].password, a.password);
    EXPECT_EQ(got[0].user, a.user);
    EXPECT_TRUE(got[1] == b);

    // Written again, the file differs only in the password's fresh protection.
    ASSERT_EQ(reader.WriteSiteList(list), 1);
    const std::string again = readFileBytes(file());
    // Cuts from the attribute name up to its closing quote; the 10 is the length of password=" and
    // skips the opening quote. Only the first password is removed, which is enough because the
    // second site's is empty and is written the same each time.
    auto dropPassword = [](std::string s) {
        const auto p = s.find("password=\"");
        return s.erase(p, s.find('"', p + 10) - p);
    };
    EXPECT_EQ(dropPassword(again), dropPassword(bytes));
    // The reader loaded the file before writing, so the first version becomes the backup byte for
    // byte.
    EXPECT_EQ(readFileBytes(reader.backupPath()), bytes);
}

TEST_F(SiteListFileTest, ReadsAFileDeclaredUtf8) {
    // Here the declared encoding is taken at its word, unlike iso-8859-1, under which the bytes
    // are read as GBK. The password has no prefix, so it is taken as plain and its &amp; becomes a
    // single &.
    writeFileBytes(file(),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>\n" +
                       orva("name=\"北京台\" protocol=\"1\" ip_addr=\"h\" cmd_port=\"5001\" user=\"用户\" "
                            "password=\"口令&amp;\" ch_sum=\"3\" sens_sum=\"1\"") +
                       "</ROOT>\n");
    auto s = store();
    SiteList list;
    ASSERT_EQ(s.LoadSiteList(list), 1) << console_.str();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]->record == clientSite("北京台", "h", 5001, "用户", "口令&"));
}

TEST_F(SiteListFileTest, APlainPasswordFromAnOlderFileIsProtectedAtTheNextWrite) {
    const std::string old =
        kHead +
        orva(
            "id=\"0\" name=\"Old\" protocol=\"1\" ip_addr=\"10.0.0.1\" cmd_port=\"5001\" user=\"admin\" "
            "password=\"oldSecret\" ch_sum=\"3\" sens_sum=\"1\" bfreq_chn=\"0\"") +
        kTail;
    writeFileBytes(file(), old);
    auto s = store();
    SiteList list;
    ASSERT_EQ(s.LoadSiteList(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->record.password, "oldSecret");
    EXPECT_EQ(readFileBytes(file()), old);  // loading alone changes nothing

    ASSERT_EQ(s.WriteSiteList(list), 1);
    const std::string written = readFileBytes(file());
    EXPECT_EQ(written.find("oldSecret"), std::string::npos);
    EXPECT_NE(written.find("password=\"sbx1:"), std::string::npos);
    // The backup is an exact copy of the old file, so the plain password remains in it after the
    // list itself has been protected.
    EXPECT_EQ(readFileBytes(s.backupPath()), old);

    SiteList again;
    // Reading through a new object shows that the protected value can be opened again with the
    // same key.
    ASSERT_EQ(store().LoadSiteList(again), 1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->record.password, "oldSecret");
}

TEST_F(SiteListFileTest, PasswordsThatCannotBeProtectedOrOpened) {
    const SiteLinkRecord a = clientSite("A", "10.0.0.1", 5001, "u", "TopSecret1");
    auto s = store();
    // Protecting the first password also creates the key file, which the following steps open up
    // and then delete.
    ASSERT_EQ(s.WriteSiteList(siteListOf({a})), 1);
    const std::string written = readFileBytes(file());
    const fs::path key = *protector_->keyFile();

    // A key file open to others: nothing is read (the load fails whole) and nothing is written.
    fs::permissions(key, fs::perms(0644));
    // emplace() destroys the old protector and builds a new one, so the changed key file is met
    // the way a new start of the program would meet it.
    protector_.emplace();
    auto loose = store();
    SiteList list = siteListOf({a});
    // A key that exists but may not be used fails the whole load, and the list passed in keeps its
    // one site. Loading the site without its password would let a later save lose it.
    EXPECT_EQ(loose.LoadSiteList(list), 0);
    EXPECT_EQ(loose.lastError().code, SiteListErrorCode::KeyUnavailable);
    EXPECT_EQ(list.size(), 1u);
    // The refusal covers the whole list, and the file stays byte for byte as it was. TopSecret is
    // the start of both passwords, so the check below covers either one appearing in the error
    // text.
    EXPECT_EQ(loose.WriteSiteList(siteListOf({a, clientSite("B", "h", 5001, "u", "TopSecret2")})), 0);
    EXPECT_EQ(loose.lastError().code, SiteListErrorCode::CannotProtect);
    EXPECT_EQ(readFileBytes(file()), written);
    EXPECT_EQ(loose.lastError().detail.find("TopSecret"), std::string::npos);

    // A lost key: the password cannot come back; the site loads without it.
    fs::remove(key);
    // Built after the key was removed, so it starts with no key file.
    protector_.emplace();
    console_.str("");
    auto lost = store();
    // Unlike the unusable key, a lost one does not fail the load: the site and its user remain,
    // and only the password is empty.
    ASSERT_EQ(lost.LoadSiteList(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->record.password, "");
    EXPECT_EQ(list[0]->record.user, "u");
    EXPECT_NE(console_.str().find("cannot be recovered"), std::string::npos);
    EXPECT_EQ(console_.str().find("TopSecret"), std::string::npos);

    // A changed stored value is not taken for a plain password either.
    protector_.emplace();
    // Writing needs a key again, so a new one is made. This gives a readable stored value to
    // damage in the next step.
    ASSERT_EQ(s.WriteSiteList(siteListOf({a})), 1);  // new key, protected again
    std::string bytes = readFileBytes(file());
    // The searched text is 15 characters long, so an offset of 20 lands on the sixth character
    // after the prefix. The prefix stays whole, and the value is still recognised as protected.
    const auto p = bytes.find("password=\"sbx1:") + 20;
    // Picks a letter that differs from the present one, so the value changes in every run.
    bytes[p] = bytes[p] == 'A' ? 'B' : 'A';
    writeFileBytes(file(), bytes);
    ASSERT_EQ(store().LoadSiteList(list), 1);
    EXPECT_EQ(list[0]->record.password, "");
}

// The password attribute of the ORVA element named `name` in `bytes`.
std::string storedPassword(const std::string& bytes, const std::string& name) {
    const auto element = bytes.find("name=\"" + name + "\"");
    // The returned text cannot equal a stored value, so a missing site shows up in the failure
    // message instead of as an empty password.
    if (element == std::string::npos) return "<no site " + name + ">";
    // Searches onward from the name, which works because the writer puts name before password in
    // each element. The 10 skips password=" to reach the first character of the value.
    const auto start = bytes.find("password=\"", element) + 10;
    return bytes.substr(start, bytes.find('"', start) - start);
}

TEST_F(SiteListFileTest, APasswordAnotherKeyStoredIsKeptByteForByteUntilANewOneIsEntered) {
    ASSERT_EQ(store().WriteSiteList(siteListOf({clientSite("A", "10.0.0.1", 5001, "u", "TopSecret1"),
                                                clientSite("B", "10.0.0.2", 5001, "u", "TopSecret2")})),
              1);
    const std::string first = readFileBytes(file());
    const std::string storedA = storedPassword(first, "A");
    ASSERT_EQ(storedA.rfind("sbx1:", 0), 0u);

    // Another user (or another configuration folder): a key of its own.
    protect::SecretProtector otherKey(temp_.path() / "other" / "protect.key");
    SiteListFile other(file(), otherKey, console_);
    SiteList list;
    // A value from another key does not fail the load. The site arrives with an empty password and
    // a mark that separates it from a site that never had one.
    ASSERT_EQ(other.LoadSiteList(list), 1);
    ASSERT_EQ(list.size(), 2u);
    for (const auto& site : list) {
        EXPECT_EQ(site->record.password, "");
        EXPECT_TRUE(site->record.passwordUnreadable());
    }
    // The stored text travels with the record, which is what lets a later save put it back without
    // being able to read it.
    EXPECT_EQ(list[0]->record.keptPassword, storedA);

    // B gets a new password in the connection manager, C is added; A is left alone.
    monitor::SiteFields fields;
    fields.name = "B";
    fields.address = "10.0.0.2";
    fields.user = "u";
    fields.password = "Fresh";
    fields.port = 5001;
    monitor::FormatGridReading grid;
    grid.formats[0] = formatEntry(1, 100, 2, 20);
    // Entering a password ends the unreadable state, so B's old stored value will be replaced by
    // one under the other key.
    monitor::applySiteUpdate(list[1]->record, fields, grid);
    EXPECT_FALSE(list[1]->record.passwordUnreadable());
    // The address is changed too, to show that editing A does not cost it the password it keeps.
    monitor::SiteFields nameOnly = fields;
    nameOnly.name = "A";
    nameOnly.address = "10.0.0.9";
    nameOnly.password.clear();  // an update that leaves the password field empty keeps it
    monitor::applySiteUpdate(list[0]->record, nameOnly, grid);
    EXPECT_TRUE(list[0]->record.passwordUnreadable());
    list.push_back(std::make_unique<CQKSitelinkObj>(clientSite("C", "10.0.0.3", 5001, "u", "TopSecret3")));
    // The list is not loaded again between the two writes, so the first write must leave the kept
    // value in the record.
    ASSERT_EQ(other.WriteSiteList(list), 1);
    ASSERT_EQ(other.WriteSiteList(list), 1);  // and once more: still the same bytes

    const std::string rewritten = readFileBytes(file());
    EXPECT_EQ(storedPassword(rewritten, "A"), storedA);
    // B's new value must really have been stored. Had the kept text won over the entered password,
    // the old value would still be here.
    EXPECT_NE(storedPassword(rewritten, "B"), storedPassword(first, "B"));
    EXPECT_EQ(rewritten.find("TopSecret"), std::string::npos);
    EXPECT_EQ(rewritten.find("Fresh"), std::string::npos);

    // The first user opens A again; B and C now belong to the other key.
    SiteList back;
    // store() uses the first key, for which the roles are reversed: A opens, with the address
    // changed by the other user, and B is the one that cannot be read.
    ASSERT_EQ(store().LoadSiteList(back), 1);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->record.password, "TopSecret1");
    EXPECT_EQ(back[0]->record.ip_addr, "10.0.0.9");
    EXPECT_TRUE(back[1]->record.passwordUnreadable());
    SiteList again;
    ASSERT_EQ(other.LoadSiteList(again), 1);
    EXPECT_EQ(again[1]->record.password, "Fresh");
    EXPECT_EQ(again[2]->record.password, "TopSecret3");
}

TEST_F(SiteListFileTest, RefusesToWriteASiteThatWouldNotReadBackTheSame) {
    struct Case {
        const char* what;
        SiteLinkRecord record;
    };
    std::vector<Case> cases;
    // A valid record made afresh for each case. Exactly one thing is then changed, so the refusal
    // can only come from that change.
    auto base = [] { return clientSite("Ok", "10.0.0.1", 5001, "u", "NeverShown9"); };
    cases.push_back({"name too long", base()});
    // 12 bytes, one more than the name may have.
    cases.back().record.name = "ABCDEFGHIJKL";
    cases.push_back({"empty name", base()});
    cases.back().record.name = "";
    for (const char* name : {"..", "a/b", "a\\b", "a..b", "a\tb"}) {
        cases.push_back({"name that is no single data folder name", base()});
        cases.back().record.name = name;
    }
    cases.push_back({"name GBK cannot hold", base()});
    // The four bytes are one UTF-8 character beyond the range GBK can encode, so the name could
    // not be stored without loss.
    cases.back().record.name = "A\xF0\x9F\x98\x80";
    cases.push_back({"control character in the user", base()});
    // XML 1.0 does not allow this character even as a reference, so a file containing it could not
    // be loaded again.
    cases.back().record.user = "a\x01";
    cases.push_back({"control character in the password", base()});
    cases.back().record.password = "NeverShown9\x02";
    cases.push_back({"password too long", base()});
    // One byte over the 127 that loading keeps, so it would come back cut short.
    cases.back().record.password = std::string(128, 'x');
    cases.push_back({"port 0", base()});
    cases.back().record.cmd_port = 0;
    cases.push_back({"protocol 3", base()});
    cases.back().record.protocol = static_cast<SiteProtocol>(3);
    cases.push_back({"ch_sum below sens_sum", base()});
    // The record's ch_sum is 3, so 4 breaks the rule that ch_sum is at least sens_sum.
    cases.back().record.sens_sum = 4;
    cases.push_back({"no channel in use", base()});
    // An empty entry marks a channel as unused, and channel 1 was the only one in use.
    cases.back().record.formats[0] = {};
    cases.push_back({"data_cnt above samp", base()});
    cases.back().record.formats[0] = formatEntry(1, 50, 2, 100);
    cases.push_back({"entry not at its chn_id", base()});
    // Index 1 belongs to channel 2. The entry says 3, so reading it back would place it at index
    // 2.
    cases.back().record.formats[1] = formatEntry(3, 100, 2, 20);

    const std::string before = kHead + kTail;
    writeFileBytes(file(), before);
    auto s = store();
    SiteList loaded;
    // Loading first makes this object familiar with the file, so the refusals below come from the
    // records and not from an unknown file on disk.
    ASSERT_EQ(s.LoadSiteList(loaded), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(monitor::checkSiteRecord(c.record).has_value());
        // The bad record stands behind a good one, so its position in the error text is 1, counted
        // from 0. It also means that a writer handling sites one by one would already have begun
        // when it met the bad one.
        EXPECT_EQ(s.WriteSiteList(siteListOf({base(), c.record})), 0);
        EXPECT_EQ(s.lastError().code, SiteListErrorCode::InvalidSite);
        EXPECT_NE(s.lastError().detail.find("site 1"), std::string::npos) << s.lastError().detail;
        EXPECT_EQ(s.lastError().detail.find("NeverShown9"), std::string::npos);
        EXPECT_EQ(readFileBytes(file()), before);
    }
    EXPECT_FALSE(monitor::checkSiteRecord(base()).has_value());
    EXPECT_FALSE(monitor::checkSiteRecord(serverSite("S", "", 6000)).has_value());
    // The good record at position 0 has a password in every case, and protecting it would have
    // created the key file. Its absence shows that all records are checked before any password is
    // protected.
    EXPECT_FALSE(fs::exists(protector_->keyFile().value()));  // nothing was protected
}

TEST_F(SiteListFileTest, AWriteThatCannotCreateItsFileReportsIt) {
    // The parent folder does not exist and is not created for the caller. The site has no
    // password, so the key plays no part and the failure comes from creating the file.
    SiteListFile s(temp_.path() / "no-such-folder" / "qksitelst.xml", *protector_, console_);
    EXPECT_EQ(s.WriteSiteList(siteListOf({clientSite("A", "h", 5001, "", "")})), 0);
    EXPECT_EQ(s.lastError().code, SiteListErrorCode::CannotWrite);
    EXPECT_FALSE(s.lastError().detail.empty());
}

}  // namespace
