// The message window (CMessageWindow with dialog 151).
#include "monitor/ui/message_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "monitor/core/replies/message_window_text.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/return_info_dlg.h"
#include "platform/text/gbk_codec.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/allocated_bytes.h"
#include "support/file_size_limit.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

std::string lines(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i) text += "第" + std::to_string(i) + "行 reply\r\n";
    return text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MessageWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { monitor::installDialogLayer(); }
    QPlainTextEdit* edit() {
        return qobject_cast<QPlainTextEdit*>(window.dialog()->item(CReturnInfoDlg::kEditId));
    }
    int firstVisibleLine() { return window.dialog()->firstVisibleLine(CReturnInfoDlg::kEditId); }

    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser{chooser};
    CMessageWindow window;
    // Each test its own folder: the test cases run as parallel processes.
    testsupport::TempFolder tempFolder;
    std::filesystem::path folder = tempFolder.path();
};

TEST_F(MessageWindowTest, RepliesAreAppendedNotRefilledAndTheViewLandsOnTheNewLines) {
    EXPECT_EQ(window.dialog(), nullptr);  // created on first use
    window.AppendText(lines(0, 40));
    window.ShowMessageWindow();
    ASSERT_NE(window.dialog(), nullptr);
    EXPECT_TRUE(window.dialog()->isVisible());
    EXPECT_EQ(firstVisibleLine(), 1);  // the first showing scrolls by the one line of an empty edit
    const int before = window.dialog()->lineCount(CReturnInfoDlg::kEditId);
    EXPECT_EQ(before, 41);

    int removed = -1;
    QObject::connect(edit()->document(), &QTextDocument::contentsChange, window.dialog(),
                     [&](int, int charsRemoved, int) { removed = std::max(removed, charsRemoved); });
    window.AppendText(lines(40, 40));
    window.ShowMessageWindow();
    EXPECT_EQ(removed, 0);  // only inserted: the edit was not rebuilt
    EXPECT_EQ(firstVisibleLine(), before);
    EXPECT_EQ(window.dialog()->itemText(CReturnInfoDlg::kEditId), monitor::textForEdit(lines(0, 80)));

    // A query empties the current text: the next reply is shown alone, refilled.
    window.ClearCurrentText();
    window.AppendText("新的回答\r\n");
    window.ShowMessageWindow();
    EXPECT_EQ(window.dialog()->itemText(CReturnInfoDlg::kEditId), "新的回答\n");
    // Command 32829 brings back every reply since the last clear.
    window.OnOpenMessageWindow();
    EXPECT_EQ(window.text().currentText(), lines(0, 80) + "新的回答\r\n");
}

// Fed a hundred thousand replies (an instrument that floods them, or a month of status reports),
// the window keeps a bounded text: its document holds one block per line of the current text,
// whose oldest lines went, its first line says so, and its memory stays in proportion to what it
// keeps.
TEST_F(MessageWindowTest, AHundredThousandRepliesKeepTheWindowsTextAndMemoryBounded) {
    const std::string reply =
        "\r\n外部电压: 12.3V 网络电压: 12.1V 电池电压: 11.9V 监控电压: 5.0V\r\n温度: 25.3度\r\n";
    window.AppendText(reply);
    window.ShowMessageWindow();
    QCoreApplication::processEvents();
    const std::size_t before = testsupport::allocatedBytes();
    for (int i = 0; i < 100000; ++i) {
        window.AppendText(reply + std::to_string(i) + "\r\n");
        window.ShowMessageWindow();
        if (i % 1000 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const std::size_t grown = testsupport::allocatedBytes() - before;

    const QTextDocument* document = edit()->document();
    const std::size_t blocks = static_cast<std::size_t>(document->blockCount());
    const std::size_t characters = static_cast<std::size_t>(document->characterCount());
    EXPECT_LE(blocks, monitor::kMaxMessageTextLines + 1);
    EXPECT_LE(window.text().allText().size(), monitor::kMaxMessageTextBytes);
    EXPECT_EQ(document->firstBlock().text(), QStringLiteral("……较早的返回信息已删除……"));
    EXPECT_EQ(document->lastBlock().previous().text(), QStringLiteral("99999"));
    EXPECT_EQ(blocks, window.text().lineCount() + 1);  // one block per line, and the empty last one
    // The window's memory: its document (a few hundred bytes a block, two a character) and the
    // text (a byte a byte), and nothing per reply beyond them.
    EXPECT_LT(grown, 512 * blocks + 8 * characters + (4u << 20))
        << grown << " bytes for " << blocks << " lines of " << characters << " characters";

    // Clearing gives the room back to the text, and the window shows nothing.
    ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kClearId);
    EXPECT_EQ(window.text().allText().size(), 0u);
    EXPECT_EQ(edit()->document()->characterCount(), 1);
}

TEST_F(MessageWindowTest, EscAndTheCloseBoxClearAndStayOpenCloseHidesWithoutClearing) {
    window.AppendText("a\r\n");
    window.ShowMessageWindow();
    CReturnInfoDlg* dlg = window.dialog();
    ui::DialogDriver driver(*dlg);
    driver.press(CReturnInfoDlg::kCloseId);  // "关闭"
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(window.text().allText(), "a\r\n");
    window.AppendText("b\r\n");
    window.ShowMessageWindow();  // the next reply shows it again with the accumulated text
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->itemText(CReturnInfoDlg::kEditId), "a\nb\n");

    driver.pressEscape();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(window.text().allText(), "");
    EXPECT_EQ(dlg->itemText(CReturnInfoDlg::kEditId), "");
    window.AppendText("c\r\n");
    window.ShowMessageWindow();
    driver.closeBox();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(window.text().allText(), "");
    window.OnOpenMessageWindow();  // after "清除" the all text is empty
    EXPECT_EQ(dlg->itemText(CReturnInfoDlg::kEditId), "");
    EXPECT_EQ(window.dialog(), dlg);  // one window, never rebuilt
}

