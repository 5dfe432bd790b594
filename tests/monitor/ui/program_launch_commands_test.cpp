// The monitor's launch commands on a real frame: the FTP tool beside the monitor's executable is
// started with the login dialog's values as separate arguments and the password only on its
// standard input; the tool folder is chosen and kept in the profile; the tool slots start their
// programs from it; a missing program shows string 268 with its path. The started program is
// the probe (tests/platform/process/launch_probe), which records what it received.
#include "monitor/ui/program_launch_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <fstream>

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/session/program_launch.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/monitor_profile.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/launch_probe_record.h"
#include "support/qt_test_app.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
const fs::path kProbe = LAUNCH_PROBE_PATH;

class LaunchCommands : public ::testing::Test {
  protected:
    LaunchCommands() : profile_(QString::fromStdString((folder_.path() / "profile.ini").string())) {
        monitor::installDialogLayer();
        fs::create_directories(programFolder());
        ProgramLaunchSetup setup;
        setup.programFolder = programFolder();
        setup.profile = &profile_;
        setup.currentSite = [this]() -> const monitor::SiteLinkRecord* { return site_ ? &*site_ : nullptr; };
        setup.toolFolder = [this] { return toolFolder_; };
        setup.setToolFolder = [this](const std::string& folder) { toolFolder_ = folder; };
        bindProgramLaunchCommands(frame_, std::move(setup));
    }

    fs::path programFolder() const { return folder_.path() / "bin"; }
    fs::path probeOut() const { return folder_.path() / "probe.out"; }
    bool enabled(int id) {
        frame_.refreshCommand(id);
        return frame_.commandAction(id)->isEnabled();
    }

    testsupport::TempFolder folder_;
    testsupport::ScopedEnvVar probeOutput_{"LAUNCH_PROBE_OUT", probeOut().c_str()};
    MonitorProfile profile_;
    ui::ScriptedMessageService messages_;
    ui::ScopedMessageService installMessages_{messages_};
    CMainFrame frame_;
    std::optional<monitor::SiteLinkRecord> site_;
    std::string toolFolder_;
};

TEST_F(LaunchCommands, TheFtpToolGetsAddressPortAndUserAsItemsAndThePasswordOnlyOnItsInput) {
    EXPECT_FALSE(enabled(monitor::kCmdStartFtp)) << "no FTP tool beside the monitor yet";
    fs::create_symlink(kProbe, monitor::ftpToolPath(programFolder()));
    ASSERT_TRUE(enabled(monitor::kCmdStartFtp));

    monitor::SiteLinkRecord site;
    site.ip_addr = "192.0.2.7";
    site.user = "site user";
    site.password = "stored secret";
    site_ = site;
    // The dialog opens on the current site's values; the user changes the user name to one with
    // a blank and empties nothing else.
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CFtpLoginDlg::kAddressId), "192.0.2.7");
        EXPECT_EQ(d.text(CFtpLoginDlg::kUserId), "site user");
        EXPECT_EQ(d.text(CFtpLoginDlg::kPasswordId), "stored secret");
        d.type(CFtpLoginDlg::kUserId, "a b");
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(runner);
    ASSERT_TRUE(frame_.executeCommand(monitor::kCmdStartFtp));

    const auto record = testsupport::readLaunchProbe(probeOut());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->argv, (std::vector<std::string>{monitor::ftpToolPath(programFolder()).string(),
                                                      "192.0.2.7", "21", "a b"}));
    EXPECT_EQ(record->standardInput, "stored secret");
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(LaunchCommands, WithoutASiteTheDialogIsEmptyAndAnEmptyUserStaysAnItem) {
    fs::create_symlink(kProbe, monitor::ftpToolPath(programFolder()));
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CFtpLoginDlg::kAddressId), "");
        d.type(CFtpLoginDlg::kAddressId, "10.1.1.1");
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(runner);
    ASSERT_TRUE(frame_.executeCommand(monitor::kCmdStartFtp));
    const auto record = testsupport::readLaunchProbe(probeOut());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->argv.size(), 4U);
    EXPECT_EQ(record->argv.back(), "");
    EXPECT_EQ(record->standardInput, "");
}

