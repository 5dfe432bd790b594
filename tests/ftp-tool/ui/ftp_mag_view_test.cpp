// The file-list view on real widgets (offscreen) against pyftpdlib on loopback: navigation of
// both sides, transfers through the buttons and by a drop, deletion, opening files, the login
// from the command line with the password through a pipe, and the conversion of a downloaded
// recorder file.
#include "ftp-tool/ui/ftp_mag_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/last_folder_record.h"
#include "ftp-tool/engine/transfer_driver.h"
#include "ftp-tool/ui/delete_file_dlg.h"
#include "ftp-tool/ui/download_file_dlg.h"
#include "ftp-tool/ui/file_list_widget.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/file_bytes.h"
#include "support/ftp_test_server.h"
#include "support/qt_test_app.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"
#include "view_harness.h"

namespace {

namespace fs = std::filesystem;
using ftptool::CFtpMagView;
using ftptool::FileListWidget;

std::vector<std::string> rowNames(const FileListWidget* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->rowCount(); ++i) names.push_back(list->row(i)->text(0).toStdString());
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

void select(FileListWidget* list, const std::vector<std::string>& names) {
    list->clearSelection();
    for (int i = 0; i < list->rowCount(); ++i)
        if (std::find(names.begin(), names.end(), list->row(i)->text(0).toStdString()) != names.end())
            list->row(i)->setSelected(true);
}

// Selects the row and double-clicks it as the list reports it.
void doubleClick(FileListWidget* list, const std::string& name) {
    select(list, {name});
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->row(i)->isSelected()) emit list->itemDoubleClicked(list->row(i), 0);
}

// What the platform delivers when rows dragged with `payload` are let go over `target`.
bool drop(FileListWidget* target, const QByteArray& payload) {
    QMimeData data;
    data.setData(FileListWidget::kDragType, payload);
    const QPoint p = target->viewport()->rect().center();
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropEvent(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &dropEvent);
    return dropEvent.isAccepted();
}

void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class FtpMagViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ftptool::installDialogLayer();
        for (const fs::path& p : {root(), root() / "ctn", root() / "evt" / "2021", root() / "log",
                                  root() / "other", local(), program()})
            fs::create_directories(p);
        gui.setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override { view.reset(); }

    fs::path root() const { return temp.path() / "root"; }
    fs::path local() const { return temp.path() / "local"; }
    fs::path program() const { return temp.path() / "program"; }

    void makeView() {
        ftptool::writeLastFolderRecord(ftptool::lastFolderFile(program()), local().string());
        view = std::make_unique<CFtpMagView>(session, driver, program());
        view->setFileOpener([this](const fs::path& p) {
            opened.push_back(p);
            return true;
        });
        view->show();
    }
    void connect(std::vector<std::string> options = {}) {
        server = std::make_unique<testsupport::FtpTestServer>(root(), std::move(options));
        ASSERT_TRUE(session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword,
                                        server->port()));
        session.RequestRemoteRefresh();
    }
    // Types a remote path and confirms it with Enter.
    void enterRemote(const std::string& path) {
        view->remotePathCombo()->setEditText(QString::fromStdString(path));
        pressEnter(view->remotePathCombo()->lineEdit());
    }
    std::size_t commandCount(const std::string& prefix) const {
        const auto lines = server->commands();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    std::string lastCommand(const std::string& prefix) const {
        std::string last;
        for (const std::string& l : server->commands())
            if (l.rfind(prefix, 0) == 0) last = l;
        return last;
    }

    testsupport::TempFolder temp;
    std::unique_ptr<testsupport::FtpTestServer> server;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    ftptool::FtpTransferState state;
    ftptool::QtTransferUi gui;
    ftptool::CFtpSession session{state, gui};
    ftptool::TransferDriver driver{session, gui};
    std::unique_ptr<CFtpMagView> view;
    std::vector<std::string> logs;
    std::vector<fs::path> opened;
};

TEST_F(FtpMagViewTest, TheFormHoldsItsControlsAndRegistersWithTheSession) {
    makeView();
    EXPECT_TRUE(ui::templateProblems(view->dialogTemplate()).empty());
    EXPECT_EQ(view->dialogTemplate().id, 130);
    EXPECT_EQ(view->itemText(CFtpMagView::kUploadId), "上传->>");
    EXPECT_EQ(view->itemText(CFtpMagView::kDownloadId), "<<-下载");
    EXPECT_EQ(view->itemText(CFtpMagView::kLocalGroupId), "本地");
    EXPECT_EQ(view->itemText(CFtpMagView::kRemoteGroupId), "服务器");
    EXPECT_EQ(view->localList()->headerItem()->text(1).toStdString(), "文件大小(KB)");
    EXPECT_EQ(session.fileView(), view.get());
    EXPECT_NE(session.converter(), nullptr);
    EXPECT_TRUE(view->bindingProblems().empty());
    view.reset();
    EXPECT_EQ(session.fileView(), nullptr);
    EXPECT_EQ(session.converter(), nullptr);
}

