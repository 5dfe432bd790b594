// The site manager and the login dialog, driven as a user would, against a real FTP server
// (pyftpdlib on loopback). The login runs on its own thread while the dialog's event loop runs.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/transfer_test_support.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/ip_mag_dlg.h"
#include "ftp-tool/ui/login_dlg.h"
#include "ftp-tool/ui/peltoftp_view.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/scripted_message_service.h"
#include "support/file_bytes.h"
#include "support/loopback.h"
#include "support/qt_test_app.h"

namespace {

namespace fs = std::filesystem;
using namespace ftptool;
using testsupport::kFtpPassword;
using testsupport::kFtpUser;

// Drives the two site dialogs against one set of real parts. The connector logs in through the
// session, the session reports to the recording view, and its log lines go through the gui's sink
// to the message pane, while the dialogs keep their sites in a protected file under the temporary
// folder. A test queues the boxes it expects and installs a scripted runner. It then runs the
// dialog modally, and the script does the user's typing and pressing inside that call.
class SiteDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installDialogLayer();
        fs::create_directory(temp.path() / "root");
        server = std::make_unique<testsupport::FtpTestServer>(temp.path() / "root");
        port = std::to_string(server->port());
        session.SetFileView(&view);
        // Without this sink the pane would stay empty, and the tests read a login's outcome from
        // the pane's text.
        gui.setLogSink([this](const std::string& line) { pane.ShowLogMessage(line); });
    }
    // Reads the site file again from disk with the same protector, so a test sees what was really
    // written and not the dialog's own list.
    std::vector<SiteRecord> stored() {
        SiteFileReport report;
        return sites.read(report);
    }
    // Rows count from 0. The item's rectangle is in viewport coordinates, so the click has to go
    // to the viewport and not to the list widget. A missing row ends this helper but not the test
    // that called it.
    static void clickRow(QTreeWidget& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTreeWidgetItem* item = list.topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(item).center());
    }
    // The control ids are parameters because the site manager and the login dialog each have their
    // own set.
    void fill(ui::DialogDriver& d, int address, int portId, int user, int password, const std::string& host,
              const std::string& p, const std::string& u, const std::string& pw) {
        EXPECT_TRUE(d.type(address, host));
        EXPECT_TRUE(d.type(portId, p));
        EXPECT_TRUE(d.type(user, u));
        EXPECT_TRUE(d.type(password, pw));
    }

    testsupport::TempFolder temp;
    std::unique_ptr<testsupport::FtpTestServer> server;
    std::string port;
    ui::ScriptedMessageService messages;
    // Declared after the scripted service it installs, so it is destroyed first and the service
    // outlives its installation.
    ui::ScopedMessageService installMessages{messages};
    FtpTransferState state;
    QtTransferUi gui;
    // The session is built from the state and the gui, and the connector below from the session,
    // so the order of these members matters.
    CFtpSession session{state, gui};
    ConnectRunner connector{session};
    protect::SecretProtector protector{temp.path() / "key" / "protect.key"};
    SiteFile sites{siteFilePath(temp.path()), protector};
    ftptest::RecordingFileView view;
    CPELTOFTPView pane;
};

