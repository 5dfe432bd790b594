// The FTP tool's main window on the offscreen platform: its parts, the rules that enable its
// commands, and what closing it keeps.
#include "ftp-tool/ui/ftp_main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/last_folder_file.h"
#include "ftp-tool/ui/file_list_view.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/ftp_mag_view.h"
#include "ftp-tool/ui/message_pane_print.h"
#include "ftp-tool/ui/peltoftp_view.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "platform/ui/print_job.h"
#include "platform/ui/scripted_message_service.h"
#include "support/file_bytes.h"
#include "support/layout_screen.h"
#include "support/pdf_text.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;
using namespace ftptool;

// The file-list view's part of the frame, recording the commands it is given.
class FakePane : public FileListPane {
  public:
    ~FakePane() override { delete widget_; }  // unless the frame has deleted it
    QWidget* widget() override { return widget_; }
    std::string GetLocalPathText() const override { return localPath; }
    void OnDeleteLocalFiles() override { calls.push_back(kCmdDeleteLocal); }
    void OnDeleteRemoteFiles() override { calls.push_back(kCmdDeleteRemote); }
    void OnRefreshLocalFolder() override { calls.push_back(kCmdRefreshLocal); }
    void OnRefreshRemoteFolder() override { calls.push_back(kCmdRefreshRemote); }
    void OnUploadFiles() override { calls.push_back(kCmdUpload); }
    void OnDownloadFiles() override { calls.push_back(kCmdDownload); }

    std::string localPath;
    std::vector<int> calls;

  private:
    QPointer<QWidget> widget_ = new QWidget;
};

class MainFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installDialogLayer();
        gui.setLogSink([this](const std::string& line) { frame->ShowLogMessage(line); });
    }
    bool enabled(int id) {
        frame->refreshCommands();
        return frame->commands().action(id)->isEnabled();
    }

    testsupport::TempFolder temp;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    FtpTransferState state;
    QtTransferUi gui;
    CFtpSession session{state, gui};
    TransferDriver driver{session, gui};
    ConnectRunner connector{session};
    protect::SecretProtector protector{temp.path() / "protect.key"};
    SiteFile sites{siteFilePath(temp.path()), protector};
    std::unique_ptr<CMainFrame> frame =
        std::make_unique<CMainFrame>(FrameServices{session, driver, connector, sites, temp.path()});
};

