/*
 * Runs small dialogs through a scripted driver or a real event loop and checks how commands reach
 * them: keys, the close box and button clicks end in a command id, which either goes to a
 * registered handler or ends the dialog. Message boxes, file choices and failure reports go to
 * replaceable services, so the tests script the answers in advance, run the code and then inspect
 * what was recorded. The last tests cover menu actions, whose state is worked out by update
 * handlers when a menu opens or on a refresh.
 */
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>

#include "platform/ui/command_router.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/config_home.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {1001, ControlKind::Edit, "", {5, 5, 60, 12}},
    {3, ControlKind::PushButton, "apply", {5, 25, 40, 14}},
    {1, ControlKind::PushButton, "确定", {80, 5, 40, 14}, ui::kDefault},
    {2, ControlKind::PushButton, "取消", {80, 25, 40, 14}},
};
constexpr ui::DialogTemplate kTemplate{902, "测试", 130, 45, kControls};

class TestDialog : public ui::Dialog {
  public:
    TestDialog() : ui::Dialog(kTemplate) {
        onCommand(3, [this] { ++applied; });
    }
    int applied = 0;
    int timerRuns = 0;
    std::string value;

  protected:
    void doDataExchange(ui::DataExchange& dx) override { dx.text(1001, value); }
    void onTimer(int id) override {
        if (id == 1) ++timerRuns;
    }
};

// Captures the layer's reported failures for tests that expect one.
class CaptureFailures {
  public:
    CaptureFailures() {
        // The reporter is installed for the whole program and holds this, so it must be replaced
        // before the object goes; the destructor body does that before messages is destroyed.
        ui::setFailureReporter([this](const std::string& m) { messages.push_back(m); });
    }
    ~CaptureFailures() {
        ui::setFailureReporter([](const std::string& message) { ADD_FAILURE() << message; });
    }
    std::vector<std::string> messages;
};

TEST(Dialog, BuiltFromItsTemplate) {
    TestDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("测试"));
    EXPECT_EQ(dlg.size(), dlg.dialogPixelSize());
    EXPECT_TRUE(dlg.bindingProblems().empty());
}

TEST(Dialog, EscAndTheCloseBoxAreCommandTwoEnterPressesTheDefaultButton) {
    {
        TestDialog dlg;
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            d.type(1001, "abc");
            d.pressEscape();
        });
        EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
        EXPECT_EQ(dlg.value, "");  // Cancel reads nothing
    }
    {
        TestDialog dlg;
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) { d.closeBox(); });
        EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
    }
    {
        TestDialog dlg;
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            d.type(1001, "abc");
            d.pressEnter();
        });
        EXPECT_EQ(runner.run(dlg), ui::IDOK);
        EXPECT_EQ(dlg.value, "abc");
    }
}

// Only the button the template marks is the default one, also once the dialog is shown. Enter on
// a focused push button presses that button; elsewhere it presses the default button; in a
// template without one, Enter is command 1, as on the original platform.
TEST(Dialog, EnterFollowsTheTemplatesDefaultButton) {
    // Asks the buttons themselves rather than the template. In a Qt dialog a focused auto-default
    // button can take over the default mark, so this is checked on opening and again after 3 has
    // had the focus.
    const auto defaults = [](ui::Dialog& dlg) {
        std::vector<int> ids;
        for (const QPushButton* b : dlg.findChildren<QPushButton*>()) {
            if (b->isDefault()) ids.push_back(dlg.idOf(b));
        }
        return ids;
    };
    {
        TestDialog dlg;
        ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
            EXPECT_EQ(defaults(dlg), std::vector<int>{1});
            // With the focus on 3, Enter presses 3 and the dialog stays open; with the focus back
            // on the edit, the same key presses 1 and ends it.
            d.dialog().gotoDlgCtrl(3);
            d.pressEnter();
            EXPECT_EQ(dlg.applied, 1);
            EXPECT_EQ(defaults(dlg), std::vector<int>{1});
            d.dialog().gotoDlgCtrl(1001);
            d.pressEnter();
        });
        EXPECT_EQ(runner.run(dlg), ui::IDOK);
    }
    // Static, because a local class may not use automatic variables of the function around it, and
    // NoDefault passes tmpl to its base. Button 3 comes before 1, so an Enter that took the first
    // button would show up in added.
    static constexpr ui::ControlTemplate controls[] = {
        {1001, ControlKind::Edit, "", {5, 5, 60, 12}},
        {3, ControlKind::PushButton, "增加", {5, 25, 40, 14}},
        {1, ControlKind::PushButton, "退出", {80, 25, 40, 14}},
    };
    static constexpr ui::DialogTemplate tmpl{904, "无默认", 130, 45, controls};
    class NoDefault : public ui::Dialog {
      public:
        NoDefault() : ui::Dialog(tmpl) {
            onCommand(3, [this] { ++added; });
        }
        int added = 0;
    };
    {
        NoDefault dlg;
        ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
            EXPECT_EQ(defaults(dlg), std::vector<int>{});
            d.type(1001, "x");
            d.pressEnter();
        });
        EXPECT_EQ(runner.run(dlg), ui::IDOK);
        EXPECT_EQ(dlg.added, 0);
    }
    {
        // Command 1 stays refused while its button is disabled.
        NoDefault dlg;
        ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
            d.dialog().enableItem(1, false);
            d.type(1001, "x");
            d.pressEnter();
            EXPECT_FALSE(d.ended());
            d.pressEscape();
        });
        EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
        EXPECT_EQ(dlg.added, 0);
    }
}

