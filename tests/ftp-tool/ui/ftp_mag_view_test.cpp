// The file-list view on real widgets (offscreen) against pyftpdlib on loopback: the form,
// navigation of both sides, the checks before a transfer, deletion, opening files, and the login
// from the command line with the password through a pipe. Transfer runs: see
// ftp_mag_view_transfer_thread_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <QTreeWidget>

#include "ftp_mag_view_fixture.h"
#include "support/launch_probe_record.h"
#include "support/qt_test_app.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using ftptest::doubleClick;
using ftptest::drop;
using ftptest::FtpMagViewTest;
using ftptest::pressEnter;
using ftptest::rowNames;
using ftptest::select;
using ftptest::sorted;
using ftptool::CFtpMagView;
using ftptool::FileListModel;
using ftptool::FileListView;

// Builds the form without a server, which shows that the controls, their captions and the
// registration with the session need no connection.
TEST_F(FtpMagViewTest, TheFormHoldsItsControlsAndRegistersWithTheSession) {
    makeView();
    EXPECT_TRUE(ui::templateProblems(view->dialogTemplate()).empty());
    EXPECT_EQ(view->dialogTemplate().id, 130);
    EXPECT_EQ(view->itemText(CFtpMagView::kUploadId), "上传->>");
    EXPECT_EQ(view->itemText(CFtpMagView::kDownloadId), "<<-下载");
    EXPECT_EQ(view->itemText(CFtpMagView::kLocalGroupId), "本地");
    EXPECT_EQ(view->itemText(CFtpMagView::kRemoteGroupId), "服务器");
    EXPECT_EQ(view->localList()->model()->headerData(1, Qt::Horizontal).toString().toStdString(),
              "文件大小(KB)");
    EXPECT_EQ(session.fileView(), view.get());
    EXPECT_TRUE(view->bindingProblems().empty());
    // Destroying the view must also clear the session's pointer to it; otherwise the session would
    // go on calling a view that no longer exists.
    view.reset();
    EXPECT_EQ(session.fileView(), nullptr);
}

