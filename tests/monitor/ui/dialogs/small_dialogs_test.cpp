// Dialogs 170 (FTP login), 135 (save mode), 152 (prompt) and the password question.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <iterator>
#include <string>
#include <string_view>

#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/dialogs/password_prompt_dlg.h"
#include "monitor/ui/dialogs/prompt_dlg.h"
#include "monitor/ui/dialogs/save_mode_dlg.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"

namespace {

// Plays scripted users against the FTP login, save mode, prompt and password dialogs and checks
// what each hands back. Some tests run a dialog object directly, so that its values can be read
// after it closes. Others install the runner and call the run function, which builds its own
// dialog and returns nothing, or false, on Cancel. Message boxes go to the fixture's scripted
// service: a test queues the expected boxes before the run and takes them afterwards in the order
// shown.
class SmallDialogs : public ::testing::Test {
  protected:
    void SetUp() override { monitor::installDialogLayer(); }
    // Declared before installMessages, which is built from it: members are constructed in order
    // and destroyed in reverse, so the service outlives its installation.
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(SmallDialogs, FtpLoginWithNoSiteStartsEmptyAndTakesWhatWasTyped) {
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(1009), "");
        EXPECT_EQ(d.text(1186), "");
        EXPECT_EQ(d.text(1011), "");
        d.type(1009, "192.168.1.20");
        d.type(1186, "my user");  // a blank stays inside one argument of the tool
        d.type(1011, "密码pw");
        d.press(ui::IDOK);
    });
    // runFtpLoginDialog builds its dialog itself, so the runner has to be installed before the
    // call rather than given the dialog.
    ui::ScopedDialogRunner install(runner);
    const std::optional<FtpLogin> login = runFtpLoginDialog({});
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->address, "192.168.1.20");
    EXPECT_EQ(login->user, "my user");
    EXPECT_EQ(login->password, "密码pw");
}

TEST_F(SmallDialogs, FtpLoginRefusesAnEmptyAddressAndAPasswordLongerThanTheToolReads) {
    // The 127 bytes fit the limit exactly, so the first OK can fail on the address alone.
    CFtpLoginDlg dlg(FtpLogin{"", "u", std::string(127, 'p')});
    // The password edit takes no more than 127 GBK bytes from typing; a longer stored one is
    // refused with the framework's length message.
    messages.expect(0);  // the empty address
    messages.expect(61716);
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().editLimits(1011).maxBytes, 127u);
        d.press(ui::IDOK);  // empty address: a message, then the dialog stays open, focus on the address
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), 1009);
        d.type(1009, "10.0.0.1");
        // setItemText gets past the limit that type() obeys, which is how an overlong stored
        // password is imitated: 124 + 2 × 2 = 128 bytes.
        d.dialog().setItemText(1011, std::string(124, 'p') + "密码");  // 128 GBK bytes
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), 1011);
        // 126 + 2 = 128 bytes, so the last character is dropped and the field keeps the 126
        // letters. That is short enough for the next OK, and it is the password checked at the
        // end.
        EXPECT_FALSE(d.type(1011, std::string(126, 'p') + "密"));  // the edit refuses the 128th byte
        d.press(ui::IDOK);
    });
    std::vector<std::string> refused;
    // The driver reports refused typing as a failure, which would fail this test. The reports are
    // collected here instead, so that exactly one can be demanded.
    ui::setFailureReporter([&](const std::string& m) { refused.push_back(m); });
    EXPECT_EQ(runner.run(dlg), ui::IDOK);
    // The reporter is global and the one above refers to a local vector, so it is replaced before
    // that vector goes away and before an ASSERT can leave the test early.
    ui::setFailureReporter([](const std::string& message) { ADD_FAILURE() << message; });
    ASSERT_EQ(refused.size(), 1u);  // the refused typing, reported by the driver
    EXPECT_EQ(messages.take().text, CFtpLoginDlg::kNoAddressText);
    EXPECT_EQ(messages.take().text, "“请填入不多于127个的字符。”");
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(dlg.values().password, std::string(126, 'p'));
}

TEST_F(SmallDialogs, FtpLoginRefusesABlankAddressAndALineBreakInThePasswordWithAMessage) {
    // The password goes to the tool as one line: a carriage return or a line feed (from a stored
    // site, or pasted) would end it early and hand the tool further lines.
    struct Case {
        const char* address;
        std::string password;
        std::string_view message;
        int focus;
    };
    // An address of blanks counts as empty. The line breaks stand in the middle, at the end and at
    // the start of the password, so checking one position would not be enough.
    const Case cases[] = {
        {"", "pw", CFtpLoginDlg::kNoAddressText, 1009},
        {" \t ", "pw", CFtpLoginDlg::kNoAddressText, 1009},
        {"10.0.0.1", "pw\nQUIT", CFtpLoginDlg::kPasswordLineBreakText, 1011},
        {"10.0.0.1", "pw\r", CFtpLoginDlg::kPasswordLineBreakText, 1011},
        {"10.0.0.1", "\r\npw", CFtpLoginDlg::kPasswordLineBreakText, 1011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("address \"") + c.address + "\"");
        CFtpLoginDlg dlg(FtpLogin{c.address, "u", c.password});
        messages.expect(0);
        ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(d.focus(), c.focus);
            // The first OK has used up the one expected box, so the second OK has to pass without
            // showing another.
            EXPECT_TRUE(messages.scriptDone());
            // Both fields get good values whichever one was at fault, so the same script serves
            // each row.
            d.dialog().setItemText(1009, "10.0.0.1");
            d.dialog().setItemText(1011, "pw");
            d.press(ui::IDOK);
        });
        EXPECT_EQ(runner.run(dlg), ui::IDOK);
        const ui::MessageRequest box = messages.take();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.buttons, ui::MessageButtons::Ok);
        EXPECT_EQ(dlg.values().password, "pw");
    }
    // shown() still counts the boxes already taken, which gives the total over the five runs.
    EXPECT_EQ(messages.shown().size(), std::size(cases));  // one box each, none on the good OK
}

