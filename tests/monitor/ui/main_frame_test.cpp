/*
 * Drives a real main frame through command numbers and session signals, then reads the outcome
 * from its menus, toolbar, panes and status panel. The fixture connects the frame's session to the
 * frame, and tests that need data attach a scripted document to that session. Data then takes a
 * fixed path: initial update, display switched on with 32771, blocks or replies pushed, and
 * PumpNewData to carry them to the widgets. Other tests call the panel's setters or the pie
 * directly and check the formatted text or the painted pixels.
 */
#include "monitor/ui/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include "monitor/core/display/status_panel_rules.h"
#include "monitor/ui/main_toolbar.h"
#include "monitor/ui/plenvar_app.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/status_panel_bar.h"
#include "monitor/ui/storage_pie_wnd.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/ui/scripted_message_service.h"
#include "scripted_session.h"

namespace {

// Each test gets its own frame, so checked items, titles and field texts do not carry over from
// one test to the next.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override { connectSessionToFrame(frame_); }
    // The field is used without a null check, so the number must be one the panel has, such as
    // 1277 to 1287.
    QString text(int id) const { return frame_.statusPanel()->field(id)->text(); }

    // Declared before the frame because Qt widgets need a living application object; members are
    // destroyed in reverse order, so the frame goes first.
    testsupport::QtAppGuard app_;
    CMainFrame frame_;
};

TEST_F(FrameTest, HasMenusToolbarPanesAndTheStatusPanel) {
    EXPECT_EQ(frame_.windowTitle(), QString::fromUtf8("快速数据服务"));
    // The state is a set of flags, so the maximized bit is tested alone.
    EXPECT_TRUE(frame_.windowState() & Qt::WindowMaximized);

    QStringList popups;
    for (QAction* a : frame_.menuBar()->actions()) popups << a->text();
    EXPECT_EQ(popups, QStringList({"文件(&F)", "连接(&C)", "运行(&R)", "显示(&V)", "查询(&Q)", "设置(&S)",
                                   "标定(&B)", "系统(&Y)", "帮助(&H)"}));
    QMenu* run = frame_.popupMenu("运行(&R)");
    ASSERT_NE(run, nullptr);
    // Menu and toolbar hold the same action object, so a change of its text, mark or enabled state
    // shows in both places.
    EXPECT_EQ(run->actions().first(), frame_.commandAction(32771));

    // Toolbar: the button commands in order (separator at position 4), then box 101 and box 102.
    QList<QAction*> tools = frame_.toolBar()->actions();
    ASSERT_EQ(tools.size(), 15);
    // The 0 marks the separator's place in the table; the other entries are command numbers looked
    // up in the frame.
    const int ids[] = {32779, 32781, 32771, 57603, 0, 32773, 32774, 32776, 32912};
    for (int i = 0; i < 9; ++i) {
        if (ids[i] == 0) {
            EXPECT_TRUE(tools[i]->isSeparator());
        } else {
            EXPECT_EQ(tools[i], frame_.commandAction(ids[i])) << i;
            EXPECT_FALSE(tools[i]->icon().isNull()) << i;
        }
    }
    EXPECT_EQ(frame_.commandAction(32779)->toolTip(), "连接管理");
    EXPECT_EQ(frame_.commandAction(32779)->statusTip(), "增加、修改、删除连接，选择当前连接");
    // The boxes are found by object name, which is their control number written as text.
    QLineEdit* box101 = frame_.toolBar()->findChild<QLineEdit*>("101");
    QLineEdit* box102 = frame_.toolBar()->findChild<QLineEdit*>("102");
    ASSERT_NE(box101, nullptr);
    ASSERT_NE(box102, nullptr);
    EXPECT_TRUE(box101->isReadOnly());
    EXPECT_EQ(box101->width(), 200);
    EXPECT_EQ(box102->width(), 350);

    // Status bar panes; the status panel with its fields and the pie.
    frame_.SetStatusPaneText(2, "已经建立连接!");
    // Both panes are set before either is read, so a write to one that disturbed the other would
    // show.
    frame_.SetStatusPaneText(1, "存盘：");
    EXPECT_EQ(frame_.statusPaneText(2), "已经建立连接!");
    EXPECT_EQ(frame_.statusPaneText(1), "存盘：");
    for (int id = 1277; id <= 1287; ++id) EXPECT_NE(frame_.statusPanel()->field(id), nullptr) << id;
    ASSERT_NE(frame_.statusPanel()->storagePie(), nullptr);
    EXPECT_EQ(frame_.centralWidget(), frame_.view());

    frame_.setDocumentTitle("演示台");
    EXPECT_EQ(frame_.windowTitle(), QString::fromUtf8("演示台 - 快速数据服务"));
}