TEST_F(MainFrameTest, FrameHasItsParts) {
    frame->show();
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("ORVA-KL-FTP"));
    // At least 765 × 520, and resizable.
    EXPECT_GE(frame->width(), 765);
    EXPECT_GE(frame->height(), 520);
    EXPECT_NE(frame->minimumSize(), frame->maximumSize());

    // The splitter: the file-list placeholder above the message pane.
    ASSERT_EQ(frame->splitter()->orientation(), Qt::Vertical);
    ASSERT_EQ(frame->splitter()->count(), 2);
    EXPECT_EQ(frame->upperPane()->objectName(), "fileListPlaceholder");
    EXPECT_EQ(frame->splitter()->widget(1), frame->messagePane());
    EXPECT_GT(frame->splitter()->sizes()[0], frame->splitter()->sizes()[1]);

    // Toolbar 128: nine buttons with our own icons, a separator between each two, with the
    // status texts and tooltips of their strings.
    const QList<QAction*> actions = frame->toolBar()->actions();
    ASSERT_EQ(actions.size(), 17);
    const int order[] = {32776, 32788, 32789, 32780, 32798, 32778, 32781, 32799, 32779};
    for (int i = 0; i < 9; ++i) {
        QAction* a = actions[2 * i];
        EXPECT_EQ(a, frame->commands().action(order[i]));
        EXPECT_FALSE(a->icon().isNull()) << order[i];
        if (i < 8) {
            EXPECT_TRUE(actions[2 * i + 1]->isSeparator());
        }
    }
    EXPECT_EQ(frame->commands().action(32788)->toolTip(), QString::fromUtf8("连接服务器"));
    EXPECT_EQ(frame->commands().action(32788)->statusTip(), QString::fromUtf8("连接管理"));

    // Menu 128's popups in order, and the idle text of the status bar.
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles.join('|'), QString::fromUtf8("系统|站点|视图(&V)|文件管理|传输管理|帮助(&H)"));
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>("idleText")->text(), QString::fromUtf8("就绪"));

    // The message pane keeps every line, the latest last; a text of two lines gives two.
    frame->ShowLogMessage("连接1.2.3.4站点成功！！！");
    frame->ShowLogMessage("1.2.3.4站点已关闭！！！");
    frame->ShowLogMessage("上传文件a.dat失败！！！\n553 <b>Refused</b>");
    EXPECT_EQ(frame->messagePane()->lines(), QStringList({QString::fromUtf8("连接1.2.3.4站点成功！！！"),
                                                          QString::fromUtf8("1.2.3.4站点已关闭！！！"),
                                                          QString::fromUtf8("上传文件a.dat失败！！！"),
                                                          QString::fromUtf8("553 <b>Refused</b>")}));
    EXPECT_EQ(frame->messagePane()->shownText(), QString::fromUtf8("553 <b>Refused</b>"));
    // A name from the server cannot reorder the tool's words around it: shown escaped.
    frame->ShowLogMessage("正在下载文件\"rtl\u202Etxt.sh\"！！！,请稍候...\n550 a\u2066b\tc");
    EXPECT_EQ(frame->messagePane()->lines().mid(4),
              QStringList({QString::fromUtf8("正在下载文件\"rtl\\u202Etxt.sh\"！！！,请稍候..."),
                           QString::fromUtf8("550 a\\u2066b\\tc")}));

    // A picture of the window for people to look at.
    const fs::path folder = fs::path(PROJECT_BINARY_DIR) / "dialog-screenshots";
    fs::create_directories(folder);
    const QPixmap picture = frame->grab();
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / "ftp_main_frame.png").string()), "PNG"));
    EXPECT_EQ(picture.size(), frame->size());
}

// The form a widget stands on when it is inside a scroll area (the widget itself when it is the
// form), or nullptr.
const QWidget* scrolledFormOf(const QWidget* w, const QWidget& window) {
    for (const QWidget* q = w; q != nullptr && q != &window; q = q->parentWidget()) {
        const QWidget* viewport = q->parentWidget();
        const auto* area =
            qobject_cast<const QScrollArea*>(viewport != nullptr ? viewport->parentWidget() : nullptr);
        if (area != nullptr && area->widget() == q) return q;
    }
    return nullptr;
}

// Every visible widget of `window` that lies outside its client area, by class and object name;
// a widget on a scroll area's form is measured against the form (the user scrolls to it).
std::vector<std::string> widgetsOutside(const QWidget& window) {
    std::vector<std::string> outside;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&window)) continue;
        const QWidget* form = scrolledFormOf(w, window);
        if (form == w) continue;
        const QWidget* bounds = form != nullptr ? form : &window;
        const QRect inBounds(w->mapTo(bounds, QPoint(0, 0)), w->size());
        if (!bounds->rect().contains(inBounds))
            outside.push_back(std::string(w->metaObject()->className()) + " " +
                              w->objectName().toStdString());
    }
    return outside;
}