TEST_F(FtpMagViewTest, TheLocalSideStartsInTheLastFolderAndNavigates) {
    testsupport::writeFileBytes(local() / "a.txt", "1234");
    fs::create_directory(local() / "sub");
    testsupport::writeFileBytes(local() / "sub" / "inner.bin", std::string(1234, 'x'));
    makeView();
    EXPECT_EQ(view->GetLocalPathText(), local().string());
    EXPECT_EQ(sorted(rowNames(view->localList())), (std::vector<std::string>{"a.txt", "sub"}));

    doubleClick(view->localList(), "sub");
    EXPECT_EQ(view->GetLocalPathText(), (local() / "sub").string());
    ASSERT_EQ(rowNames(view->localList()), (std::vector<std::string>{"inner.bin"}));
    EXPECT_EQ(view->localList()->row(0)->text(1).toStdString(), "1.234");
    EXPECT_EQ(view->localList()->row(0)->data(0, FileListWidget::kFolderRole).toInt(), 0);

    // A file row does nothing.
    doubleClick(view->localList(), "inner.bin");
    EXPECT_EQ(view->GetLocalPathText(), (local() / "sub").string());

    view->OnLocalUpFolder();
    EXPECT_EQ(view->GetLocalPathText(), local().string());
    EXPECT_EQ(sorted(rowNames(view->localList())), (std::vector<std::string>{"a.txt", "sub"}));

    // The drop-down gives the desktop and the roots, and an empty edit text.
    view->OnLocalPathDropDown();
    EXPECT_EQ(view->localPathCombo()->itemText(0).toStdString(), "桌面");
    EXPECT_EQ(view->localPathCombo()->itemText(1).toStdString(), "/");
    EXPECT_EQ(view->GetLocalPathText(), "");

    // A typed path confirmed with Enter.
    view->localPathCombo()->setEditText(QString::fromStdString((local() / "sub").string()));
    pressEnter(view->localPathCombo()->lineEdit());
    EXPECT_EQ(rowNames(view->localList()), (std::vector<std::string>{"inner.bin"}));
}

TEST_F(FtpMagViewTest, TheRemoteSideNavigatesIntoAndOutOfFolders) {
    testsupport::writeFileBytes(root() / "freq", "a file, not the folder");
    testsupport::writeFileBytes(root() / "evt" / "2021" / "e1.dat", "abc");
    testsupport::writeFileBytes(root() / "log" / "today.log", "x");
    makeView();
    connect();
    // After the login: the five folders without asking the server, "/" in the combo.
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"log", "freq", "evt", "ctn", "cal"}));
    EXPECT_EQ(view->remoteFolderText(), "/");
    EXPECT_EQ(commandCount("LIST") + commandCount("MLSD"), 0u);

    // "/" asks the server and shows only the five names that exist there as folders.
    view->OnRemotePathSelChange();
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"ctn", "evt", "log"}));

    doubleClick(view->remoteList(), "evt");
    EXPECT_EQ(view->remoteFolderText(), "/evt");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"2021"}));
    doubleClick(view->remoteList(), "2021");
    EXPECT_EQ(view->remoteFolderText(), "/evt/2021");
    ASSERT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"e1.dat"}));
    EXPECT_EQ(view->remoteList()->row(0)->text(1).toStdString(), "0.003");
    const int items = view->remotePathCombo()->count();
    EXPECT_EQ(items, 3);  // "/", "/evt", "/evt/2021"

    view->OnRemoteUpFolder();
    EXPECT_EQ(view->remoteFolderText(), "/evt");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"2021"}));
    EXPECT_EQ(view->remotePathCombo()->count(), items);
    view->OnRemoteUpFolder();
    EXPECT_EQ(view->remoteFolderText(), "/");
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"ctn", "evt", "log"}));

    enterRemote("/log");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"today.log"}));

    // A folder that is not there: the list stays empty, the connection stays, the server's
    // answer goes to the message pane.
    enterRemote("/missing");
    EXPECT_EQ(view->remoteList()->rowCount(), 0);
    EXPECT_TRUE(session.IsConnected());
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().substr(0, 3), "550");
    enterRemote("/log");
    EXPECT_EQ(view->remoteList()->rowCount(), 1);
}