// Walks the local side by each route in turn: the start folder, a double-click, the up button, the
// drop-down and a typed path. No connection is made.
TEST_F(FtpMagViewTest, TheLocalSideStartsInTheLastFolderAndNavigates) {
    testsupport::writeFileBytes(local() / "a.txt", "1234");
    fs::create_directory(local() / "sub");
    // The 1234 bytes pin down the size column: 1234 / 1000 gives "1.234", whereas a KB of 1024
    // bytes would give 1.205.
    testsupport::writeFileBytes(local() / "sub" / "inner.bin", std::string(1234, 'x'));
    makeView();
    EXPECT_EQ(view->GetLocalPathText(), local().string());
    EXPECT_EQ(sorted(rowNames(view->localList())), (std::vector<std::string>{"a.txt", "sub"}));

    doubleClick(view->localList(), "sub");
    EXPECT_EQ(view->GetLocalPathText(), (local() / "sub").string());
    ASSERT_EQ(rowNames(view->localList()), (std::vector<std::string>{"inner.bin"}));
    EXPECT_EQ(view->localList()->text(0, 1).toStdString(), "1.234");
    // The role tells files from folders: 0 is a file, and that is what makes the double-click
    // below do nothing.
    EXPECT_EQ(view->localList()->model()->index(0, 0).data(FileListModel::kFolderRole).toInt(), 0);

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

// Walks the remote side down to /evt/2021 and back up, then to a typed path, a missing one and a
// good one again, checking the rows and the path box on the way.
TEST_F(FtpMagViewTest, TheRemoteSideNavigatesIntoAndOutOfFolders) {
    // A plain file under one of the five folder names, so that the root listing has to look at the
    // type of an entry and not just at its name.
    testsupport::writeFileBytes(root() / "freq", "a file, not the folder");
    testsupport::writeFileBytes(root() / "evt" / "2021" / "e1.dat", "abc");
    testsupport::writeFileBytes(root() / "log" / "today.log", "x");
    makeView();
    connect();
    // After the login: the five folders without asking the server, "/" in the combo.
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"log", "freq", "evt", "ctn", "cal"}));
    EXPECT_EQ(view->remoteFolderText(), "/");
    // Both listing commands are counted, since either one would mean that the rows came from the
    // server.
    EXPECT_EQ(commandCount("LIST") + commandCount("MLSD"), 0u);

    // "/" asks the server and shows only the five names that exist there as folders.
    view->OnRemotePathSelChange();
    // Here freq drops out as a file, cal because it does not exist, and other because it is not
    // one of the five names, which leaves ctn, evt and log.
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"ctn", "evt", "log"}));

    doubleClick(view->remoteList(), "evt");
    EXPECT_EQ(view->remoteFolderText(), "/evt");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"2021"}));
    doubleClick(view->remoteList(), "2021");
    EXPECT_EQ(view->remoteFolderText(), "/evt/2021");
    ASSERT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"e1.dat"}));
    EXPECT_EQ(view->remoteList()->text(0, 1).toStdString(), "0.003");
    const int items = view->remotePathCombo()->count();
    EXPECT_EQ(items, 3);  // "/", "/evt", "/evt/2021"

    view->OnRemoteUpFolder();
    EXPECT_EQ(view->remoteFolderText(), "/evt");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"2021"}));
    // Going up returns to /evt, which the box already holds, so the count stays at 3: a folder
    // visited again gets no second entry.
    EXPECT_EQ(view->remotePathCombo()->count(), items);
    view->OnRemoteUpFolder();
    EXPECT_EQ(view->remoteFolderText(), "/");
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"ctn", "evt", "log"}));

    enterRemote("/log");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"today.log"}));

    // A folder that is not there: the list stays empty, the connection stays, the tool's words
    // and the server's answer after them go to the message pane.
    enterRemote("/missing");
    EXPECT_EQ(view->remoteList()->rowCount(), 0);
    EXPECT_TRUE(session.IsConnected());
    ASSERT_FALSE(logs.empty());
    // Only the start of the line is compared, up to the reply code 550; the words after the code
    // are the server's own.
    EXPECT_EQ(logs.back().rfind("读取目录/missing失败！！！\n550", 0), 0u) << logs.back();
    enterRemote("/log");
    // One row again shows that the failed listing left the connection usable.
    EXPECT_EQ(view->remoteList()->rowCount(), 1);
}

// Feeds the view fixed listings, so that the order of the rows is known exactly and can be
// compared without sorting.
TEST_F(FtpMagViewTest, RemoteRowsKeepTheListingsOrderAndTheRootShowsItsFoldersLastFirst) {
    const fs::path listings = temp.path() / "listings.json";
    // In a raw string the \r\n stay as written, as JSON escapes, and become line ends only when
    // the JSON is read. In "/", ctn is a plain file and other is a foreign name, so neither may
    // show up.
    testsupport::writeFileBytes(listings, R"({
        "/": "drwxr-xr-x 2 u g 0 Jun 01 08:00 log\r\ndrwxr-xr-x 2 u g 0 Jun 01 08:00 cal\r\n-rw-r--r-- 1 u g 5 Jun 01 08:00 ctn\r\ndrwxr-xr-x 2 u g 0 Jun 01 08:00 other\r\ndrwxr-xr-x 2 u g 0 Jun 01 08:00 evt\r\ndrwxr-xr-x 2 u g 0 Jun 01 08:00 freq\r\n",
        "/log": "-rw-r--r-- 1 u g 2000 Jun 01 08:00 b.log\r\ndrwxr-xr-x 2 u g 0 Jun 01 08:00 z\r\n-rw-r--r-- 1 u g 1000 Jun 01 08:00 a.log\r\n-rw-r--r-- 1 u g 3000 Jun 01 08:00 c.log\r\n"
    })");
    makeView();
    connect({"--listings", listings.string()});
    // Each folder of the recorder's that the server lists goes in at the top.
    view->OnRemotePathSelChange();
    // Worked through: the folders arrive as log, cal, evt, freq, and each goes in above the one
    // before, so they read freq, evt, cal, log from the top.
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"freq", "evt", "cal", "log"}));
    // Elsewhere the rows are the listing as it came, folders among files, nothing sorted.
    enterRemote("/log");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"b.log", "z", "a.log", "c.log"}));
    // Row 2 is a.log with 1000 bytes, hence "1.000"; row 1 is z, the folder between the files.
    EXPECT_EQ(view->remoteList()->text(2, 1).toStdString(), "1.000");
    EXPECT_TRUE(view->remoteList()->isFolder(1));
}