// Also run with QT_SCALE_FACTOR=1.25 (see CMakeLists.txt).
TEST_F(MainFrameTest, EveryControlOfTheFormLiesInsideTheWindow) {
    auto* view = new CFtpMagView(session, driver, temp.path());
    frame->setFileListPane(view);
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(widgetsOutside(*frame), std::vector<std::string>{});
    // A 1280 × 1024 screen at 125 % scaling shows 1024 × 819 of these pixels.
    EXPECT_LE(frame->width(), 1024);
    EXPECT_LE(frame->height(), 819);
    for (int id : {CFtpMagView::kUploadId, CFtpMagView::kDownloadId, CFtpMagView::kDeleteLocalId,
                   CFtpMagView::kDeleteRemoteId}) {
        QWidget* button = view->item(id);
        EXPECT_TRUE(button->isVisibleTo(frame.get())) << id;
        EXPECT_TRUE(frame->rect().contains(QRect(button->mapTo(frame.get(), QPoint(0, 0)), button->size())))
            << id;
    }

    // Ten thousand rows: the list scrolls, with its scroll bar inside the window.
    FileListView* list = view->remoteList();
    ftp::FtpEntryList rows;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "file" + std::to_string(i) + ".dat";
        rows.add(ftp::FtpEntryView{name, name, false, false, 1000, 1615107900});
    }
    list->listModel()->setEntries(std::move(rows));
    const QScrollBar* bar = list->verticalScrollBar();
    // The list lays its rows out in a later pass of the event loop.
    EXPECT_TRUE(testsupport::waitFor([&] {
        QApplication::processEvents();
        return bar->isVisibleTo(frame.get());
    }));
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_TRUE(frame->rect().contains(QRect(bar->mapTo(frame.get(), QPoint(0, 0)), bar->size())));
    EXPECT_EQ(widgetsOutside(*frame), std::vector<std::string>{});
    // Each list shows all three columns whole.
    for (const FileListView* l : {view->localList(), list}) {
        const int columns = l->columnWidth(0) + l->columnWidth(1) + l->columnWidth(2);
        EXPECT_LE(columns, l->viewport()->width());
    }

    // A larger window gives the room to the lists; the buttons stay below them.
    const int listHeight = list->height();
    frame->resize(frame->width() + 200, frame->height() + 150);
    QApplication::processEvents();
    EXPECT_GT(list->height(), listHeight);
    EXPECT_GT(view->item(CFtpMagView::kDownloadId)->y(), list->geometry().bottom());
    EXPECT_EQ(widgetsOutside(*frame), std::vector<std::string>{});
    frame.reset();
}

TEST_F(MainFrameTest, TheLockKeyIndicatorsShowWhatTheWindowSystemReports) {
    // The offscreen platform reports no state: all three are blank.
    ASSERT_FALSE(ftptool::lockKeyState().has_value());
    const std::vector<QLabel*> indicators = {frame->lockIndicator(0), frame->lockIndicator(1),
                                             frame->lockIndicator(2)};
    for (QLabel* label : indicators) {
        EXPECT_TRUE(label->text().isEmpty());
        EXPECT_EQ(label->parentWidget(), frame->statusBar());
    }
    // In order after the message part, each wide enough for its text.
    EXPECT_LT(frame->statusBar()->findChild<QLabel*>("idleText")->x(), indicators[0]->x());
    EXPECT_LT(indicators[0]->x(), indicators[1]->x());
    EXPECT_LT(indicators[1]->x(), indicators[2]->x());
    struct Case {
        std::optional<LockKeys> keys;
        QStringList texts;
    } cases[] = {
        {LockKeys{true, false, true}, {"CAP", "", "SCRL"}},
        {LockKeys{false, true, false}, {"", "NUM", ""}},
        {std::nullopt, {"", "", ""}},
    };
    for (const Case& c : cases) {
        frame->showLockKeys(c.keys);
        QStringList shown;
        for (QLabel* label : indicators) shown << label->text();
        EXPECT_EQ(shown, c.texts);
    }
    frame->show();
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(indicators[i]->width(),
                  indicators[i]->fontMetrics().horizontalAdvance(QStringList{"CAP", "NUM", "SCRL"}[i]));
}