// What the session adapter tells reaches the frame's parts as the program connects them.
TEST_F(FrameTest, TheSessionsSignalsReachTheTitlePanesToolbarAndStatusPanel) {
    SessionAdapter& session = *frame_.session();
    session.setDocumentTitle("演示台");
    EXPECT_EQ(frame_.windowTitle(), QString::fromUtf8("演示台 - 快速数据服务"));
    session.showStatusPaneText(2, "已经建立连接!");
    EXPECT_EQ(frame_.statusPaneText(2), "已经建立连接!");
    // The box is filled first; otherwise the empty text after the clear would prove nothing.
    frame_.toolBar()->infoBox()->setText("x");
    session.clearToolbarReadOnlyBox();
    EXPECT_EQ(frame_.toolBar()->infoBox()->text(), "");
    session.showVoltages(12.5f, 11.25f, 3.0f, 4.0f);
    session.showTemperature(23.456f);
    session.showTimeErrors(-12.5f, 0.25f, true);
    session.showStorage(1000.0f, 250.0f);
    EXPECT_EQ(text(1286), "12.500");
    EXPECT_EQ(text(1283), "23.456");
    EXPECT_EQ(text(1285), "-12.500");
    EXPECT_FLOAT_EQ(frame_.statusPanel()->storagePie()->fraction(), 0.75f);
    session.clearStatusPanelValues();
    EXPECT_EQ(text(1283), "");

    // A tick of blocks: the toolbar's time and the level fields.
    testsupport::ScriptedSession doc(session);
    // The order matters: the command needs the document's initial update, and the display has to
    // be on before the blocks are pumped.
    session.OnInitialUpdate();
    ASSERT_TRUE(frame_.executeCommand(32771));
    doc.pushBlocks(1, 800);
    session.PumpNewData();
    // The prefix stops before the day's last digit, so a time zone that moves the block from the
    // 14th to the 15th still matches.
    EXPECT_TRUE(frame_.toolBar()->timeBox()->text().startsWith("2023-11-1"));
    for (int id : {1277, 1278, 1279, 1280, 1281, 1282}) EXPECT_FALSE(text(id).isEmpty()) << id;
}

TEST_F(FrameTest, UpdateHandlersFollowTheDocumentAndTheView) {
    QAction* display = frame_.commandAction(32771);
    frame_.refreshCommands();
    EXPECT_FALSE(display->isEnabled());                      // no document
    EXPECT_FALSE(frame_.commandAction(32790)->isEnabled());  // a command nobody handles

    testsupport::ScriptedSession doc(*frame_.session());
    frame_.session()->OnInitialUpdate();
    // The link state alone decides here: 0 leaves the command disabled, 1 enables it. The action
    // shows the change only after refreshCommands.
    doc.link().state = 0;
    frame_.refreshCommands();
    EXPECT_FALSE(display->isEnabled());
    doc.link().state = 1;
    frame_.refreshCommands();
    EXPECT_TRUE(display->isEnabled());
    EXPECT_EQ(display->text(), "波形显示(&M)");
    EXPECT_FALSE(display->isChecked());

    // There is no refreshCommands after this call: the item's new text and mark must follow from
    // running the command itself.
    ASSERT_TRUE(frame_.executeCommand(32771));
    EXPECT_TRUE(frame_.view()->displayOn());
    EXPECT_EQ(display->text(), "停止显示(&S)");
    EXPECT_TRUE(display->isChecked());
    // The radio mark: an action of an exclusive group, drawn with a bullet.
    ASSERT_NE(display->actionGroup(), nullptr);
    EXPECT_TRUE(display->actionGroup()->isExclusive());

    // Hint 105 while drawing: the display turns off and the item reads "波形显示(&M)" unmarked.
    frame_.session()->viewHint(monitor::ViewHint::LinkStopped);
    EXPECT_FALSE(frame_.view()->displayOn());
    EXPECT_EQ(display->text(), "波形显示(&M)");
    EXPECT_FALSE(display->isChecked());

    QAction* centre = frame_.commandAction(32776);
    EXPECT_TRUE(centre->isEnabled());
    // Switching 32912 on disables 32776, and executeCommand then returns false for it instead of
    // running it.
    ASSERT_TRUE(frame_.executeCommand(32912));
    EXPECT_TRUE(frame_.commandAction(32912)->isChecked());
    EXPECT_FALSE(centre->isEnabled());
    EXPECT_FALSE(frame_.executeCommand(32776));
    ASSERT_TRUE(frame_.executeCommand(32856));
    EXPECT_TRUE(frame_.commandAction(32856)->isChecked());

    // Hints 106 and 107 drive the watchdog timer.
    frame_.session()->viewHint(monitor::ViewHint::AttemptStarted);
    EXPECT_TRUE(frame_.session()->timerRunning(5));
    frame_.session()->viewHint(monitor::ViewHint::WatchdogDone);
    EXPECT_FALSE(frame_.session()->timerRunning(5));
}