// The state holds no saved site here, so the view cannot log in again and has to tell the user.
TEST_F(FtpMagViewTest, ALostConnectionWithoutASavedSiteIsReported) {
    makeView();
    connect();
    enterRemote("/log");
    ASSERT_TRUE(session.IsConnected());
    // The client is not told of the loss; it comes to light when the next listing is asked for.
    server->kill();
    // Has to be scripted before the listing, because the box comes up and is answered inside that
    // call.
    messages.expect(ftptool::kConnectionLostString);
    enterRemote("/log");
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(messages.shown().back().caption, "信息显示");
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(view->remoteList()->rowCount(), 0);
}

// The counterpart of the test above: with a saved site, the same loss leads to a new login and no
// message box.
TEST_F(FtpMagViewTest, ALostConnectionLogsInAgainWithTheSavedSite) {
    testsupport::writeFileBytes(root() / "log" / "today.log", "x");
    makeView();
    // The server drops the control connection shortly after its first listing.
    connect({"--close-after", "LIST"});
    // Set after connect(), because the server's port is not known before it has started.
    state.setSavedSite(
        ftptool::SiteLogin{"127.0.0.1", server->port(), testsupport::kFtpUser, testsupport::kFtpPassword});
    enterRemote("/log");
    ASSERT_EQ(view->remoteList()->rowCount(), 1);
    // Waits up to 100 × 20 ms, about 2 s, until the server has recorded the close. Without the
    // wait the next listing could still go out on the old connection, and no new login would be
    // needed.
    for (int i = 0; i < 100 && server->commandText().find("-- closed") == std::string::npos; ++i)
        ::usleep(20000);
    // Cleared so that the comparison below is exact: the lost listing must leave the one line
    // about the new login and nothing else.
    logs.clear();
    enterRemote("/log");
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(logs, (std::vector<std::string>{"连接127.0.0.1站点成功！！！"}));
    // The log folder holds a file, so an empty list shows that the listing was not repeated after
    // the login.
    EXPECT_EQ(view->remoteList()->rowCount(), 0);  // the user lists again
    enterRemote("/log");
    EXPECT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{"today.log"}));
}

// Takes the refusals one by one: not connected, the root as target, an empty target, and a folder
// in the selection. None of them may reach the server.
TEST_F(FtpMagViewTest, UploadChecksComeBeforeAnyTransfer) {
    testsupport::writeFileBytes(local() / "a.txt", "a");
    testsupport::writeFileBytes(local() / "b.txt", "b");
    fs::create_directory(local() / "dir");
    makeView();
    select(view->localList(), {"a.txt"});
    messages.expect(ftptool::kNotConnectedString);
    view->OnUpload();
    // No remote row is selected for the download, yet the box is still the one about the
    // connection: that check comes first.
    messages.expect(ftptool::kNotConnectedString);
    view->OnDownload();

    connect();
    select(view->localList(), {"a.txt"});
    // After connect() the remote path is "/", and nothing may be uploaded there.
    messages.expect(ftptool::kNoUploadToRootString);
    view->OnUpload();
    // No box is scripted for this case, because the view returns without a word.
    view->remotePathCombo()->setEditText("");
    view->OnUpload();  // an empty remote text: nothing at all

    enterRemote("/log");
    // Two good files go along with the folder. The folder has to be found before the first file is
    // sent, or a.txt would already be on the server when the box appears.
    select(view->localList(), {"a.txt", "b.txt", "dir"});
    messages.expect(ftptool::kCannotUploadFolderString);
    view->OnUpload();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_FALSE(fs::exists(root() / "log" / "a.txt"));
    EXPECT_EQ(commandCount("STOR"), 0u);
}

