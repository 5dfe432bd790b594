// The download options dialog: its template, browsing for the output folder without touching the
// check boxes, and the refusal of an empty output folder.
#include "ftp-tool/ui/download_file_dlg.h"

#include <gtest/gtest.h>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/file_bytes.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ftptool::CDownloadFile;

TEST(DownloadFileDialog, IsBuiltFromTemplate183) {
    ftptool::installDialogLayer();
    CDownloadFile dialog;
    const ui::DialogTemplate& t = dialog.dialogTemplate();
    EXPECT_TRUE(ui::templateProblems(t).empty());
    EXPECT_EQ(t.id, 183);
    EXPECT_EQ(t.caption, "下载文件");
    EXPECT_EQ(dialog.itemText(CDownloadFile::kTextId), "分道文本文件");
    EXPECT_EQ(dialog.itemText(CDownloadFile::kBrowseId), "浏览");
    EXPECT_EQ(dialog.defaultButtonId(), ui::IDOK);
    EXPECT_TRUE(dialog.bindingProblems().empty());
}

TEST(DownloadFileDialog, BrowsingKeepsTheCheckBoxesAsTheUserLeftThem) {
    ftptool::installDialogLayer();
    testsupport::TempFolder temp;
    const std::string first = (temp.path() / "first").string();
    const std::string second = (temp.path() / "second").string();
    // The answers are used up in order, one for each press of the browse button below: a folder, a
    // cancel, another folder.
    ui::ScriptedFileChooser chooser;
    chooser.answer(first);
    chooser.answer(std::nullopt);  // cancelled: nothing changes
    chooser.answer(second);
    ui::ScopedFileChooser scopedChooser(chooser);
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService scopedMessages(messages);

    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        d.press(CDownloadFile::kEvtId);
        d.press(CDownloadFile::kBrowseId);
        EXPECT_EQ(d.text(CDownloadFile::kOutputFolderId), first);
        EXPECT_EQ(d.checked(CDownloadFile::kEvtId), 1);
        // The boxes change between two browses, evt back to off and sac to on, so a browse that
        // put back older values would show in the checks that follow.
        d.press(CDownloadFile::kEvtId);
        d.press(CDownloadFile::kSacId);
        d.press(CDownloadFile::kBrowseId);
        EXPECT_EQ(d.text(CDownloadFile::kOutputFolderId), first);
        d.press(CDownloadFile::kBrowseId);
        EXPECT_EQ(d.text(CDownloadFile::kOutputFolderId), second);
        EXPECT_EQ(d.checked(CDownloadFile::kEvtId), 0);
        EXPECT_EQ(d.checked(CDownloadFile::kSacId), 1);
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(runner);
    CDownloadFile dialog;
    ASSERT_EQ(ui::runModal(dialog), ui::IDOK);
    // The fields are read after OK has closed the dialog; the dialog object itself outlives the
    // modal run.
    EXPECT_EQ(dialog.outputFolder, second);
    EXPECT_EQ(dialog.writeEvt, 0);
    EXPECT_EQ(dialog.writeSac, 1);
    EXPECT_EQ(dialog.writeText, 0);
}

TEST(DownloadFileDialog, AnEmptyOutputFolderKeepsTheDialogOpen) {
    ftptool::installDialogLayer();
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService scopedMessages(messages);
    // Announced before the dialog runs; scriptDone() below then proves that the message really
    // came.
    messages.expect(ftptool::kEmptyOutputFolderString);
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        d.press(CDownloadFile::kTextId);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        // The refused OK leaves the dialog open, so the script has to end it by cancelling, and
        // runModal returns IDCANCEL.
        d.press(ui::IDCANCEL);
    });
    ui::ScopedDialogRunner scoped(runner);
    CDownloadFile dialog;
    EXPECT_EQ(ui::runModal(dialog), ui::IDCANCEL);
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(messages.shown().at(0).text, "输出路径不能为空！！！");
    EXPECT_EQ(messages.shown().at(0).caption, "信息显示");
}

TEST(DownloadFileDialog, AnOutputFolderThatIsNotThereIsMadeOrRefused) {
    ftptool::installDialogLayer();
    testsupport::TempFolder temp;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService scopedMessages(messages);
    // Two levels are missing, "new" and "out", so the final check also proves that parent folders
    // are made.
    const fs::path made = temp.path() / "new" / "out";
    const fs::path file = temp.path() / "a-file";
    testsupport::writeFileBytes(file, "x");
    // Only one message is announced, for the path below the file; the second OK must succeed
    // without any.
    messages.expect(ftptool::kCannotCreateFolderString);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        d.press(CDownloadFile::kEvtId);
        // Below a file no folder can be made: the dialog says so and stays.
        d.type(CDownloadFile::kOutputFolderId, (file / "out").string());
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.type(CDownloadFile::kOutputFolderId, made.string());
        d.press(ui::IDOK);
        EXPECT_TRUE(d.ended());
    });
    ui::ScopedDialogRunner scoped(runner);
    CDownloadFile dialog;
    EXPECT_EQ(ui::runModal(dialog), ui::IDOK);
    EXPECT_TRUE(messages.scriptDone());
    // rfind with position 0 can match only at the start, so this is a test for the prefix. The
    // text after the line break is left open.
    EXPECT_EQ(messages.shown().at(0).text.rfind("不能建立目录" + (file / "out").string() + "！！！\n", 0), 0u)
        << messages.shown().at(0).text;
    EXPECT_TRUE(fs::is_directory(made));
}

}  // namespace