TEST_F(SiteDialogsTest, SiteManagerAddsDeletesAndConnectsWithTheSiteInTheFields) {
    // The script runs inside runModal further down, after the dialog has been built, so its checks
    // come before those that follow that call.
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        auto& dlg = static_cast<CIPMagDlg&>(d.dialog());
        EXPECT_EQ(d.text(CIPMagDlg::kPortId), "21");
        // Five sites; the empty port of the third means 21.
        const char* hosts[] = {"h1", "127.0.0.1", "h3", "记录器", "h5"};
        for (const char* host : hosts) {
            // Each site gets the password "wrong", which makes the first login fail later on.
            fill(d, CIPMagDlg::kAddressId, CIPMagDlg::kPortId, CIPMagDlg::kUserId, CIPMagDlg::kPasswordId,
                 host, std::string(host) == "h3" ? "" : port, kFtpUser, "wrong");
            EXPECT_TRUE(d.press(CIPMagDlg::kAddId));
        }
        ASSERT_EQ(dlg.sites().size(), 5u);
        EXPECT_EQ(dlg.sites()[2].port, 21);
        // Items 1 and 3 selected and deleted: exactly those go.
        clickRow(dlg.siteList(), 0);
        clickRow(dlg.siteList(), 2, Qt::ControlModifier);
        EXPECT_TRUE(d.press(CIPMagDlg::kDeleteId));
        ASSERT_EQ(dlg.sites().size(), 3u);
        EXPECT_EQ(dlg.sites()[0].host, "127.0.0.1");
        EXPECT_EQ(dlg.sites()[1].host, "记录器");
        EXPECT_EQ(dlg.siteList().topLevelItem(1)->text(0), QString::fromUtf8("记录器"));

        // A host longer than its field is refused with the framework's length message.
        EXPECT_TRUE(d.type(CIPMagDlg::kAddressId, std::string(20, 'h')));
        // Queued before the press, because the box opens and is answered while the press is still
        // running.
        messages.expect(ui::kMsgStringSize);
        EXPECT_TRUE(d.press(CIPMagDlg::kAddId));
        EXPECT_EQ(messages.take().text, "“请填入不多于19个的字符。”");
        EXPECT_EQ(dlg.sites().size(), 3u);

        // A click copies the site into the fields; its wrong password fails the login.
        clickRow(dlg.siteList(), 0);
        EXPECT_EQ(d.text(CIPMagDlg::kAddressId), "127.0.0.1");
        EXPECT_EQ(d.text(CIPMagDlg::kPasswordId), "wrong");
        messages.expect(ftptool::kConnectFailedString);  // the refusal, in the tool's words first
        messages.expect(kConnectFailedBoxString);        // "连接失败！！！"
        EXPECT_TRUE(d.press(CIPMagDlg::kConnectId));
        EXPECT_FALSE(d.ended());
        // A search from position 0 that must return 0 is a prefix test: the tool's words and the
        // code 530 are fixed, the rest of the server's reply is left open.
        EXPECT_EQ(messages.take().text.rfind("连接127.0.0.1站点失败！！！\n530 ", 0), 0u);
        EXPECT_EQ(messages.take().caption, "信息显示");
        EXPECT_EQ(pane.shownText(), QString::fromUtf8("连接127.0.0.1站点失败！！！"));

        EXPECT_TRUE(d.type(CIPMagDlg::kPasswordId, kFtpPassword));
        EXPECT_TRUE(d.press(CIPMagDlg::kConnectId));
        EXPECT_TRUE(d.ended());
    });
    ui::ScopedDialogRunner install(runner);
    CIPMagDlg dlg(connector, sites);
    EXPECT_EQ(ui::runModal(dlg), ui::IDOK);
    EXPECT_TRUE(session.IsConnected());
    // The earlier failure line is no longer in the shown text, which holds the latest message
    // alone.
    EXPECT_EQ(pane.shownText(), QString::fromUtf8("连接127.0.0.1站点成功！！！"));
    // Two logins were tried and one refresh was asked for, so the refused one caused none.
    EXPECT_EQ(view.refreshes, 1);
    ASSERT_TRUE(state.savedSite().has_value());
    EXPECT_EQ(state.savedSite()->password, kFtpPassword);
    // The whole list was written, with the passwords protected; the password changed in the
    // clicked site's fields is that site's now.
    const std::vector<SiteRecord> saved = stored();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1].host, "记录器");
    EXPECT_EQ(saved[0].password, kFtpPassword);
    EXPECT_EQ(saved[1].password, "wrong");
    // Looks for "wrong" as two-byte characters, which two of the saved sites still have as
    // password. The length 9 covers five letters and four zero bytes; without it the string would
    // end at the first zero.
    EXPECT_EQ(testsupport::readFileBytes(sites.path()).find(std::string("w\0r\0o\0n\0g", 9)),
              std::string::npos);
    EXPECT_EQ(server->commandText().find(kFtpPassword), std::string::npos);
}

TEST_F(SiteDialogsTest, SiteManagerReportsADamagedFileAndWritesOnExit) {
    // One byte short of a record, so the file cannot hold even one whole site.
    testsupport::writeFileBytes(sites.path(), std::string(ftptool::kSiteRecordBytes - 1, 'x'));
    messages.expect(kSiteFileKeptString);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        EXPECT_TRUE(d.type(CIPMagDlg::kAddressId, "10.0.0.9"));
        EXPECT_TRUE(d.type(CIPMagDlg::kUserId, "u"));
        EXPECT_TRUE(d.press(CIPMagDlg::kAddId));
        // Leaves without connecting; the added site must reach the file all the same.
        d.closeBox();
    });
    ui::ScopedDialogRunner install(runner);
    CIPMagDlg dlg(connector, sites);
    ui::runModal(dlg);
    EXPECT_NE(messages.take().text.find("lg.bad"), std::string::npos);
    EXPECT_EQ(testsupport::readFileBytes(sites.keptPath()).size(), ftptool::kSiteRecordBytes - 1);
    // The port was not typed, so the 21 the dialog starts with is stored.
    EXPECT_EQ(stored(), (std::vector<SiteRecord>{{"10.0.0.9", 21, "u", "", ""}}));
}