// Three files are selected and the server refuses the second: a.txt is gone, b.txt stays because
// it was refused, and c.txt stays because it was not tried. This relies on the files being taken
// in that order.
TEST_F(FtpMagViewTest, ARemoteDeleteStopsAtTheFirstRefusalAndShowsTheServersAnswer) {
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) testsupport::writeFileBytes(root() / "log" / n, n);
    makeView();
    connect({"--refuse-dele", "b.txt"});
    enterRemote("/log");
    select(view->remoteList(), {"a.txt", "b.txt", "c.txt"});
    // Plays the user in the confirmation dialog. The cast holds only as long as CDeleteFile is the
    // dialog that this call opens; the dialog must list all three files before OK is pressed.
    ui::ScriptedDialogRunner confirm([](ui::DialogDriver& d) {
        EXPECT_EQ(static_cast<ftptool::CDeleteFile&>(d.dialog()).fileList()->topLevelItemCount(), 3);
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(confirm);
    messages.expect(ftptool::kDeleteFailedString);
    view->OnDeleteRemoteFiles();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "信息显示");
    // The box's text has two parts: the tool's sentence up to the first line break, compared
    // whole, and after it the server's answer, where the code 550 is enough.
    EXPECT_EQ(messages.shown()[0].text.substr(0, messages.shown()[0].text.find('\n')),
              "删除b.txt文件失败！！！");
    EXPECT_NE(messages.shown()[0].text.find("550"), std::string::npos);
    EXPECT_FALSE(fs::exists(root() / "log" / "a.txt"));
    EXPECT_TRUE(fs::exists(root() / "log" / "b.txt"));
    EXPECT_TRUE(fs::exists(root() / "log" / "c.txt"));
    // The row of a.txt has to go even though the run ended in a failure, or the list would show a
    // file that no longer exists.
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"b.txt", "c.txt"}));
}