TEST_F(MessageWindowTest, SaveWritesExactlyTheGbkBytesOfWhatTheWindowShows) {
    const std::string text = "\r\n台号: 1 台站名: 北京 台名缩写: BJ\r\n纬度: 39.9000度 经度: 116.4000度\r\n";
    window.AppendText(text);
    window.ShowMessageWindow();
    window.ClearCurrentText();  // a query: the window still shows the old text until the next reply
    const std::filesystem::path path = folder / "saved.txt";
    chooser.answer(path.string());
    ui::DialogDriver driver(*window.dialog());
    driver.press(CReturnInfoDlg::kSaveId);
    EXPECT_EQ(readFile(path), text::utf8ToGbk(text));
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(chooser.requests()[0].filter, "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||");
    EXPECT_EQ(chooser.requests()[0].defaultSuffix, "txt");

    // Text the user typed into the edit is saved, with the renderers' line ends.
    driver.type(CReturnInfoDlg::kEditId, "用户\n输入");
    chooser.answer(path.string());
    driver.press(CReturnInfoDlg::kSaveId);
    EXPECT_EQ(readFile(path), text::utf8ToGbk("用户\r\n输入"));
    // ...and is lost at the next showing, which reloads the current text.
    window.AppendText("x\r\n");
    window.ShowMessageWindow();
    EXPECT_EQ(window.dialog()->itemText(CReturnInfoDlg::kEditId), "x\n");

    // An empty window saves an empty file; a cancelled chooser writes nothing.
    driver.press(CReturnInfoDlg::kClearId);
    chooser.answer(path.string());
    driver.press(CReturnInfoDlg::kSaveId);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    chooser.answer(std::nullopt);
    driver.press(CReturnInfoDlg::kSaveId);
}

// A line the user breaks in the edit with Shift+Enter (a line break inside a paragraph) is saved
// as a line end like any other.
TEST_F(MessageWindowTest, ALineBrokenWithShiftEnterIsSavedAsALineEnd) {
    window.AppendText("回答\r\n");
    window.ShowMessageWindow();
    auto* edit = qobject_cast<QPlainTextEdit*>(window.dialog()->item(CReturnInfoDlg::kEditId));
    ASSERT_NE(edit, nullptr);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(edit, "c");
    const std::filesystem::path path = folder / "saved.txt";
    chooser.answer(path.string());
    ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kSaveId);
    EXPECT_EQ(readFile(path), text::utf8ToGbk("回答\r\nab\r\nc"));
}

// A name given without an extension is saved as a text file; one with an extension (any) is
// taken as given.
TEST_F(MessageWindowTest, ANameWithoutAnExtensionIsSavedAsATextFile) {
    window.AppendText("saved\r\n");
    window.ShowMessageWindow();
    const struct {
        const char* given;
        const char* saved;
    } cases[] = {
        {"log", "log.txt"},
        {"log.txt", "log.txt"},
        {"log.csv", "log.csv"},
        {"dot.d/name", "dot.d/name.txt"},  // a dot in the folder is no extension of the file
    };
    std::filesystem::create_directories(folder / "dot.d");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::filesystem::remove(folder / c.saved);
        chooser.answer((folder / c.given).string());
        ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kSaveId);
        EXPECT_EQ(readFile(folder / c.saved), "saved\r\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "log"));
}

// A reply that brings the window up while the user types in a dialog leaves the keyboard with
// the dialog: at its first showing and when it comes back after "关闭".
TEST_F(MessageWindowTest, ShownOverADialogItLeavesTheFocusWhereItWas) {
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QTest::keyClicks(field, "ab");
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        window.AppendText("回答\r\n");
        window.ShowMessageWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.dialog()->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), &dialog);
        EXPECT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), "c");
        ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kCloseId);  // "关闭": hidden
    }
    EXPECT_EQ(field->text(), QStringLiteral("abcc"));
    EXPECT_EQ(window.dialog()->itemText(CReturnInfoDlg::kEditId).find('c'), std::string::npos);
}

TEST_F(MessageWindowTest, AFileThatCannotBeCreatedIsReportedAndTheTextStays) {
    window.AppendText("keep\r\n");
    window.ShowMessageWindow();
    chooser.answer("/nonexistent-folder/saved.txt");
    messages.expect(146);
    ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kSaveId);
    const ui::MessageRequest box = messages.take();
    EXPECT_EQ(box.text, "不能建立文件/nonexistent-folder/saved.txt!");
    EXPECT_EQ(box.caption, "快速数据服务");
    EXPECT_EQ(window.text().currentText(), "keep\r\n");
    EXPECT_EQ(window.dialog()->itemText(CReturnInfoDlg::kEditId), "keep\n");
}

TEST_F(MessageWindowTest, AWriteThatFailsAfterTheFileWasCreatedKeepsTheOldFileAndSaysSo) {
    const std::filesystem::path path = folder / "kept.txt";
    std::ofstream(path, std::ios::binary) << "older file";
    window.AppendText(lines(1, 200));
    window.ShowMessageWindow();
    chooser.answer(path.string());
    messages.expect(0);
    {
        // The disk fills up while the text is written.
        testsupport::ScopedFileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kSaveId);
    }
    const ui::MessageRequest box = messages.take();
    EXPECT_EQ(box.text, "写文件" + path.string() + "失败，文件没有保存！");
    EXPECT_EQ(box.caption, "快速数据服务");
    EXPECT_EQ(readFile(path), "older file");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(window.text().currentText(), lines(1, 200));
}

}  // namespace