TEST_F(FtpMagViewTest, ALostConnectionWithoutASavedSiteIsReported) {
    makeView();
    connect();
    enterRemote("/log");
    ASSERT_TRUE(session.IsConnected());
    server->kill();
    messages.expect(ftptool::kConnectionLostString);
    enterRemote("/log");
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(messages.shown().back().caption, "信息显示");
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(view->remoteList()->rowCount(), 0);
}

TEST_F(FtpMagViewTest, ALostConnectionLogsInAgainWithTheSavedSite) {
    testsupport::writeFileBytes(root() / "log" / "today.log", "x");
    makeView();
    // The server drops the control connection shortly after its first listing.
    connect({"--close-after", "LIST"});
    state.setSavedSite(
        ftptool::SiteLogin{"127.0.0.1", server->port(), testsupport::kFtpUser, testsupport::kFtpPassword});
    enterRemote("/log");
    ASSERT_EQ(view->remoteList()->rowCount(), 1);
    for (int i = 0; i < 100 && server->commandText().find("-- closed") == std::string::npos; ++i)
        ::usleep(20000);
    logs.clear();
    enterRemote("/log");
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(logs, (std::vector<std::string>{"连接127.0.0.1站点成功！！！"}));
    EXPECT_EQ(view->remoteList()->rowCount(), 0);  // the user lists again
    enterRemote("/log");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"today.log"}));
}

TEST_F(FtpMagViewTest, UploadChecksComeBeforeAnyTransfer) {
    testsupport::writeFileBytes(local() / "a.txt", "a");
    testsupport::writeFileBytes(local() / "b.txt", "b");
    fs::create_directory(local() / "dir");
    makeView();
    select(view->localList(), {"a.txt"});
    messages.expect(ftptool::kNotConnectedString);
    view->OnUpload();
    messages.expect(ftptool::kNotConnectedString);
    view->OnDownload();

    connect();
    select(view->localList(), {"a.txt"});
    messages.expect(ftptool::kNoUploadToRootString);
    view->OnUpload();
    view->remotePathCombo()->setEditText("");
    view->OnUpload();  // an empty remote text: nothing at all

    enterRemote("/log");
    select(view->localList(), {"a.txt", "b.txt", "dir"});
    messages.expect(ftptool::kCannotUploadFolderString);
    view->OnUpload();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_FALSE(fs::exists(root() / "log" / "a.txt"));
    EXPECT_EQ(commandCount("STOR"), 0u);
}

TEST_F(FtpMagViewTest, RowsDroppedOnTheOtherListAreTransferred) {
    testsupport::writeFileBytes(local() / "up.txt", std::string(2000, 'u'));
    testsupport::writeFileBytes(root() / "log" / "down.log", std::string(1500, 'd'));
    makeView();
    connect();
    enterRemote("/log");

    // Local rows dropped on the remote list: an upload of the local selection.
    select(view->localList(), {"up.txt"});
    EXPECT_FALSE(drop(view->localList(), view->localList()->dragToken()));  // back on itself
    EXPECT_FALSE(drop(view->remoteList(), "someone else"));
    EXPECT_EQ(commandCount("STOR"), 0u);
    messages.expect(ftptool::kUploadDoneString);
    EXPECT_TRUE(drop(view->remoteList(), view->localList()->dragToken()));
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(root() / "log" / "up.txt"), std::string(2000, 'u'));
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"down.log", "up.txt"}));
    EXPECT_TRUE(view->isEnabled());

    // Remote rows dropped on the local list: a download, no options for /log.
    select(view->remoteList(), {"down.log"});
    messages.expect(ftptool::kDownloadDoneString);
    EXPECT_TRUE(drop(view->localList(), view->remoteList()->dragToken()));
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(local() / "down.log"), std::string(1500, 'd'));
    EXPECT_EQ(state.convertOptions().any(), false);
    const auto names = rowNames(view->localList());
    ASSERT_EQ(names.back(), "down.log");
    EXPECT_EQ(view->localList()->row(view->localList()->rowCount() - 1)->text(1).toStdString(), "1.500");
}