// Made as small as 1024 × 600 by the user, the window keeps its message pane and status bar in
// view; the lists shrink and every control of the form shows without scrolling. Smaller still,
// below the form's least size, the form scrolls, every control of it can be scrolled to.
TEST_F(MainFrameTest, TheWindowCanBeMadeAsSmallAs1024By600) {
    auto* view = new CFtpMagView(session, driver, temp.path());
    frame->setFileListPane(view);
    frame->show();
    QApplication::processEvents();
    const QSize listAtOpening = view->localList()->size();
    EXPECT_LE(frame->minimumSizeHint().width(), 1024);
    EXPECT_LE(frame->minimumSizeHint().height(), 600);
    frame->resize(1024, 600);
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), QSize(1024, 600));
    const auto inWindow = [&](const QWidget* w) {
        return frame->rect().contains(QRect(w->mapTo(frame.get(), QPoint(0, 0)), w->size()));
    };
    EXPECT_TRUE(inWindow(frame->messagePane()));
    EXPECT_GE(frame->messagePane()->height(), 40);
    EXPECT_TRUE(inWindow(frame->statusBar()));
    auto* area = frame->findChild<QScrollArea*>(QStringLiteral("fileListArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(inWindow(area));
    const int controls[] = {CFtpMagView::kUploadId,      CFtpMagView::kDownloadId,
                            CFtpMagView::kDeleteLocalId, CFtpMagView::kDeleteRemoteId,
                            CFtpMagView::kLocalUpId,     CFtpMagView::kRemoteUpId,
                            CFtpMagView::kLocalPathId,   CFtpMagView::kRemotePathId,
                            CFtpMagView::kLocalListId,   CFtpMagView::kRemoteListId};
    const auto shown = [&](const QWidget* control) {
        return area->viewport()->rect().contains(
            QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size()));
    };
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    for (const int id : controls) EXPECT_TRUE(shown(view->item(id))) << id;
    EXPECT_LT(view->localList()->height(), listAtOpening.height());

    frame->resize(600, 360);
    QApplication::processEvents();
    ASSERT_EQ(frame->size(), QSize(600, 360));
    ASSERT_LT(area->viewport()->height(), view->minimumSizeHint().height());
    for (const int id : {CFtpMagView::kUploadId, CFtpMagView::kDownloadId, CFtpMagView::kDeleteLocalId,
                         CFtpMagView::kDeleteRemoteId, CFtpMagView::kLocalUpId, CFtpMagView::kRemoteUpId}) {
        QWidget* control = view->item(id);
        area->ensureWidgetVisible(control, 0, 0);
        QApplication::processEvents();
        EXPECT_TRUE(shown(control)) << id;
    }
}