TEST_F(SiteDialogsTest, LoginDialogConnectsAndAppendsTheSite) {
    // Stores beforehand the very site the login will use, to see what appending a duplicate does.
    ASSERT_TRUE(sites.write({{"127.0.0.1", server->port(), kFtpUser, kFtpPassword, ""}}).ok);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CLoginDlg::kPortId), "21");
        // No address: the original's English box; nothing else happens.
        messages.expect(0);
        d.pressEnter();
        EXPECT_EQ(messages.take().text, "ip address is empty.");
        // A port outside 1..65535 is refused and the port held before stays.
        fill(d, CLoginDlg::kAddressId, CLoginDlg::kPortId, CLoginDlg::kUserId, CLoginDlg::kPasswordId,
             "127.0.0.1", "70000", kFtpUser, "bad");
        messages.expect(ui::kMsgIntRange);
        d.pressEnter();
        messages.take();
        EXPECT_EQ(static_cast<CLoginDlg&>(d.dialog()).port(), 21);
        // A wrong password: the server's refusal, then "连接失败！！！"; the dialog stays.
        EXPECT_TRUE(d.type(CLoginDlg::kPortId, port));
        messages.expect(ftptool::kConnectFailedString);
        messages.expect(kConnectFailedBoxString);
        d.pressEnter();
        EXPECT_FALSE(d.ended());
        // Both boxes are taken off so that none is left over for a later check.
        messages.take();
        messages.take();
        EXPECT_EQ(pane.shownText(), QString::fromUtf8("连接127.0.0.1站点失败！！！"));
        EXPECT_TRUE(d.type(CLoginDlg::kPasswordId, kFtpPassword));
        d.pressEnter();
        EXPECT_TRUE(d.ended());
    });
    ui::ScopedDialogRunner install(runner);
    CLoginDlg dlg(connector, sites);
    EXPECT_EQ(ui::runModal(dlg), ui::IDOK);
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(pane.shownText(), QString::fromUtf8("连接127.0.0.1站点成功！！！"));
    // The same site was there already: it is kept once.
    const SiteRecord site{"127.0.0.1", server->port(), kFtpUser, kFtpPassword, ""};
    EXPECT_EQ(stored(), (std::vector<SiteRecord>{site}));
    // Unlike a connect from the site manager, this login leaves no saved site in the state.
    EXPECT_FALSE(state.savedSite().has_value());
}

TEST_F(SiteDialogsTest, TheLoginDialogsCancelStopsAConnectToASilentServer) {
    testsupport::Listener silent;  // accepts, never greets
    ASSERT_TRUE(silent.ok);
    const auto started = std::chrono::steady_clock::now();
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        fill(d, CLoginDlg::kAddressId, CLoginDlg::kPortId, CLoginDlg::kUserId, CLoginDlg::kPasswordId,
             "127.0.0.1", std::to_string(silent.port), kFtpUser, kFtpPassword);
        bool cancelPressed = false;
        // Must be scheduled before Enter is pressed: pressEnter does not return until the connect
        // ends, and the timer fires in the event loop that runs meanwhile. Had the connect ended
        // before 300 ms, cancelPressed would still be false below.
        QTimer::singleShot(300, [&] {
            // Only 取消 answers while the connect runs.
            EXPECT_FALSE(d.dialog().item(ui::IDOK)->isEnabled());
            EXPECT_TRUE(d.dialog().item(ui::IDCANCEL)->isEnabled());
            EXPECT_TRUE(connector.busy());
            // This press stops the connect and leaves the dialog open; a second one, with no
            // connect running, closes it.
            cancelPressed = d.press(ui::IDCANCEL);
        });
        d.pressEnter();
        EXPECT_TRUE(cancelPressed);
        EXPECT_FALSE(d.ended());  // the dialog stays, with no box: the user stopped it
        EXPECT_FALSE(connector.busy());
        EXPECT_TRUE(d.dialog().item(ui::IDOK)->isEnabled());
        EXPECT_TRUE(d.press(ui::IDCANCEL));
        EXPECT_TRUE(d.ended());
    });
    ui::ScopedDialogRunner install(runner);
    CLoginDlg dlg(connector, sites);
    EXPECT_EQ(ui::runModal(dlg), ui::IDCANCEL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));  // not the 30 s limit
    EXPECT_FALSE(session.IsConnected());
    // A stopped connect is logged with the same line as a refused one.
    EXPECT_EQ(pane.shownText(), QString::fromUtf8("连接127.0.0.1站点失败！！！"));
    // The site is not stored, since the login did not succeed.
    EXPECT_TRUE(stored().empty());
}

}  // namespace