TEST_F(FtpMagViewTest, ADownloadedRecorderFileIsConverted) {
    testsupport::CtnFileSpec spec;
    spec.rate = 50;
    spec.channels = 3;
    auto bytes = testsupport::ctnHead(spec);
    for (int s = 0; s < 3; ++s) {
        testsupport::CtnPacketSpec p;
        p.time = spec.startTime + s;
        for (int c = 0; c < 3; ++c) p.samples.push_back(std::vector<std::int32_t>(50, s * 10 + c));
        testsupport::append(bytes, testsupport::ctnPacket(p));
    }
    testsupport::writeFileBytes(root() / "ctn" / "abc.dat", std::string(bytes.begin(), bytes.end()));
    const fs::path out = temp.path() / "out";
    fs::create_directory(out);
    makeView();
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
    EXPECT_EQ(state.convertOptions().outputFolder, out.string());
}

TEST_F(FtpMagViewTest, ARemoteDeleteStopsAtTheFirstRefusalAndShowsTheServersAnswer) {
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) testsupport::writeFileBytes(root() / "log" / n, n);
    makeView();
    connect({"--refuse-dele", "b.txt"});
    enterRemote("/log");
    select(view->remoteList(), {"a.txt", "b.txt", "c.txt"});
    ui::ScriptedDialogRunner confirm([](ui::DialogDriver& d) {
        EXPECT_EQ(static_cast<ftptool::CDeleteFile&>(d.dialog()).fileList()->topLevelItemCount(), 3);
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(confirm);
    messages.expect(ftptool::kDeleteFailedString);
    view->OnDeleteRemoteFiles();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "信息显示");
    EXPECT_EQ(messages.shown()[0].text.substr(0, messages.shown()[0].text.find('\n')),
              "删除b.txt文件失败！！！");
    EXPECT_NE(messages.shown()[0].text.find("550"), std::string::npos);
    EXPECT_FALSE(fs::exists(root() / "log" / "a.txt"));
    EXPECT_TRUE(fs::exists(root() / "log" / "b.txt"));
    EXPECT_TRUE(fs::exists(root() / "log" / "c.txt"));
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"b.txt", "c.txt"}));
}