TEST_F(LaunchCommands, CancellingTheLoginStartsNothingAndAToolThatCannotRunIsReported) {
    // An executable file that is no program: starting it fails at once with string 268, so a
    // start that should not happen could not go unseen.
    const fs::path tool = monitor::ftpToolPath(programFolder());
    { std::ofstream(tool) << "not a program\n"; }
    fs::permissions(tool, fs::perms::owner_all);
    ASSERT_TRUE(enabled(monitor::kCmdStartFtp));

    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) { d.pressEscape(); });
    {
        ui::ScopedDialogRunner install(cancel);
        ASSERT_TRUE(frame_.executeCommand(monitor::kCmdStartFtp));
    }
    EXPECT_EQ(cancel.runs(), 1);
    EXPECT_TRUE(messages_.shown().empty());

    ui::ScriptedDialogRunner ok([](ui::DialogDriver& d) {
        d.type(CFtpLoginDlg::kAddressId, "10.1.1.1");
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(ok);
    messages_.expect(268);
    ASSERT_TRUE(frame_.executeCommand(monitor::kCmdStartFtp));
    ASSERT_EQ(messages_.shown().size(), 1U);
    EXPECT_EQ(messages_.shown()[0].text, "没有找到进程：\r\n" + tool.string());
}

TEST_F(LaunchCommands, TheToolFolderEnablesTheSlotsAndIsKeptInTheProfile) {
    for (const monitor::ToolSlot& slot : monitor::kToolSlots)
        EXPECT_FALSE(enabled(slot.commandId)) << slot.slot;

    const fs::path tools = folder_.path() / "tools";
    fs::create_directories(tools);
    ui::ScriptedFileChooser chooser;
    chooser.answer(tools.string());
    ui::ScopedFileChooser installChooser(chooser);
    ASSERT_TRUE(frame_.executeCommand(monitor::kCmdSetToolFolder));
    ASSERT_EQ(chooser.requests().size(), 1U);
    EXPECT_EQ(chooser.requests()[0].kind, ui::FileRequest::Kind::Folder);
    EXPECT_EQ(toolFolder_, tools.string());
    EXPECT_EQ(profile_.getProfileString("Config", "CAL_EXE"), tools.string());
    for (const monitor::ToolSlot& slot : monitor::kToolSlots)
        EXPECT_TRUE(enabled(slot.commandId)) << slot.slot;

    // Slot 2 under its default name, slot 18 under the name the profile gives it: each is
    // started with no arguments and no input of its own.
    fs::create_symlink(kProbe, tools / "tool02");
    ASSERT_TRUE(frame_.executeCommand(32843));
    auto record = testsupport::readLaunchProbe(probeOut());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->argv, (std::vector<std::string>{(tools / "tool02").string()}));

    fs::remove(probeOut());
    profile_.writeProfileString("Tools", "Slot18", "my computation");
    fs::create_symlink(kProbe, tools / "my computation");
    ASSERT_TRUE(frame_.executeCommand(32854));
    record = testsupport::readLaunchProbe(probeOut());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->argv, (std::vector<std::string>{(tools / "my computation").string()}));

    // A cancelled chooser changes nothing.
    chooser.answer(std::nullopt);
    ASSERT_TRUE(frame_.executeCommand(monitor::kCmdSetToolFolder));
    EXPECT_EQ(toolFolder_, tools.string());
}

TEST_F(LaunchCommands, AMissingProgramShowsString268WithItsPath) {
    toolFolder_ = (folder_.path() / "empty").string();
    messages_.expect(268);
    ASSERT_TRUE(frame_.executeCommand(32853));
    ASSERT_EQ(messages_.shown().size(), 1U);
    EXPECT_EQ(messages_.shown()[0].text,
              "没有找到进程：\r\n" + (folder_.path() / "empty" / "tool01").string());
}

TEST_F(LaunchCommands, TheSlotsAndTheFolderCommandHaveAMenu) {
    QMenu* menu = frame_.findChild<QMenu*>(QStringLiteral("toolMenu"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 21);  // 19 slots, a separator, the folder command
    EXPECT_EQ(actions.front()->text(), QString::fromUtf8("峰值加速度"));
    EXPECT_EQ(actions.back(), frame_.commandAction(monitor::kCmdSetToolFolder));
    EXPECT_EQ(frame_.menuBar()->actions().back()->text(), QString::fromUtf8("帮助(&H)"));
}

}  // namespace
