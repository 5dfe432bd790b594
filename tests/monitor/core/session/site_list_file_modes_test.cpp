// The site list and the copies kept of it hold passwords (plain ones in a list from an older
// version): each is for its owner only after every write, whatever mode the file it replaces had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "monitor/core/session/site_list_file.h"
#include "support/config_home.h"
#include "support/file_bytes.h"
#include "support/site_records.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

// One site with one channel in use, so the list loads. Its password lacks the "sbx1:" prefix of
// stored protected values and is read as plain text.
const std::string kOldList =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<ROOT>\r\n"
    "<ORVA id=\"0\" name=\"Old\" protocol=\"1\" ip_addr=\"10.0.0.1\" cmd_port=\"5001\" user=\"admin\" "
    "password=\"oldSecret\" ch_sum=\"3\" sens_sum=\"1\" bfreq_chn=\"0\">\r\n"
    "<DATAFMT chn_id=\"1\" samp=\"100\" phase=\"2\" data_cnt=\"20\"></DATAFMT>\r\n</ORVA>\r\n</ROOT>\r\n";

// Includes the set-id and sticky bits, so 0600 means exactly that. A file that cannot be examined
// gives 0, which fails any comparison with 0600.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The chmod is needed because the umask can narrow the mode a new file gets. A failed ASSERT here
// marks the test as failed but returns only from this helper.
void makePublic(const fs::path& path, const std::string& bytes) {
    writeFileBytes(path, bytes);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
}

class SiteListModes : public ::testing::Test {
  protected:
    // The protector is built here, after configHome_ exists, so that its key belongs to the test's
    // private config home.
    void SetUp() override {
        fs::create_directories(temp_.path() / "cfg");
        protector_.emplace();
    }
    monitor::SiteListFile store() { return monitor::SiteListFile(file(), *protector_, console_); }
    fs::path file() const { return monitor::siteListPath(temp_.path()); }

    testsupport::TempFolder temp_;
    testsupport::ScopedConfigHome configHome_;
    std::optional<protect::SecretProtector> protector_;
    std::ostringstream console_;
};

TEST_F(SiteListModes, AnOldPublicListWithAPlainPasswordLeavesEveryFilePrivateAfterASave) {
    makePublic(file(), kOldList);
    auto s = store();
    // The backup name is already taken by a 0644 file, so a save that passed on the mode of the
    // file it replaces would be caught.
    makePublic(s.backupPath(), "an older backup");
    monitor::SiteList list;
    ASSERT_EQ(s.LoadSiteList(list), 1);
    ASSERT_EQ(list.size(), 1u);

    ASSERT_EQ(s.WriteSiteList(list), 1) << s.lastError().detail;
    EXPECT_EQ(readFileBytes(s.backupPath()), kOldList);  // the plain password is in the backup
    EXPECT_EQ(modeOf(s.backupPath()), 0600u);
    EXPECT_EQ(modeOf(file()), 0600u);
}

TEST_F(SiteListModes, ADamagedPublicListIsKeptAsideForItsOwnerOnly) {
    // Half the text ends before the closing ROOT tag, so parsing must fail.
    const std::string damaged = kOldList.substr(0, kOldList.size() / 2);
    makePublic(file(), damaged);
    auto s = store();
    makePublic(s.keptPath(), "an older copy");
    monitor::SiteList list;
    ASSERT_EQ(s.LoadSiteList(list), 0);
    EXPECT_EQ(s.lastError().kept, s.keptPath());
    EXPECT_EQ(readFileBytes(s.keptPath()), damaged);
    EXPECT_EQ(modeOf(s.keptPath()), 0600u);

    // The write that follows keeps the damaged file aside again, privately too.
    ASSERT_EQ(::chmod(s.keptPath().c_str(), 0644), 0);
    // The failed load left the damaged file in place, so this save is the one that has to replace
    // it. The kept copy was opened to others just before, which makes the mode check below depend
    // on this write alone.
    list = testsupport::siteListOf(
        {testsupport::withFormats(testsupport::clientSiteRecord("New", "10.0.0.2", 5001, "u", "pw"),
                                  {testsupport::formatEntry(1, 100, 2, 20)})});
    ASSERT_EQ(s.WriteSiteList(list), 1) << s.lastError().detail;
    EXPECT_EQ(readFileBytes(s.keptPath()), damaged);
    EXPECT_EQ(modeOf(s.keptPath()), 0600u);
    EXPECT_EQ(modeOf(file()), 0600u);
}

}  // namespace
