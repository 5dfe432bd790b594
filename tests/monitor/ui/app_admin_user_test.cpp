// The administrator user name comes from the profile ("Config"/"ADMIN_USER", "zovu" when the
// profile has none): the monitor started with such a profile makes that user's sites
// administrator sessions, and only them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_profile.h"
#include "monitor/ui/plenvar_app.h"
#include "monitor/ui/session_adapter.h"
#include "support/config_home.h"
#include "support/qt_test_app.h"

namespace {

namespace fs = std::filesystem;

// The monitor started in its own start folder with its own profile folder.
class AdminUserProfile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startFolder_.isValid());
        ASSERT_TRUE(fs::is_directory(configHome_.path()));
        oldFolder_ = fs::current_path();
        fs::current_path(startFolder_.path().toStdString());
    }
    void TearDown() override { fs::current_path(oldFolder_); }

    // Starts the monitor, puts one site per user into its list and chooses each in turn:
    // whether each choice made an administrator session.
    std::vector<bool> sessionsFor(CPlenvarApp& app, const std::vector<std::string>& users) {
        monitor::CPlenvarDoc& doc = *app.document();
        std::vector<bool> admin;
        for (const std::string& user : users) {
            monitor::SiteLinkRecord site;
            site.name = "site of " + user;
            site.ip_addr = "192.168.1.10";
            site.cmd_port = 5001;
            site.user = user;
            doc.sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
            const int index = static_cast<int>(doc.sites().size()) - 1;
            app.mainFrame()->session()->setSiteChooser([index](const monitor::ConnectionManagerRequest&) {
                return monitor::ConnectionChoice{1, index, false};
            });
            EXPECT_EQ(doc.ChooseSite(), 1);
            admin.push_back(doc.administratorSession());
        }
        return admin;
    }

    QTemporaryDir startFolder_;
    testsupport::ScopedConfigHome configHome_;
    fs::path oldFolder_;
};

TEST_F(AdminUserProfile, TheProfileNamesTheAdministrator) {
    {
        MonitorProfile profile;
        ASSERT_TRUE(profile.writeProfileString("Config", "ADMIN_USER", "other"));
    }
    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.document(), nullptr);
    EXPECT_EQ(app.document()->settings().administratorUser, "other");
    EXPECT_EQ(sessionsFor(app, {"other", "zovu", "Other"}), (std::vector<bool>{true, false, false}));
    app.ExitInstance();
}

TEST_F(AdminUserProfile, WithoutTheValueTheDefaultUserIsTheAdministrator) {
    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.document(), nullptr);
    EXPECT_EQ(app.document()->settings().administratorUser, "zovu");
    EXPECT_EQ(sessionsFor(app, {"zovu", "other"}), (std::vector<bool>{true, false}));
    app.ExitInstance();
}

TEST_F(AdminUserProfile, AnEmptyValueMakesNoUserTheAdministrator) {
    {
        MonitorProfile profile;
        ASSERT_TRUE(profile.writeProfileString("Config", "ADMIN_USER", ""));
    }
    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.document(), nullptr);
    EXPECT_EQ(sessionsFor(app, {"zovu", ""}), (std::vector<bool>{false, false}));
    app.ExitInstance();
}

}  // namespace