TEST_F(FtpMagViewTest, ALocalDeleteReportsEachFailureAndGoesOn) {
    for (const char* n : {"x.txt", "y.txt", "z.txt"}) testsupport::writeFileBytes(local() / n, n);
    makeView();
    fs::remove(local() / "y.txt");  // gone since it was listed
    select(view->localList(), {"x.txt", "y.txt", "z.txt"});

    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) { d.press(ui::IDCANCEL); });
    {
        ui::ScopedDialogRunner scoped(cancel);
        view->OnDeleteLocalFiles();
    }
    EXPECT_TRUE(fs::exists(local() / "x.txt"));

    ui::ScriptedDialogRunner confirm([](ui::DialogDriver& d) { d.press(ui::IDOK); });
    ui::ScopedDialogRunner scoped(confirm);
    messages.expect(0);
    view->OnDeleteLocalFiles();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_NE(messages.shown().back().text.find("y.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(local() / "x.txt"));
    EXPECT_FALSE(fs::exists(local() / "z.txt"));
    EXPECT_EQ(rowNames(view->localList()), (std::vector<std::string>{"y.txt"}));
}

TEST_F(FtpMagViewTest, ALocalDeleteStopsAtAFolderAndNeverLeavesTheFolder) {
    testsupport::writeFileBytes(local() / "f.txt", "f");
    fs::create_directory(local() / "sub");
    testsupport::writeFileBytes(temp.path() / "outside.txt", "keep");
    makeView();
    // A row whose name would lead out of the listed folder.
    view->localList()->insertRow(view->localList()->rowCount(), "../outside.txt", QIcon(), false);
    ui::ScriptedDialogRunner confirm([](ui::DialogDriver& d) { d.press(ui::IDOK); });
    ui::ScopedDialogRunner scoped(confirm);

    select(view->localList(), {"../outside.txt"});
    messages.expect(ftptool::kUnusableNameString);
    view->OnDeleteLocalFiles();
    EXPECT_TRUE(fs::exists(temp.path() / "outside.txt"));

    select(view->localList(), {"f.txt", "sub"});
    messages.expect(ftptool::kCannotDeleteFolderString);
    view->OnDeleteLocalFiles();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_TRUE(fs::is_directory(local() / "sub"));
}

TEST_F(FtpMagViewTest, OpeningARemoteFileTwiceDownloadsItOnceIntoAPrivateFolder) {
    testsupport::writeFileBytes(root() / "log" / "r.txt", "first");
    testsupport::writeFileBytes(local() / "l.txt", "local");
    makeView();
    select(view->localList(), {"l.txt"});
    view->runListCommand(true, CFtpMagView::kOpenFileCommand);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], local() / "l.txt");

    connect();
    enterRemote("/log");
    select(view->remoteList(), {"r.txt"});
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    testsupport::writeFileBytes(root() / "log" / "r.txt", "changed");
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], opened[2]);
    EXPECT_EQ(commandCount("RETR"), 1u);
    EXPECT_EQ(testsupport::readFileBytes(opened[1]), "first");
    const fs::path folder = view->tempFolder();
    EXPECT_EQ(opened[1].parent_path().parent_path(), folder);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder row opens nothing.
    enterRemote("/");
    view->OnRemotePathSelChange();
    select(view->remoteList(), {"log"});
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    EXPECT_EQ(opened.size(), 3u);

    view.reset();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(FtpMagViewTest, TheCommandLineLoginTakesThePasswordFromAPipe) {
    server = std::make_unique<testsupport::FtpTestServer>(root());
    makeView();
    struct Case {
        std::vector<std::string> args;
        std::string input;
        bool connects;
        std::string user;  // the USER the server saw last ("" none)
    };
    const std::string port = std::to_string(server->port());
    const std::vector<Case> cases = {
        {{}, "", false, ""},
        {{"127.0.0.1", port, testsupport::kFtpUser},
         std::string(testsupport::kFtpPassword) + "\r\n",
         true,
         "user"},
        {{"127.0.0.1", port, testsupport::kFtpUser, "extra"},
         std::string(testsupport::kFtpPassword) + "\n",
         true,
         "user"},
        {{"127.0.0.1", port, testsupport::kFtpUser}, "wrong\n", false, "user"},
        // Past 127 bytes nothing counts: the right password after 127 others fails.
        {{"127.0.0.1", port, testsupport::kFtpUser},
         std::string(127, 'x') + testsupport::kFtpPassword,
         false,
         "user"},
        {{"127.0.0.1", port, ""}, "", false, "anonymous"},  // empty user: anonymous, refused here
        {{"127.0.0.1", port, testsupport::kFtpUser, "a", "b"}, testsupport::kFtpPassword, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        session.DisconnectSite();
        view->OnClearRemoteList();
        const std::size_t usersBefore = commandCount("USER");
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ASSERT_EQ(::write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        ::close(fds[1]);
        view->setCommandLine(c.args, fds[0]);
        if (!c.connects && !c.user.empty()) messages.expect(0);
        session.StartupAutoLogin();
        ::close(fds[0]);
        EXPECT_TRUE(messages.scriptDone());
        EXPECT_EQ(session.IsConnected(), c.connects);
        EXPECT_EQ(view->remoteList()->rowCount(), c.connects ? 5 : 0);
        if (c.user.empty()) {
            EXPECT_EQ(commandCount("USER"), usersBefore);
        } else {
            EXPECT_GT(commandCount("USER"), usersBefore);
            EXPECT_EQ(lastCommand("USER"), "USER " + c.user);
        }
    }
    // The password never reaches the message pane.
    for (const std::string& line : logs) EXPECT_EQ(line.find(testsupport::kFtpPassword), std::string::npos);
}

TEST_F(FtpMagViewTest, TheButtonsTransferAndAHarnessWindowShowsBothPanes) {
    testsupport::writeFileBytes(local() / "report.txt", std::string(4321, 'r'));
    fs::create_directory(local() / "data");
    testsupport::writeFileBytes(root() / "log" / "today.log", std::string(1234, 'l'));
    ftptool::writeLastFolderRecord(ftptool::lastFolderFile(program()), local().string());
    ftptest::ViewHarness window(session, driver, gui, program());
    window.show();
    CFtpMagView& v = window.view();
    connect();
    EXPECT_EQ(window.paneText().toStdString(), "连接127.0.0.1站点成功！！！");
    v.remotePathCombo()->setEditText("/log");
    pressEnter(v.remotePathCombo()->lineEdit());

    select(v.remoteList(), {"today.log"});
    messages.expect(ftptool::kDownloadDoneString);
    static_cast<QPushButton*>(v.item(CFtpMagView::kDownloadId))->click();
    EXPECT_EQ(testsupport::readFileBytes(local() / "today.log").size(), 1234u);

    select(v.localList(), {"report.txt"});
    messages.expect(ftptool::kUploadDoneString);
    static_cast<QPushButton*>(v.item(CFtpMagView::kUploadId))->click();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(root() / "log" / "report.txt").size(), 4321u);
    EXPECT_EQ(sorted(rowNames(v.remoteList())), (std::vector<std::string>{"report.txt", "today.log"}));

    const QImage image = window.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_GE(image.width(), v.dialogPixelSize().width());
    // Kept beside the test program for a look at both panes.
    EXPECT_TRUE(image.save("ftp_view_panes.png"));
}

}  // namespace