// Unlike a remote delete, a local one does not stop at a failure: with y.txt failing in the
// middle, x.txt and z.txt must both be gone.
TEST_F(FtpMagViewTest, ALocalDeleteReportsEachFailureAndGoesOn) {
    for (const char* n : {"x.txt", "y.txt", "z.txt"}) testsupport::writeFileBytes(local() / n, n);
    makeView();
    // Removed behind the view's back, so its row is still listed and deleting it must fail.
    fs::remove(local() / "y.txt");  // gone since it was listed
    select(view->localList(), {"x.txt", "y.txt", "z.txt"});

    // First the dialog is cancelled, which must delete nothing. The block ends this runner's scope
    // before the confirming one is installed.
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
    // Checks that the message names the file that failed, since the user selected three.
    EXPECT_NE(messages.shown().back().text.find("y.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(local() / "x.txt"));
    EXPECT_FALSE(fs::exists(local() / "z.txt"));
    // The row of y.txt stays although the file is gone from the disk, so rows are removed as their
    // files are deleted and the folder is not read again.
    EXPECT_EQ(rowNames(view->localList()), (std::vector<std::string>{"y.txt"}));
}

// Two refusals in one test: a name that points outside the listed folder, and a folder among the
// selected rows.
TEST_F(FtpMagViewTest, ALocalDeleteStopsAtAFolderAndNeverLeavesTheFolder) {
    testsupport::writeFileBytes(local() / "f.txt", "f");
    fs::create_directory(local() / "sub");
    testsupport::writeFileBytes(temp.path() / "outside.txt", "keep");
    makeView();
    // A row whose name would lead out of the listed folder.
    view->localList()->listModel()->appendEntry(
        {"../outside.txt", "../outside.txt", false, false, 0, std::nullopt});
    ui::ScriptedDialogRunner confirm([](ui::DialogDriver& d) { d.press(ui::IDOK); });
    ui::ScopedDialogRunner scoped(confirm);

    // Joined to the local folder, this name resolves to outside.txt one level up. The file must
    // survive, and the user is told that the name cannot be used.
    select(view->localList(), {"../outside.txt"});
    messages.expect(ftptool::kUnusableNameString);
    view->OnDeleteLocalFiles();
    EXPECT_TRUE(fs::exists(temp.path() / "outside.txt"));

    // Only the survival of sub is checked. Whether f.txt is deleted before the stop depends on the
    // order of the rows, which is not fixed for a local listing.
    select(view->localList(), {"f.txt", "sub"});
    messages.expect(ftptool::kCannotDeleteFolderString);
    view->OnDeleteLocalFiles();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_TRUE(fs::is_directory(local() / "sub"));
}

// Guards the rule that a delete goes by the bytes read from the disk and not by the text shown,
// since two different names can look alike on screen.
TEST_F(FtpMagViewTest, ALocalNameThatIsNotUtf8IsDeletedByItsOwnBytes) {
    // A name in GBK, and a file named as that name reads once made UTF-8 (each stray byte a
    // replacement character): the delete must reach the first and leave the second.
    const std::string gbk = "\xB2\xE2\xCA\xD4.dat";
    const std::string lookalike =
        QString::fromUtf8(gbk.data(), static_cast<qsizetype>(gbk.size())).toStdString();
    // Were the two names equal, both writes below would hit the same file and the test would prove
    // nothing.
    ASSERT_NE(gbk, lookalike);
    testsupport::writeFileBytes(local() / gbk, "gbk");
    testsupport::writeFileBytes(local() / lookalike, "keep");
    makeView();
    FileListView* list = view->localList();
    // The select() helper compares the shown text, which does not tell these two names apart, so
    // the row is picked by its raw bytes.
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->listModel()->entry(row).rawName == gbk)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(list->selectedRows().size(), 1U);

    ui::ScriptedDialogRunner confirm([](ui::DialogDriver& d) { d.press(ui::IDOK); });
    ui::ScopedDialogRunner scoped(confirm);
    view->OnDeleteLocalFiles();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(fs::exists(local() / gbk));
    EXPECT_TRUE(fs::exists(local() / lookalike));
    ASSERT_EQ(list->rowCount(), 1);
    // The remaining row must be the lookalike's, so the list has dropped the right row as well as
    // the right file.
    EXPECT_EQ(list->listModel()->entry(0).rawName, lookalike);
}

// Covers opening on both sides: a local file is opened where it lies, a remote one through a copy
// in the view's own temporary folder.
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
    // Changing the file on the server between the two opens makes a reused copy visible: a second
    // download would bring "changed".
    testsupport::writeFileBytes(root() / "log" / "r.txt", "changed");
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], opened[2]);
    // One RETR for two opens, the same path both times and the old bytes together show that the
    // second open took the copy already there.
    EXPECT_EQ(commandCount("RETR"), 1u);
    EXPECT_EQ(testsupport::readFileBytes(opened[1]), "first");
    const fs::path folder = view->tempFolder();
    // The copy lies two levels down, in a subfolder of its own, so its file name can stay the same
    // as on the server.
    EXPECT_EQ(opened[1].parent_path().parent_path(), folder);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder row opens nothing.
    enterRemote("/");
    view->OnRemotePathSelChange();
    select(view->remoteList(), {"log"});
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    EXPECT_EQ(opened.size(), 3u);

    // The folder's path was taken beforehand because the view is gone after this. Destroying the
    // view has to remove the folder with the copies in it.
    view.reset();
    EXPECT_FALSE(fs::exists(folder));
}

// When the private copy cannot be made, the user is told why; nothing is opened.
TEST_F(FtpMagViewTest, ARemoteFileWhoseCopyCannotBeMadeIsNotOpenedAndSaysWhy) {
    // Two files are needed: opening the first makes the temporary folder, so that the test can
    // then put an obstacle in the way of the second.
    testsupport::writeFileBytes(root() / "log" / "r.txt", "first");
    testsupport::writeFileBytes(root() / "log" / "s.txt", "second");
    makeView();
    connect();
    enterRemote("/log");
    select(view->remoteList(), {"r.txt"});
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    ASSERT_EQ(opened.size(), 1u);
    // The next copy's folder is taken by a file.
    testsupport::writeFileBytes(view->tempFolder() / "1", "in the way");
    select(view->remoteList(), {"s.txt"});
    messages.expect(ftptool::kCannotCreateFileString);
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(opened.size(), 1u);
    // Still the one RETR of the first file: the failure to make the folder shows before anything
    // of s.txt is fetched.
    EXPECT_EQ(commandCount("RETR"), 1u);
}