TEST_F(MainFrameTest, TheMessagePanePrintsEveryLine) {
    // Ctrl+P is the print command; the pane's menu offers it with the preview.
    QAction* print = frame->commands().action(kCmdPrint);
    EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
    EXPECT_TRUE(frame->actions().contains(print));
    EXPECT_TRUE(enabled(kCmdPrint));
    EXPECT_TRUE(enabled(kCmdPrintPreview));

    MessagePanePrintJob job(*frame->messagePane());
    EXPECT_FALSE(job.hasPages());  // an empty pane prints nothing
    for (int i = 0; i < 150; ++i) frame->ShowLogMessage("line " + std::to_string(i) + " <b>as typed</b>");
    ASSERT_TRUE(job.hasPages());
    const QString pdf = QString::fromStdString((temp.path() / "pane.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_EQ(ui::printPages(printer, job), ui::PrintResult::Printed);
    const int pages = testsupport::pdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    const QString first = testsupport::pdfPageText(pdf, 1);
    // Plain text, markup and all.
    EXPECT_TRUE(first.contains(QStringLiteral("line 0 <b>as typed</b>"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("line 1 <b>as typed</b>"))) << first.toStdString();
    EXPECT_TRUE(testsupport::pdfPageText(pdf, pages).contains(QStringLiteral("line 149 ")));
    // Every line once, in order, over the pages.
    QString all;
    for (int page = 1; page <= pages; ++page) all += testsupport::pdfPageText(pdf, page);
    qsizetype at = 0;
    for (int i = 0; i < 150; ++i) {
        const qsizetype found = all.indexOf(QStringLiteral("line %1 ").arg(i), at);
        ASSERT_GE(found, at) << i;
        at = found;
    }
}

// A line wider than the page goes on over the next printed lines: the failure reason at its end
// is printed, and so is a long run without a space.
TEST_F(MainFrameTest, PrintingTheMessagePaneWrapsLongLines) {
    const std::string reason = "550 Requested action not taken: permission denied on the recorder";
    std::string longLine = "下载文件失败：/data/2026/12/18/";
    for (int i = 0; i < 12; ++i) longLine += "KOVRA_20261218_0810" + std::to_string(10 + i) + ".evt ";
    longLine += reason;
    const std::string unbroken = std::string(240, 'x') + "TAILEND";
    frame->ShowLogMessage(longLine);
    frame->ShowLogMessage(unbroken);
    frame->ShowLogMessage("short line");
    MessagePanePrintJob job(*frame->messagePane());
    const QString pdf = QString::fromStdString((temp.path() / "wrapped.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_EQ(ui::printPages(printer, job), ui::PrintResult::Printed);
    QString all;
    for (int page = 1; page <= testsupport::pdfPageCount(pdf); ++page)
        all += testsupport::pdfPageText(pdf, page);
    EXPECT_TRUE(all.contains(QString::fromStdString(reason.substr(reason.size() - 30)))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("TAILEND"))) << all.toStdString();
    EXPECT_GT(all.indexOf(QStringLiteral("short line")), all.indexOf(QStringLiteral("TAILEND")));
}

TEST_F(MainFrameTest, CommandsFollowTheConnectionAndTheTransferState) {
    FakePane fake;
    frame->setFileListPane(&fake);
    EXPECT_EQ(frame->upperPane(), fake.widget());

    const std::vector<int> idleGroup = {kCmdExit, kCmdSiteManager, kCmdAbout, kCmdToolbar, kCmdStatusBar};
    const std::vector<int> remoteGroup = {kCmdCloseConnection, kCmdDeleteLocal,   kCmdDeleteRemote,
                                          kCmdRefreshLocal,    kCmdRefreshRemote, kCmdUpload,
                                          kCmdDownload};
    struct Row {
        bool connected;
        bool idle;
        bool idleGroup;
        bool open;
        bool remote;
    };
    const Row rows[] = {
        {false, true, true, true, false},
        {false, false, true, true, false},  // a run going on after the connection was lost
        {true, true, true, false, true},
        {true, false, false, false, false},  // a run on a live connection: everything disabled
    };
    for (const Row& r : rows) {
        state.connected = r.connected;
        state.phase = r.idle ? RunPhase::Idle : RunPhase::Running;
        for (int id : idleGroup) EXPECT_EQ(enabled(id), r.idleGroup) << id << r.connected << r.idle;
        EXPECT_EQ(enabled(kCmdOpenConnection), r.open) << r.connected << r.idle;
        for (int id : remoteGroup) EXPECT_EQ(enabled(id), r.remote) << id << r.connected << r.idle;
    }
    state.connected = false;
    state.phase = RunPhase::Idle;
}

TEST_F(MainFrameTest, FileCommandsReachTheViewOrReportTheClosedConnection) {
    FakePane fake;
    frame->setFileListPane(&fake);
    state.connected = true;
    for (int id :
         {kCmdDeleteLocal, kCmdDeleteRemote, kCmdRefreshLocal, kCmdRefreshRemote, kCmdUpload, kCmdDownload})
        EXPECT_TRUE(frame->executeCommand(id)) << id;
    EXPECT_EQ(fake.calls, (std::vector<int>{kCmdDeleteLocal, kCmdDeleteRemote, kCmdRefreshLocal,
                                            kCmdRefreshRemote, kCmdUpload, kCmdDownload}));
    // Without a file-list view the file commands have no handler and stay disabled.
    CMainFrame bare(FrameServices{session, driver, connector, sites, temp.path()});
    bare.refreshCommands();
    EXPECT_FALSE(bare.commands().action(kCmdDownload)->isEnabled());
    EXPECT_FALSE(bare.executeCommand(kCmdDownload));
    // 关闭连接 disconnects and says so in the message pane.
    EXPECT_TRUE(frame->executeCommand(kCmdCloseConnection));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(frame->messagePane()->shownText(), QString::fromUtf8("站点已关闭！！！"));
    frame.reset();
}

TEST_F(MainFrameTest, ClosingKeepsTheLocalFolderOnlyWhenThereIsOne) {
    FakePane fake;
    frame->setFileListPane(&fake);
    const fs::path locdir = lastFolderPath(temp.path());
    ASSERT_TRUE(writeLastFolder(locdir, "/old/folder"));
    const std::string before = testsupport::readFileBytes(locdir);
    frame->show();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(testsupport::readFileBytes(locdir), before);

    fake.localPath = "/数据/记录";
    frame->show();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(readLastFolder(locdir), "/数据/记录");
    frame.reset();
}

}  // namespace