TEST_F(SmallDialogs, SaveModeShowsTheModeAndKeepsTheMemberInStepWithTheRadios) {
    const monitor::SaveModeSettings current{"/data/Rec", 1, 1};
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(1025), ui::kUnchecked);
        EXPECT_EQ(d.checked(1026), ui::kChecked);
        EXPECT_EQ(d.checked(1027), ui::kChecked);
        EXPECT_EQ(d.text(1028), "/data/Rec");
        d.press(1025);
        // 1025 and 1026 exclude each other, while 1027 is independent: the second value goes from
        // 1 to 0 and the third stays 1.
        EXPECT_EQ(d.checked(1026), ui::kUnchecked);
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(runner);
    const auto chosen = runSaveModeDialog(current);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (monitor::SaveModeSettings{"/data/Rec", 0, 1}));
}

TEST_F(SmallDialogs, SaveModeBrowseSetsTheFolderOnlyAndCancelChangesNothing) {
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser(chooser);
    // The answers are used up in order: the first browse is cancelled, the second picks a folder.
    chooser.answer(std::nullopt);
    chooser.answer("/home/u/数据");
    {
        CSaveModeDlg dlg(monitor::SaveModeSettings{"/data", 0, 0});
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            d.press(1027);  // the user's click on "分道" before browsing survives it
            d.press(1029);  // cancelled
            EXPECT_EQ(d.text(1028), "/data");
            d.press(1029);
            EXPECT_EQ(d.text(1028), "/home/u/数据");
            EXPECT_EQ(d.checked(1027), ui::kChecked);
            d.press(ui::IDOK);
        });
        EXPECT_EQ(runner.run(dlg), ui::IDOK);
        // The browse changed the folder, and the earlier click on 1027 still arrives as the last
        // 1.
        EXPECT_EQ(dlg.settings(), (monitor::SaveModeSettings{"/home/u/数据", 0, 1}));
        ASSERT_EQ(chooser.requests().size(), 2u);
        EXPECT_EQ(chooser.requests()[0].kind, ui::FileRequest::Kind::Folder);
        // The chooser opens at the folder the dialog shows at that moment.
        EXPECT_EQ(chooser.requests()[0].defaultName, "/data");
    }
    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) {
        // A changed radio before Cancel shows that the edit is dropped and not handed over in
        // part.
        d.press(1026);
        d.press(ui::IDCANCEL);
    });
    ui::ScopedDialogRunner install(cancel);
    EXPECT_EQ(runSaveModeDialog(monitor::SaveModeSettings{"/data", 0, 0}), std::nullopt);
}

TEST_F(SmallDialogs, SaveModeRefusesAFolderPathLongerThanTheLimit) {
    // One byte more than the 4095 the message names.
    CSaveModeDlg dlg(monitor::SaveModeSettings{std::string(4096, 'd'), 0, 0});
    messages.expect(61716);
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), 1028);
        // Typing replaces the whole text, so nothing of the overlong path is left for the second
        // OK.
        d.type(1028, "/data/new");
        d.press(ui::IDOK);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDOK);
    EXPECT_EQ(messages.take().text, "“请填入不多于4095个的字符。”");
    EXPECT_EQ(dlg.settings().dataFolder, "/data/new");
}

TEST_F(SmallDialogs, PromptShowsTheQuestionAndConfirmsWithArgumentZero) {
    const std::string question = "是否立即启动脉冲标定?\n如果需要立即启动标定，按“确定”按钮。";
    CPromptDlg dlg(question);
    ui::ScriptedDialogRunner ok([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(1079), question);
        // Enter has to act as OK here, and Escape as Cancel further down.
        d.pressEnter();
    });
    EXPECT_EQ(ok.run(dlg), ui::IDOK);
    EXPECT_EQ(dlg.argument(), 0);
    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) { d.pressEscape(); });
    ui::ScopedDialogRunner install(cancel);
    EXPECT_FALSE(runPromptDialog(question));
}

TEST_F(SmallDialogs, PasswordPromptShowsTheQuestionMasksTheAnswerAndCancelGivesNone) {
    const std::string question = "台站S1保存的密码无法读取，请输入登录密码：";
    ui::ScriptedDialogRunner ok([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CPasswordPromptDlg::kPromptId), question);
        auto* edit = d.dialog().findChild<QLineEdit*>();
        // A failed ASSERT inside the script leaves only the lambda, not the test; it stops the
        // null pointer from being used on the next line.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(d.type(CPasswordPromptDlg::kPasswordId, "typed 密码"));
        d.pressEnter();
    });
    {
        // The inner block takes this runner out again before the cancelling one is installed.
        ui::ScopedDialogRunner install(ok);
        EXPECT_EQ(runPasswordPrompt(question), std::optional<std::string>("typed 密码"));
    }
    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) {
        d.type(CPasswordPromptDlg::kPasswordId, "typed");
        d.pressEscape();
    });
    ui::ScopedDialogRunner install(cancel);
    // The typed text is dropped: the caller gets no answer at all, not an empty one.
    EXPECT_EQ(runPasswordPrompt(question), std::nullopt);
}

}  // namespace