// A desktop whose handler for text is the launch probe, which records how it was started.
class ProbeTextHandler {
  public:
    // Redirects the desktop's lookup to the given folder. Both system-wide lists point to "none",
    // which is not created, so the programs installed on the test machine cannot answer in the
    // probe's place.
    explicit ProbeTextHandler(const fs::path& folder)
        : config_("XDG_CONFIG_HOME", (folder / "config").c_str()),
          data_("XDG_DATA_HOME", (folder / "data").c_str()),
          dataDirs_("XDG_DATA_DIRS", (folder / "none").c_str()),
          configDirs_("XDG_CONFIG_DIRS", (folder / "none").c_str()),
          out_("LAUNCH_PROBE_OUT", (folder / "probe.out").c_str()),
          record(folder / "probe.out") {
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "data" / "applications");
        testsupport::writeFileBytes(folder / "config" / "mimeapps.list",
                                    "[Default Applications]\ntext/plain=probe-editor.desktop;\n");
        // The launcher puts the file's path in place of %f, so the probe is started with three
        // arguments: its own path, --edit and the file.
        testsupport::writeFileBytes(folder / "data" / "applications" / "probe-editor.desktop",
                                    "[Desktop Entry]\nType=Application\nName=Probe\nExec=" +
                                        std::string(LAUNCH_PROBE_PATH) + " --edit %f\n");
    }

  private:
    // Members and not locals of the constructor, so that they last as long as the handler; it must
    // be alive when the file is opened.
    testsupport::ScopedEnvVar config_, data_, dataDirs_, configDirs_, out_;

  public:
    // The same path as in LAUNCH_PROBE_OUT, which the started probe finds in the environment it
    // inherits.
    const fs::path record;
};

TEST_F(FtpMagViewTest, ATypedPathIsListedAsTyped) {
    makeView();
    connect();
    doubleClick(view->remoteList(), "log");  // the combo now holds "/log"
    // Makes sure that a longer entry starting with "/lo" is there; without it there would be
    // nothing to complete to and the test would pass for no reason.
    ASSERT_GE(view->remotePathCombo()->findText("/log"), 0);
    // Typed key by key, "/lo" is not completed to "/log" behind the user's back: neither path
    // box completes from its entries.
    EXPECT_EQ(view->remotePathCombo()->completer(), nullptr);
    // An editable QComboBox has a completer of its own by default, so null here is a state that
    // the view has to set.
    EXPECT_EQ(view->localPathCombo()->completer(), nullptr);
    view->activateWindow();
    view->remotePathCombo()->lineEdit()->setFocus();
    view->remotePathCombo()->lineEdit()->clear();
    // Sent as single key presses, because setting the text in one go would not set off a
    // completion.
    QTest::keyClicks(view->remotePathCombo()->lineEdit(), "/lo");
    EXPECT_EQ(view->remotePathCombo()->currentText(), "/lo");
    pressEnter(view->remotePathCombo()->lineEdit());
    // There is no folder /lo on the server. What counts is the path that was sent, not the answer.
    EXPECT_EQ(lastCommand("LIST"), "LIST /lo");
}

// The file's own type must not decide what runs: a desktop entry has to reach the text handler as
// a plain document.
TEST_F(FtpMagViewTest, OpeningAFileStartsTheTextHandlerWhateverTheFilesType) {
    // A remote desktop entry that would run a command if it were handed to its own handler.
    const fs::path pwned = temp.path() / "pwned";
    // If the entry were run, touch would create the file pwned, which gives the test something to
    // look for.
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Evil\nExec=touch " + pwned.string() + "\n";
    testsupport::writeFileBytes(root() / "log" / "evil.desktop", entry);
    const ProbeTextHandler handler(temp.path() / "desktop");
    // The view's own opener, not the recording one of the other tests.
    view = std::make_unique<CFtpMagView>(session, driver, program());
    connect();
    enterRemote("/log");
    select(view->remoteList(), {"evil.desktop"});
    view->runListCommand(false, CFtpMagView::kOpenFileCommand);

    const std::optional<testsupport::LaunchProbeRecord> started =
        testsupport::readLaunchProbe(handler.record);
    ASSERT_TRUE(started.has_value());
    // The count also shows that the path arrived as one argument.
    ASSERT_EQ(started->argv.size(), 3u);
    EXPECT_EQ(started->argv[1], "--edit");
    const fs::path copy = started->argv[2];
    EXPECT_EQ(copy.filename(), "evil.desktop");
    EXPECT_EQ(copy.parent_path().parent_path(), view->tempFolder());
    EXPECT_EQ(testsupport::readFileBytes(copy), entry);
    // Checked after the probe's record has been read, so the launch has already taken place by
    // then.
    EXPECT_FALSE(fs::exists(pwned));
}