TEST(Dialog, ADialogCanGiveCommandTwoAnotherMeaning) {
    class ClearDialog : public TestDialog {
      public:
        ClearDialog() {
            // A handler for command 2 takes the place of ending the dialog, so Esc, the close box
            // and the button each just count.
            onCommand(ui::IDCANCEL, [this] { ++clears; });
        }
        int clears = 0;
    } dlg;
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        d.pressEscape();
        d.closeBox();
        d.press(2);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(dlg.clears, 3);
        d.press(3);
        d.press(1);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDOK);
    EXPECT_EQ(dlg.applied, 1);
}

TEST(Dialog, ExecRunnerEndsOnARealMouseClickOnOk) {
    TestDialog dlg;
    dlg.value = "初值";
    // The callback is queued before run() and delivered once the dialog's event loop is turning,
    // when the dialog is open. run() blocks until the dialog ends, so the click could not be
    // written after it.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.itemText(1001), "初值");
        QTest::mouseClick(static_cast<QPushButton*>(dlg.item(1)), Qt::LeftButton);
    });
    ui::ExecDialogRunner runner;
    EXPECT_EQ(runner.run(dlg), ui::IDOK);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(Dialog, AFailedExchangeInASelectionHandlerKeepsThePreviousEntry) {
    static constexpr ui::ControlTemplate controls[] = {
        {1110, ControlKind::ListBox, "", {5, 5, 50, 40}},
        {1111, ControlKind::Edit, "", {60, 5, 40, 12}},
        {2, ControlKind::PushButton, "取消", {60, 25, 40, 14}},
    };
    static constexpr ui::DialogTemplate tmpl{903, "list", 110, 50, controls};
    class ListDialog : public ui::Dialog {
      public:
        ListDialog() : ui::Dialog(tmpl) {
            // Selecting another entry first saves the fields of the entry in shown. When that
            // works, shown moves to the new entry and the call returns true; when it fails, the
            // selection goes back to the old entry.
            onNotify(1110, ui::Notify::SelChange, [this] {
                if (exchangeForSelection(1110, shown)) ++switches;
            });
        }
        int shown = 0;
        int switches = 0;
        std::uint32_t port = 5001;

      protected:
        bool onInitDialog() override {
            for (const char* s : {"1", "2", "3"}) addString(1110, s);
            setCurSel(1110, 0);
            return ui::Dialog::onInitDialog();
        }
        void doDataExchange(ui::DataExchange& dx) override { dx.text(1111, port); }
    } dlg;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService install(messages);
    messages.expect(61719);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        d.select(1110, 2);
        EXPECT_EQ(dlg.shown, 2);
        // port is still 5001 at the first switch, so that one succeeds and counts 1. Emptying the
        // field makes the next exchange fail, and the switch from 2 to 1 is undone without being
        // counted.
        d.type(1111, "");
        d.select(1110, 1);
        EXPECT_EQ(d.selection(1110), 2);  // the entry being edited stays selected and shown
        EXPECT_EQ(d.focus(), 1111);
        EXPECT_EQ(dlg.switches, 1);
        d.press(2);
    });
    runner.run(dlg);
    EXPECT_TRUE(messages.scriptDone());
}