// Every printing command of the file menu has its handler: print direct (57608, on no menu)
// prints on the view's printer, print setup (57606) is enabled.
TEST_F(FrameTest, PrintSetupAndPrintDirectAreBound) {
    frame_.refreshCommands();
    for (int id : {57606, 57607, 57608, 57609}) EXPECT_TRUE(frame_.commandAction(id)->isEnabled()) << id;
    QMenu* file = frame_.popupMenu("文件(&F)");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(frame_.commandAction(57606)));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Output goes to a PDF file, so the test needs no real printer. The format and file name must
    // be set before the command prints.
    frame_.view()->printer().setOutputFormat(QPrinter::PdfFormat);
    frame_.view()->printer().setOutputFileName(dir.filePath("direct.pdf"));
    ASSERT_TRUE(frame_.executeCommand(57608));
    EXPECT_TRUE(QFile::exists(dir.filePath("direct.pdf")));
}

TEST_F(FrameTest, StatusPanelSettersShowTheirValues) {
    CStatusPanelBar& panel = *frame_.statusPanel();
    // The first argument picks the field: 1 to 3 give 1277 to 1279, and a negative row starts at
    // 1280. The expected texts fit a division by 400 when the last argument is 1 and by 500 when
    // it is 2: 2000 / 400 = 5, 1234 / 500 = 2.468, shown as 2.47, and 12345678 / 400 is about
    // 30864, shown as 3.09E+04.
    panel.ShowLevel(1, 2000, 1);
    panel.ShowLevel(-1, 1234, 2);
    panel.ShowLevel(3, 12345678, 1);
    panel.ShowLevel(5, 99, 1);  // no such row: nothing
    EXPECT_EQ(text(1277), "5");
    EXPECT_EQ(text(1280), "2.47");
    EXPECT_EQ(text(1279), "3.09E+04");
    panel.ShowVoltages(12.5f, 11.25f, 3.0f, 4.0f);
    panel.ShowTemperature(23.456f);
    panel.ShowTimeErrors(-12.5f, 0.25f, true);
    EXPECT_EQ(text(1286), "12.500");
    EXPECT_EQ(text(1287), "11.250");
    EXPECT_EQ(text(1283), "23.456");
    EXPECT_EQ(text(1285), "-12.500");
    EXPECT_EQ(text(1284), "0.250");
    // With false as the last argument the first value is not shown and its field is emptied, while
    // the second still updates from 0.250 to 0.500.
    panel.ShowTimeErrors(-12.5f, 0.5f, false);
    EXPECT_EQ(text(1285), "");
    EXPECT_EQ(text(1284), "0.500");

    // The arguments are total and free space: 1000 - 250 = 750 used, and 750 / 1000 = 0.75.
    panel.ShowStorage(1000.0f, 250.0f);
    EXPECT_FLOAT_EQ(panel.storagePie()->fraction(), 0.75f);
    EXPECT_EQ(panel.storagePie()->usedText(), "已用750.0MB");
    EXPECT_EQ(panel.storagePie()->freeText(), "可用250.0MB");
    // The pie: the used sector runs 270 degrees counter-clockwise from 3 o'clock, so the
    // bottom-right quarter stays free (blue) and the top-left one is used (magenta).
    CStoragePieWnd pie;
    // A separate pie of fixed size makes the pixel positions predictable; render paints it into
    // the image without showing a window.
    pie.resize(200, 160);
    pie.SetUsage(panel.storagePie()->fraction(), panel.storagePie()->usedText(),
                 panel.storagePie()->freeText());
    QImage image(pie.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    pie.render(&image);
    // The geometry must be computed from the font the pie draws with, or the sampled points would
    // miss the circle and the legend.
    const QFontMetrics metrics(monitorFont());
    const monitor::PieGeometry g = monitor::pieGeometry(0, 0, 200, 160, metrics.height() + metrics.leading(),
                                                        metrics.averageCharWidth());
    ASSERT_TRUE(g.hasCircle);
    const int cx = (g.circleLeft + g.circleRight) / 2;
    const int cy = (g.circleTop + g.circleBottom) / 2;
    // A sixth of the diameter is a third of the radius, so a point q across and q down lies about
    // 0.47 radius from the centre, well inside a quarter and away from its edges.
    const int q = (g.circleRight - g.circleLeft) / 6;
    // Image y grows downwards, so plus q on both axes is the bottom right.
    EXPECT_EQ(image.pixelColor(cx + q, cy + q), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(cx - q, cy - q), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(cx - q, cy + q), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(g.squareX + 1, g.usedLineY + 1), QColor(255, 0, 255));  // legend
    // A total of zero must give the fraction 0, not the result of a division by zero.
    panel.ShowStorage(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(panel.storagePie()->fraction(), 0.0f);

    panel.ClearValues();
    for (int id = 1277; id <= 1285; ++id) EXPECT_EQ(text(id), "") << id;
    EXPECT_EQ(text(1286), "12.500");  // the voltages stay
    EXPECT_EQ(text(1287), "11.250");

    // One call sets two labels three numbers apart, 1306 and 1309 for row 2, and adds the colon
    // and space itself.
    panel.SetChannelLabel(2, "东西向");
    EXPECT_EQ(panel.label(1306)->text(), "东西向: ");
    EXPECT_EQ(panel.label(1309)->text(), "东西向: ");
}

// The time in box 101 is the newest block's of the site it came from: another site empties it.
TEST_F(FrameTest, ChoosingAnotherSiteEmptiesTheToolbarsTimeBox) {
    testsupport::ScriptedSession doc(*frame_.session());
    frame_.session()->OnInitialUpdate();
    ASSERT_TRUE(frame_.executeCommand(32771));
    doc.pushBlocks(1, 800);
    frame_.session()->PumpNewData();
    // The box must hold a time before the site changes. No pump follows the change, so the choice
    // of site itself has to empty the box.
    ASSERT_FALSE(frame_.toolBar()->timeBox()->text().isEmpty());
    doc.chooseSite(testsupport::viewSite("另一台", 100, 5));
    EXPECT_EQ(frame_.toolBar()->timeBox()->text(), "");
}

TEST_F(FrameTest, RestartQuestionThroughTheFrameAsksString241AndSendsOnYes) {
    testsupport::ScriptedSession doc(*frame_.session());
    ui::ScriptedMessageService boxes;
    ui::ScopedMessageService scope(boxes);
    // The answer is queued before the pump, because the question is asked while PumpNewData is
    // still running.
    boxes.expect(241, ui::IDYES);
    std::vector<std::string> shown;
    QObject::connect(frame_.session(), &SessionAdapter::replyText,
                     [&](const std::string& t) { shown.push_back(t); });
    // The flag has to be set before the reply is pumped: that reply is the one that triggers the
    // question.
    doc.doc().paramFields().restartFlag = monitor::RestartFlag::AskAfterNextReply;
    doc.pushReply(testsupport::replyFrame(0xC029, {0, 0, 60, 0}));
    frame_.session()->PumpNewData();
    EXPECT_TRUE(boxes.scriptDone());
    EXPECT_TRUE(boxes.failures().empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "快速数据服务");
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MessageButtons::YesNo);
    // Yes sends exactly one frame, 0xA078 with an empty body.
    ASSERT_EQ(doc.link().frames.size(), 1u);
    EXPECT_EQ(doc.link().frames[0], monitor::InstrumentFrame::build(0xA078, {}));
    // The reply that triggers the question is still shown as text, with the 60 from its payload as
    // the seconds.
    EXPECT_EQ(shown, std::vector<std::string>{"标定等待时间：60秒\r\n"});
}

}  // namespace
