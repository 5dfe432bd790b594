// Connecting and disconnecting the FTP tool's session against a real server.
#include "ftp-tool/engine/ftp_session.h"

#include <gtest/gtest.h>

#include "transfer_test_support.h"

namespace {

using ftptest::EngineFixture;

class FtpSessionTest : public EngineFixture {};

TEST_F(FtpSessionTest, ConnectWritesTheOutcomeToTheMessagePane) {
    startServer();
    EXPECT_TRUE(
        session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword, server->port()));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(state.hostText(), "127.0.0.1");
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"连接127.0.0.1站点成功！！！"});
    EXPECT_TRUE(ui.messages().empty());

    // A second connect closes the first connection and says so first.
    ui.clear();
    EXPECT_TRUE(
        session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword, server->port()));
    EXPECT_EQ(ui.logs(), (std::vector<std::string>{"站点已关闭！！！", "连接127.0.0.1站点成功！！！"}));

    // A refused login: message 158 and the server's text after it in a box (never the
    // password), message 158 in the pane.
    ui.clear();
    EXPECT_FALSE(session.ConnectSite("127.0.0.1", testsupport::kFtpUser, "not-the-password", server->port()));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(state.hostText(), "");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text.rfind("连接127.0.0.1站点失败！！！\n530 ", 0), 0u)
        << ui.messages()[0].text;
    EXPECT_EQ(ui.messages()[0].text.find("not-the-password"), std::string::npos);
    EXPECT_EQ(ui.logs(), (std::vector<std::string>{"站点已关闭！！！", "连接127.0.0.1站点失败！！！"}));
}

TEST_F(FtpSessionTest, DisconnectNamesTheSavedSiteAndReleasesIt) {
    startServer();
    connect();
    state.setSavedSite(ftptool::SiteLogin{"127.0.0.1", server->port(), "user", "pw"});
    session.DisconnectSite();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_FALSE(state.savedSite().has_value());
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"127.0.0.1站点已关闭！！！"});
    EXPECT_EQ(server->commands().back(), "QUIT");

    // Without a saved site the message names no host.
    ui.clear();
    session.DisconnectSite();
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"站点已关闭！！！"});
}

TEST_F(FtpSessionTest, AServerThatDoesNotAnswerIsAFailedConnect) {
    EXPECT_FALSE(session.ConnectSite("127.0.0.1", "user", "pw", testsupport::freePort()));
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"连接127.0.0.1站点失败！！！"});
}

TEST_F(FtpSessionTest, TheViewIsAskedToLogInAndToRefresh) {
    session.StartupAutoLogin();
    session.RequestRemoteRefresh();
    EXPECT_EQ(view.logins, 1);
    EXPECT_EQ(view.refreshes, 1);
    session.SetFileView(nullptr);
    session.StartupAutoLogin();  // no view: nothing happens
    EXPECT_EQ(view.logins, 1);
}

}  // namespace