TEST(Dialog, TimersRunOnlyWhileSet) {
    TestDialog dlg;
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        EXPECT_FALSE(d.dialog().fireTimer(1));
        d.dialog().setTimer(1, 100);
        // fireTimer() runs the timer handler at once, so the test does not wait for the interval;
        // it returns false for a timer that is not set.
        EXPECT_TRUE(d.fireTimer(1));
        EXPECT_TRUE(d.fireTimer(1));
        d.dialog().stopTimer(1);
        EXPECT_FALSE(d.dialog().fireTimer(1));
        d.press(2);
    });
    runner.run(dlg);
    EXPECT_EQ(dlg.timerRuns, 2);
}

TEST(Dialog, ModelessEndHidesAndShowsAgain) {
    TestDialog dlg;
    dlg.showModeless();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.userClick(1));
    EXPECT_FALSE(dlg.isVisible());
    // Ending a modeless dialog hides it but keeps the object; showing it again also clears the
    // ended state, so it can be reused.
    dlg.showModeless();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.ended());
    dlg.hide();
}

TEST(ScriptedRunner, ReportsADialogLeftOpenAClickOnADisabledButtonAndABadId) {
    CaptureFailures failures;
    class BadDialog : public TestDialog {
      public:
        BadDialog() {
            onCommand(1234, [] {});
        }
    } dlg;
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        d.dialog().enableItem(1, false);
        EXPECT_FALSE(d.press(1));
    });
    EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
    // The refused press is reported during the script, so it comes first; the bad id from the
    // constructor and the dialog left open follow. A script that returns without ending the dialog
    // yields IDCANCEL.
    ASSERT_EQ(failures.messages.size(), 3u);
    EXPECT_NE(failures.messages[0].find("disabled"), std::string::npos);
    EXPECT_NE(failures.messages[1].find("onCommand(1234)"), std::string::npos);
    EXPECT_NE(failures.messages[2].find("left the dialog open"), std::string::npos);
}

TEST(MessageService, ScriptedBoxesAnswerAndUnscriptedOnesFail) {
    // Static: the installed table is used after this test too.
    static constexpr text::StringEntry entries[] = {
        {146, "不能建立文件%s!"}, {241, "重启?"}, {57344, "快速数据服务"}};
    static const text::StringTable table(entries);
    ui::setAppStrings(table, 57344);
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService install(messages);
    int opened = 0;
    messages.whileOpen = [&](const ui::MessageRequest&) { ++opened; };
    messages.expect(241, ui::IDYES);
    messages.expect(146);
    EXPECT_TRUE(ui::askYesNo(241));
    ui::showFormatted(146, {"/x/y.txt"});
    const ui::MessageRequest question = messages.take();
    EXPECT_EQ(question.buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(question.caption, "快速数据服务");
    EXPECT_EQ(messages.take().text, "不能建立文件/x/y.txt!");
    EXPECT_EQ(opened, 2);

    CaptureFailures failures;
    EXPECT_FALSE(ui::askYesNo(241));  // unscripted: failed and answered No
    messages.expect(146);
    EXPECT_EQ(ui::showString(241), ui::IDOK);  // another box than the script's
    EXPECT_EQ(failures.messages.size(), 2u);
    // A text whose arguments do not fit is shown as it stands, never used as a format.
    messages.expect(146);
    // The %s needs a text and gets the number 5; filling it as a C format would read the number as
    // a pointer.
    ui::showFormatted(146, {5});
    EXPECT_EQ(messages.shown().back().text, "不能建立文件%s!");
}

TEST(MessageService, ScriptedBoxesNeverShownAreReportedOnResetAndAtTheEnd) {
    // Declared outside the inner block so that it is still gathering when the message service is
    // destroyed at the end of that block and reports its leftovers.
    CaptureFailures failures;
    {
        ui::ScriptedMessageService messages;
        messages.expect(241, ui::IDYES);
        messages.expect(0);
        messages.expect(146);
        ui::MessageRequest question;
        question.stringId = 241;
        question.buttons = ui::MessageButtons::YesNo;
        EXPECT_EQ(messages.show(question), ui::IDYES);
        EXPECT_FALSE(messages.scriptDone());
        EXPECT_EQ(messages.leftover(), (std::vector<int>{0, 146}));
        EXPECT_TRUE(failures.messages.empty());
        // reset() reports the leftovers and empties both the script and the record of shown boxes,
        // so the next row starts afresh.
        messages.reset();  // the next row of a table
        ASSERT_EQ(failures.messages.size(), 1u);
        EXPECT_NE(failures.messages[0].find("never shown: 0, 146"), std::string::npos)
            << failures.messages[0];
        EXPECT_TRUE(messages.scriptDone());
        EXPECT_TRUE(messages.shown().empty());
        messages.expect(146);
    }
    ASSERT_EQ(failures.messages.size(), 2u);
    EXPECT_NE(failures.messages[1].find("never shown: 146"), std::string::npos) << failures.messages[1];
}

TEST(FileChooser, FiltersConvertAndScriptedAnswersAreRecorded) {
    // The patterns show once, in the text's own brackets, as Qt is given them.
    EXPECT_EQ(ui::qtFileFilter("所有文件(*.*)|*.*||"), QStringLiteral("所有文件(*)"));
    EXPECT_EQ(ui::qtFileFilter("文本文件(*.txt)|*.txt|"), QStringLiteral("文本文件(*.txt)"));
    // Pairs of text and patterns become entries split by ";;", and patterns split by ";" become
    // patterns split by spaces. The bracket in the text is rewritten: "(*.XML)" turns into "(*.XML
    // *.xml)". The pattern *.* becomes *, since *.* as a plain wildcard would leave out names
    // without a dot.
    EXPECT_EQ(
        ui::qtFileFilter("正弦标定参数文件(*.cal)|*.cal|配置文件(*.XML)|*.XML;*.xml|全部文件(*.*)|*.*||"),
        QStringLiteral("正弦标定参数文件(*.cal);;配置文件(*.XML *.xml);;全部文件(*)"));
    EXPECT_EQ(ui::qtFileFilter("文本|*.txt||"), QStringLiteral("文本 (*.txt)"));
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser install(chooser);
    chooser.answer("/tmp/out.txt");
    // An empty optional stands for a chooser closed without a file.
    chooser.answer(std::nullopt);
    ui::FileRequest request;
    request.filter = "所有文件(*.*)|*.*||";
    EXPECT_EQ(ui::fileChooser().choose(nullptr, request), "/tmp/out.txt");
    EXPECT_EQ(ui::fileChooser().choose(nullptr, request), std::nullopt);
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].filter, request.filter);
}

