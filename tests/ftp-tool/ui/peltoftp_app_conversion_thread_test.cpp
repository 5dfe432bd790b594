// The conversion of downloaded recorder files, which the application object plugs into the
// session: a download from the file-list view of the application's own window, against pyftpdlib,
// asks the options once and converts; a conversion that fails on a full disk is counted apart
// from the downloads and told in the tool's words.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "ftp-tool/ui/peltoftp_app.h"
#include "ftp-tool/ui/peltoftp_view.h"
#include "ftp_mag_view_fixture.h"
#include "support/config_home.h"
#include "support/file_size_limit.h"
#include "support/qt_test_app.h"
#include "support/recorder_files.h"

namespace {

namespace fs = std::filesystem;
using ftptest::doubleClick;
using ftptest::select;

class AppConversionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const fs::path& p : {root() / "ctn", local(), program()}) fs::create_directories(p);
        ftptool::writeLastFolder(ftptool::lastFolderPath(program()), local().string());
        app = std::make_unique<CPELTOFTPApp>(program());
        ASSERT_TRUE(app->InitInstance());
        view = app->view();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
    }

    fs::path root() const { return temp.path() / "root"; }
    fs::path local() const { return temp.path() / "local"; }
    fs::path program() const { return temp.path() / "program"; }

    void connect() {
        server = std::make_unique<testsupport::FtpTestServer>(root());
        ASSERT_TRUE(app->session().ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword,
                                               server->port()));
        app->session().RequestRemoteRefresh();
    }
    // The message pane's lines, oldest first.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const QString& line : app->mainFrame()->messagePane()->lines())
            out.push_back(line.toStdString());
        return out;
    }

    testsupport::ScopedConfigHome home;
    testsupport::TempFolder temp;
    std::unique_ptr<testsupport::FtpTestServer> server;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    std::unique_ptr<CPELTOFTPApp> app;
    ftptool::CFtpMagView* view = nullptr;
};

// Writes a continuous-record file of three channels at `rate` for `seconds`; its bytes.
std::vector<std::uint8_t> writeRecorderFile(const fs::path& path, int rate, int seconds) {
    testsupport::CtnFileSpec spec;
    spec.rate = rate;
    spec.channels = 3;
    auto bytes = testsupport::ctnHead(spec);
    for (int s = 0; s < seconds; ++s) {
        testsupport::CtnPacketSpec p;
        p.time = spec.startTime + s;
        for (int c = 0; c < 3; ++c) p.samples.push_back(std::vector<std::int32_t>(rate, s * 10 + c));
        testsupport::append(bytes, testsupport::ctnPacket(p));
    }
    testsupport::writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return bytes;
}

TEST_F(AppConversionTest, ADownloadedRecorderFileIsConverted) {
    const auto bytes = writeRecorderFile(root() / "ctn" / "abc.dat", 50, 3);
    const fs::path out = temp.path() / "out";
    fs::create_directory(out);
    connect();
    doubleClick(view->remoteList(), "ctn");
    select(view->remoteList(), {"abc.dat"});

    // The options are asked once; Cancel downloads nothing.
    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) { d.press(ui::IDCANCEL); });
    {
        ui::ScopedDialogRunner scoped(cancel);
        view->OnDownload();
    }
    EXPECT_EQ(cancel.runs(), 1);
    EXPECT_FALSE(fs::exists(local() / "abc.dat"));

    ui::ScriptedDialogRunner options([&](ui::DialogDriver& d) {
        d.press(ui::IDOK);  // an empty output folder is refused, the dialog stays
        EXPECT_FALSE(d.ended());
        d.press(ftptool::CDownloadFile::kEvtId);
        d.press(ftptool::CDownloadFile::kTextId);
        d.type(ftptool::CDownloadFile::kOutputFolderId, out.string());
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(options);
    messages.expect(ftptool::kEmptyOutputFolderString);
    messages.expect(ftptool::kDownloadDoneString);
    view->OnDownload();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(options.runs(), 1);
    EXPECT_EQ(testsupport::readFileBytes(local() / "abc.dat").size(), bytes.size());
    EXPECT_TRUE(fs::is_regular_file(out / "EVT" / "abc.evt"));
    EXPECT_GT(fs::file_size(out / "EVT" / "abc.evt"), 276u);
    EXPECT_TRUE(fs::is_regular_file(out / "ASC" / "abc_000.txt"));
    EXPECT_EQ(app->state().convertOptions().outputFolder, out.string());
}

TEST_F(AppConversionTest, AConversionOnAFullDiskEndsWithoutDoneAndLeavesNoEventFile) {
    const auto bytes = writeRecorderFile(root() / "ctn" / "full.dat", 100, 60);
    const fs::path out = temp.path() / "out";
    fs::create_directory(out);
    connect();
    doubleClick(view->remoteList(), "ctn");
    select(view->remoteList(), {"full.dat"});
    ui::ScriptedDialogRunner options([&](ui::DialogDriver& d) {
        d.press(ftptool::CDownloadFile::kEvtId);
        d.type(ftptool::CDownloadFile::kOutputFolderId, out.string());
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(options);
    messages.expect(ftptool::kDownloadDoneString);  // the end of the run, whatever it says
    {
        // The download fits; the event file does not (a disk that fills up meanwhile).
        testsupport::ScopedFileSizeLimit full(bytes.size() + 4096);
        if (!full.active()) GTEST_SKIP() << "no file size limit here";
        view->OnDownload();
    }
    EXPECT_TRUE(messages.scriptDone());
    ASSERT_FALSE(messages.shown().empty());
    const std::string end = messages.shown().back().text;
    EXPECT_EQ(end.find("完毕"), std::string::npos) << end;
    EXPECT_EQ(end, "下载结束：完成1个文件，跳过0个，下载失败0个，转换失败1个！！！\nfull.dat");
    EXPECT_EQ(testsupport::readFileBytes(local() / "full.dat").size(), bytes.size());
    EXPECT_FALSE(fs::exists(out / "EVT" / "full.evt"));
    // The conversion's own line is in the message pane, in the tool's words with the system's
    // reason after them.
    const std::vector<std::string> lines = logs();
    const std::string failed = "转换文件/ctn/full.dat失败，不能写入文件" +
                               (out / "EVT" / "full.evt").string() + "！！！ " + std::strerror(EFBIG);
    EXPECT_NE(std::find(lines.begin(), lines.end(), failed), lines.end()) << failed;
}

}  // namespace