// All four variables point to one empty folder, so the desktop lookup finds no handler for text.
TEST_F(FtpMagViewTest, OpeningAFileWithoutATextHandlerSaysSo) {
    testsupport::writeFileBytes(local() / "notes.txt", "notes");
    const fs::path empty = temp.path() / "no-desktop";
    fs::create_directories(empty);
    const testsupport::ScopedEnvVar config("XDG_CONFIG_HOME", empty.c_str());
    const testsupport::ScopedEnvVar data("XDG_DATA_HOME", empty.c_str());
    const testsupport::ScopedEnvVar dataDirs("XDG_DATA_DIRS", empty.c_str());
    const testsupport::ScopedEnvVar configDirs("XDG_CONFIG_DIRS", empty.c_str());
    // makeView() is not used because it would install the recording opener, which reports success
    // for every file; the start folder is therefore written here.
    ftptool::writeLastFolder(ftptool::lastFolderPath(program()), local().string());
    view = std::make_unique<CFtpMagView>(session, driver, program());
    select(view->localList(), {"notes.txt"});
    messages.expect(ftptool::kNoOpenerString);
    view->runListCommand(true, CFtpMagView::kOpenFileCommand);
    ASSERT_TRUE(messages.scriptDone());
    EXPECT_EQ(messages.shown().back().text, "没有能打开文件notes.txt的程序！！！");
}

// Runs the start-up login over a table of command lines, each with its own pipe for the password,
// and checks the box, the connection, the rows and the USER command the server saw.
TEST_F(FtpMagViewTest, TheCommandLineLoginTakesThePasswordFromAPipe) {
    // Started directly and not through connect(), which would log in by itself; here the login is
    // what is tested.
    server = std::make_unique<testsupport::FtpTestServer>(root());
    makeView();
    // One command line and what must come of it. An empty user means that no login may be tried,
    // which is a different outcome from a login that the server refuses.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        bool connects;
        std::string user;  // the USER the server saw last ("" none)
    };
    const std::string port = std::to_string(server->port());
    // With host, port and user, or one argument more, a login is tried; with none or with five it
    // is not. The password ends at the line end, whether that is \r\n or \n.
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
        // Each case starts disconnected and with an empty list; otherwise the five rows of a login
        // that worked would still be there in the next case.
        session.DisconnectSite();
        view->OnClearRemoteList();
        // The server's record grows over all the cases, so a case can only be judged by the change
        // in the count.
        const std::size_t usersBefore = commandCount("USER");
        int fds[2];
        // With O_CLOEXEC a process started in the meantime does not inherit the write end. If it
        // held that end open, the reader would not see the end of the input.
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        // Written before anyone reads, which works because these short inputs fit into the pipe's
        // buffer. Closing the write end afterwards marks the end of the input for cases without a
        // line end.
        ASSERT_EQ(::write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        ::close(fds[1]);
        view->setCommandLine(c.args, fds[0]);
        // The box belongs to a login that was tried and refused. The cases with no arguments or
        // with five try nothing, so they must not bring one up.
        if (!c.connects && !c.user.empty()) messages.expect(ftptool::kConnectFailedString);
        session.StartupAutoLogin();
        ::close(fds[0]);
        EXPECT_TRUE(messages.scriptDone());
        EXPECT_EQ(session.IsConnected(), c.connects);
        // A login shows the five folders; without one the list stays as empty as it was cleared
        // above.
        EXPECT_EQ(view->remoteList()->rowCount(), c.connects ? 5 : 0);
        if (c.user.empty()) {
            EXPECT_EQ(commandCount("USER"), usersBefore);
        } else {
            // Only a rise is asked for, so the test does not fix how many USER commands one login
            // may send.
            EXPECT_GT(commandCount("USER"), usersBefore);
            EXPECT_EQ(lastCommand("USER"), "USER " + c.user);
        }
    }
    // The password never reaches the message pane.
    for (const std::string& line : logs) EXPECT_EQ(line.find(testsupport::kFtpPassword), std::string::npos);
}

}  // namespace