// Qt's file dialog (the one the program runs where the platform offers none) opens with its
// dates whole, for a save and an open alike, even when an earlier dialog was left with its date
// column narrowed (Qt keeps the columns of the last dialog in the user's settings).
TEST(FileChooser, TheDialogsDateColumnFitsTheDates) {
    // The narrowed column is kept in the user's settings, so the test works with a config folder
    // of its own.
    testsupport::ScopedConfigHome settings;
    testsupport::TempFolder temp;
    // One file is enough to give the date column a row to measure; the stream is a temporary, so
    // the file is closed at the end of the statement.
    std::ofstream(temp.path() / "KOVRA_20261218_081000.evt") << "x";
    for (const ui::FileRequest::Kind kind : {ui::FileRequest::Kind::Save, ui::FileRequest::Kind::Open}) {
        ui::FileRequest request;
        request.kind = kind;
        request.filter = "所有文件(*.*)|*.*||";
        request.defaultName = temp.path().string();
        {
            // A dialog the user left with the date column narrowed.
            QFileDialog earlier(nullptr, QString(), QString::fromStdString(temp.path().string()));
            earlier.setOption(QFileDialog::DontUseNativeDialog);
            earlier.setViewMode(QFileDialog::Detail);
            // Column 3 holds the dates. The block ends right after, because Qt writes the settings
            // when the dialog is destroyed, and the next dialog must find them.
            earlier.findChild<QTreeView*>(QStringLiteral("treeView"))->header()->resizeSection(3, 30);
        }
        const std::unique_ptr<QFileDialog> dialog = ui::makeFileDialog(nullptr, request);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        // Qt's file system model reads the folder in the background, so the row appears some time
        // after show().
        ASSERT_TRUE(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) > 0; }));
        QApplication::processEvents();
        // sizeHintForColumn() is protected in QTreeView but public in its base QAbstractItemView,
        // hence the cast.
        const int needed = static_cast<QAbstractItemView*>(details)->sizeHintForColumn(3);
        // Proves that 30 is too narrow; otherwise a column left at 30 could pass the next check.
        EXPECT_GT(needed, 30);
        EXPECT_GE(details->header()->sectionSize(3), needed) << static_cast<int>(kind);
    }
}

TEST(CommandRouter, UpdateHandlersDecideStateWhenAMenuOpensAndOnRefresh) {
    static constexpr text::StringEntry entries[] = {{32829, "打开对话窗口，显示已经查询到的数据采集器信息"},
                                                    {32900, "连接或断开\n连接/断开"}};
    static const text::StringTable table(entries);
    ui::setAppStrings(table, 57344);
    ui::CommandRouter router;
    bool connected = false;
    int runs = 0;
    QAction* connect = router.action(32900, "开始连接(&C)");
    QAction* open = router.action(32829, "打开消息窗口(&W)");
    QAction* orphan = router.action(40000, "no handler");
    router.onCommand(32900, [&] { ++runs; });
    // The update handlers capture connected by reference, but changing the variable does not touch
    // the actions by itself: the new state shows once the menu opens or refresh() is called.
    router.onUpdate(32900, [&](ui::CommandUi& cmd) {
        cmd.setText(connected ? "断开连接(&C)" : "开始连接(&C)");
        cmd.setCheck(connected ? 1 : 0);
    });
    router.onCommand(32829, [&] { ++runs; });
    router.onUpdate(32829, [&](ui::CommandUi& cmd) { cmd.enable(connected); });
    // The string for a command id has two parts: before the line break the status bar text, after
    // it the tooltip.
    EXPECT_EQ(connect->statusTip(), QStringLiteral("连接或断开"));
    EXPECT_EQ(connect->toolTip(), QStringLiteral("连接/断开"));
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_FALSE(open->isEnabled());
    // Refused because connected is false; the count of 1 after trigger() below confirms that the
    // handler did not run here.
    EXPECT_FALSE(router.execute(32829));

    QMenu menu;
    menu.addAction(connect);
    menu.addAction(open);
    router.attachMenu(&menu);
    connected = true;
    emit menu.aboutToShow();
    EXPECT_EQ(connect->text(), QStringLiteral("断开连接(&C)"));
    EXPECT_TRUE(connect->isChecked());
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    EXPECT_EQ(runs, 1);
    connected = false;
    router.refresh();
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(connect->isChecked());
}

// A radio state shows the menu's radio mark (a bullet), not a check mark, and clears again.
TEST(CommandRouter, ARadioStateShowsTheRadioMark) {
    struct Menu : QMenu {
        // initStyleOption() is protected, so a subclass exposes it. The option shows what the menu
        // would draw, which the action's own state does not tell.
        QStyleOptionMenuItem option(QAction* a) {
            QStyleOptionMenuItem o;
            initStyleOption(&o, a);
            return o;
        }
    } menu;
    ui::CommandRouter router;
    bool on = false;
    QAction* display = router.action(32771, "波形显示(&M)");
    QAction* labels = router.action(32856, "幅度显示(&L)");
    router.onCommand(32771, [&] { on = !on; });
    router.onUpdate(32771, [&](ui::CommandUi& cmd) { cmd.setRadio(on); });
    router.onCommand(32856, [] {});
    router.onUpdate(32856, [](ui::CommandUi& cmd) { cmd.setCheck(1); });
    QPixmap bitmap(16, 16);
    bitmap.fill(Qt::red);
    display->setIcon(QIcon(bitmap));  // a toolbar picture, which a menu would show instead of the mark
    menu.addAction(display);
    menu.addAction(labels);
    router.attachMenu(&menu);
    EXPECT_EQ(menu.option(labels).checkType, QStyleOptionMenuItem::NonExclusive);
    EXPECT_TRUE(menu.option(labels).checked);
    // Exclusive is drawn as a radio mark and NonExclusive as a check mark.
    EXPECT_EQ(menu.option(display).checkType, QStyleOptionMenuItem::Exclusive);
    EXPECT_FALSE(menu.option(display).checked);
    EXPECT_TRUE(menu.option(display).icon.isNull());
    display->trigger();
    // trigger() runs the command, which flips on; the mark is brought in line when the update
    // handler runs as the menu opens.
    emit menu.aboutToShow();
    EXPECT_TRUE(display->isChecked());
    EXPECT_TRUE(menu.option(display).checked);
    display->trigger();  // the handler turns it off: the mark goes, the radio look stays
    emit menu.aboutToShow();
    EXPECT_FALSE(display->isChecked());
    EXPECT_EQ(menu.option(display).checkType, QStyleOptionMenuItem::Exclusive);
}

}  // namespace
