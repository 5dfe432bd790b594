/*
 * Builds the tool's main window, with menu, tool bar and status bar around a splitter that holds
 * the file-list form above the message pane, and runs its commands. Menu, tool bar and shortcuts
 * share one action per command id from the router, where a run handler does the work and an update
 * handler sets the enabled state. The construction order matters, because later steps use widgets
 * and actions made by earlier ones. The file commands get their handlers only when a file-list
 * pane is set. A repeating timer refreshes the command states and the lock keys, and finishes a
 * close that had to wait for a transfer.
 */
#include "ftp-tool/ui/ftp_main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <iostream>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/last_folder_file.h"
#include "ftp-tool/ui/ftp_about_dlg.h"
#include "ftp-tool/ui/ftp_icons.h"
#include "ftp-tool/ui/ip_mag_dlg.h"
#include "ftp-tool/ui/login_dlg.h"
#include "ftp-tool/ui/message_pane_print.h"
#include "ftp-tool/ui/peltoftp_view.h"
#include "platform/ui/dialog_fit.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"
#include "platform/ui/print_job.h"
#include "platform/ui/qt_text.h"

namespace ftptool {

namespace {

using ui::qs;

struct MenuItem {
    int id;  // 0: a separator
    const char* text;
};
// The list does not own its items. This works because the table below is a namespace-scope
// aggregate, whose backing arrays live as long as it does; a popup assigned from a temporary list
// would dangle.
struct MenuPopup {
    const char* title;
    std::initializer_list<MenuItem> items;
};

const MenuPopup kMenu128[] = {
    {"系统", {{0, ""}, {kCmdExit, "退出"}}},
    {"站点",
     {{kCmdSiteManager, "站点管理器"}, {kCmdOpenConnection, "打开连接"}, {kCmdCloseConnection, "关闭连接"}}},
    {"视图(&V)", {{kCmdToolbar, "工具栏(&T)"}, {kCmdStatusBar, "状态栏(&S)"}}},
    {"文件管理",
     {{kCmdDeleteLocal, "删除本地文件"},
      {kCmdDeleteRemote, "删除站点文件"},
      {kCmdRefreshLocal, "刷新本地目录"},
      {kCmdRefreshRemote, "刷新站点目录"}}},
    {"传输管理", {{kCmdUpload, "上传文件"}, {kCmdDownload, "下载文件"}}},
    {"帮助(&H)", {{kCmdAbout, "关于ORVA-KL-FTP(&A)..."}}},
};

constexpr int kFileListHeight = 347;
// Serves both as the message pane's starting height and as its least height.
constexpr int kMessagePaneHeight = 80;

}  // namespace

CMainFrame::CMainFrame(FrameServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("ftpMainFrame"));
    // Prompts, tooltips and box captions come from the tool's string table.
    ui::setAppStrings(ftpToolStrings(), kAppTitleString);
    setWindowTitle(qs(ftpToolString(kMainCaptionString)));
    setWindowIcon(QIcon(ftpAppIcon(32)));
    buildMenu();
    buildToolBar();
    buildStatusBar();
    // Must come before the print commands, which attach a context menu to the message pane, and
    // before the fitting, which measures the splitter and the upper area.
    OnCreateClient();
    buildPrintCommands();
    bindCommands();
    fitContents();
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        refreshCommands();
        showLockKeys(lockKeyState());
        // Completes a close that closeEvent put off. If the connector is busy at this tick,
        // closeEvent refuses and the flag stays set, so a later tick tries again.
        if (closeAfterRun_ && !services_.driver.active()) close();
    });
    refreshTimer_.start(kRefreshInterval);
    refreshCommands();
}

CMainFrame::~CMainFrame() {
    refreshTimer_.stop();
}

// Measures by experiment: the form's pane gets a temporary minimum, the window's own minimum size
// hint is read, and the pane's minimum goes back to zero. The result therefore includes the bars
// and the message pane. Both relayouts are needed, since the layouts keep cached sizes. A minimum
// set on the pane elsewhere would be lost here.
QSize CMainFrame::sizeShowingTheForm(QSize formSize) {
    // The least size of the window with the form's pane held to `formSize`.
    const auto relayout = [this] {
        splitter_->updateGeometry();
        if (layout() != nullptr) layout()->invalidate();
    };
    upperArea_->setMinimumSize(formSize);
    relayout();
    const QSize needed = minimumSizeHint();
    upperArea_->setMinimumSize(0, 0);
    relayout();
    return needed;
}

// Runs in the constructor with the empty placeholder and again from setFileListPane, when the real
// form can be measured.
void CMainFrame::fitContents() {
    // At least the old 765 × 520, and what the form at its own size and the bars need at the
    // fonts in use; no more than the screen's available area, the lists shrinking then, and the
    // form scrolling in its pane only where even its least size does not fit.
    // The bars' and the form's sizes are known only once their style and fonts are applied.
    ensurePolished();
    splitter_->updateGeometry();
    const QWidget* form = upperArea_->widget();
    // The placeholder has no layout, so its hint is the invalid (-1, -1); widening it to the
    // minimum size turns that into (0, 0).
    const QSize formSize = form != nullptr ? form->sizeHint().expandedTo(form->minimumSize()) : QSize(0, 0);
    const QSize formLeast =
        form != nullptr ? form->minimumSizeHint().expandedTo(form->minimumSize()) : QSize(0, 0);
    QSize wanted = sizeShowingTheForm(formSize).expandedTo(QSize(kWidth, kHeight));
    // A window not yet shown is fitted to the primary screen, a visible one to the screen it is
    // on.
    const QScreen* screen =
        isVisible() && this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (screen != nullptr) {
        // A form cut in one direction gets a scroll bar, and the room for it in the other.
        const QSize room = ui::clientAreaOf(area.size());
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const QSize least = sizeShowingTheForm(formLeast);
        // A form too tall gets a vertical bar, which costs width, hence the crossed dimensions.
        // With a 16 pixel bar, a room of 1024 × 560 and a least height of 600, a wanted 800 × 640
        // becomes 816 × 640 and is then cut to 816 × 560.
        if (least.height() > room.height()) wanted.rwidth() += bar;
        if (least.width() > room.width()) wanted.rheight() += bar;
        // The order matters: the room caps the size first, then the layout's own minimum wins,
        // even if that exceeds the room.
        wanted = wanted.boundedTo(room).expandedTo(minimumSizeHint());
    }
    // A window already on screen only grows and is not moved, so a size the user has enlarged is
    // kept.
    if (isVisible()) {
        resize(size().expandedTo(wanted));
        return;
    }
    resize(wanted);
    if (screen != nullptr) {
        // Centres the window without its frame. On an area 800 wide starting at 0, a 900 wide
        // window gives 399 - 450 = -51, which the clamp below raises to 0.
        QPoint topLeft = area.center() - QPoint(wanted.width() / 2, wanted.height() / 2);
        // A screen smaller than the window: its top left corner stays reachable.
        topLeft.setX(std::max(topLeft.x(), area.left()));
        topLeft.setY(std::max(topLeft.y(), area.top()));
        move(topLeft);
    }
}

// Gives the actions their text and icon, so it runs before the tool bar, which asks the router for
// actions by id alone.
void CMainFrame::buildMenu() {
    for (const MenuPopup& popup : kMenu128) {
        QMenu* menu = menuBar()->addMenu(qs(popup.title));
        menu->setObjectName(qs(popup.title));
        for (const MenuItem& item : popup.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = router_.action(item.id, item.text);
            action->setObjectName(QString::number(item.id));
            const QIcon icon = ftpCommandIcon(item.id);
            if (!icon.isNull()) action->setIcon(icon);
            menu->addAction(action);
        }
        router_.attachMenu(menu);
    }
}

void CMainFrame::buildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolbar128"));
    toolBar_->setWindowTitle(QStringLiteral("工具栏"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setMovable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    // An id of 0 stands for a separator, as in the menu table.
    for (const int id : kToolbarButtons) {
        if (id == 0) {
            toolBar_->addSeparator();
        } else {
            toolBar_->addAction(router_.action(id));
        }
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // The idle text shows while no command's prompt does.
    auto* idleText = new QLabel(qs(ftpToolString(kIdleStatusString)), bar);
    idleText->setObjectName(QStringLiteral("idleText"));
    // Added as a normal widget, so a temporary status message hides it; the permanent indicators
    // added below stay visible beside such a message.
    bar->addWidget(idleText, 1);
    // The lock-key indicators, each as wide as its text; blank while its key is off or the window
    // system does not say.
    const char* names[] = {"CAP", "NUM", "SCRL"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* indicator = new QLabel(bar);
        indicator->setObjectName(QString::fromLatin1(names[i]).toLower() + QStringLiteral("Indicator"));
        indicator->setAlignment(Qt::AlignCenter);
        // The width is reserved for the text plus 8 pixels, so blanking an indicator does not
        // shift its neighbours.
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(QString::fromLatin1(names[i])) +
                                   8);
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(indicator);
        indicators_[i] = indicator;
    }
    showLockKeys(lockKeyState());
}

// No value at all blanks all three indicators. The order here must match the one in
// buildStatusBar, as the two are tied only by index.
void CMainFrame::showLockKeys(const std::optional<LockKeys>& keys) {
    const bool on[] = {keys && keys->capsLock, keys && keys->numLock, keys && keys->scrollLock};
    const char* names[] = {"CAP", "NUM", "SCRL"};
    for (std::size_t i = 0; i < 3; ++i)
        indicators_[i]->setText(on[i] ? QString::fromLatin1(names[i]) : QString());
}

void CMainFrame::buildPrintCommands() {
    QAction* print = router_.action(kCmdPrint, "打印(&P)...\tCtrl+P");
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WindowShortcut);
    addAction(print);  // the shortcut works without a menu item
    router_.action(kCmdPrintPreview, "打印预览(&V)");
    messagePane_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(messagePane_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Brings the enabled states up to date before the menu opens, rather than showing those of
        // the last timer tick.
        refreshCommands();
        QMenu menu(this);
        menu.addAction(router_.action(kCmdPrint));
        menu.addAction(router_.action(kCmdPrintPreview));
        // A scroll area reports this position in its viewport's coordinates, so the viewport does
        // the mapping.
        menu.exec(messagePane_->viewport()->mapToGlobal(at));
    });
}

// Created on first use and then kept, so printing and preview share one object and the settings
// left in it.
QPrinter& CMainFrame::printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// Only a failure shows a box; any other result ends without a message.
void CMainFrame::OnFilePrint() {
    MessagePanePrintJob job(*messagePane_);
    if (ui::printWithDialog(printer(), job, this) == ui::PrintResult::Failed)
        ui::messageBox(kPrintFailedText);
}

void CMainFrame::OnFilePrintPreview() {
    MessagePanePrintJob job(*messagePane_);
    if (!job.hasPages()) return;
    ui::showPrintPreview(printer(), job, this);
}

void CMainFrame::OnCreateClient() {
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setChildrenCollapsible(false);
    // The form keeps its own least size; a smaller window scrolls it rather than cut it.
    upperArea_ = new QScrollArea(splitter_);
    upperArea_->setObjectName(QStringLiteral("fileListArea"));
    upperArea_->setFrameShape(QFrame::NoFrame);
    upperArea_->setWidgetResizable(true);
    placeholder_ = new QWidget;
    placeholder_->setObjectName(QStringLiteral("fileListPlaceholder"));
    upperArea_->setWidget(placeholder_);
    messagePane_ = new CPELTOFTPView(splitter_);
    messagePane_->setMinimumHeight(kMessagePaneHeight);
    // Both panes already have the splitter as parent; adding them in turn fixes their indexes, 0
    // for the list and 1 for the messages, on which the sizes and stretch factors rely.
    splitter_->addWidget(upperArea_);
    splitter_->addWidget(messagePane_);
    splitter_->setSizes({kFileListHeight, kMessagePaneHeight});
    // Extra window height goes to the file list, while the message pane keeps its own.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    setCentralWidget(splitter_);
}

QWidget* CMainFrame::upperPane() const {
    return upperArea_->widget();
}

// Accepts one pane for the frame's life: null or a second pane is ignored. The scroll area becomes
// the parent of the pane's widget and deletes it with itself.
void CMainFrame::setFileListPane(FileListPane* pane) {
    if (pane == nullptr || pane_ != nullptr) return;
    pane_ = pane;
    // The splitter's division is saved here and put back after the swap, which may otherwise
    // disturb it.
    const QList<int> sizes = splitter_->sizes();
    // Takes the placeholder out first, because setWidget would delete it at once; it is then
    // released through deleteLater.
    upperArea_->takeWidget();
    upperArea_->setWidget(pane->widget());
    placeholder_->deleteLater();
    placeholder_ = nullptr;
    splitter_->setSizes(sizes);
    fitContents();
    bindFileCommand(kCmdDeleteLocal, true, [this] { pane_->OnDeleteLocalFiles(); });
    bindFileCommand(kCmdDeleteRemote, false, [this] { pane_->OnDeleteRemoteFiles(); });
    bindFileCommand(kCmdRefreshLocal, true, [this] { pane_->OnRefreshLocalFolder(); });
    bindFileCommand(kCmdRefreshRemote, false, [this] { pane_->OnRefreshRemoteFolder(); });
    bindFileCommand(kCmdUpload, false, [this] { pane_->OnUploadFiles(); });
    bindFileCommand(kCmdDownload, false, [this] { pane_->OnDownloadFiles(); });
    refreshCommands();
}

// Two separate conditions: no transfer in the session and no call in progress in the connector.
bool CMainFrame::idle() const {
    return services_.session.state().transferIdle() && !services_.connector.busy();
}

// The flag affects only the run handler: a local action runs without a connection, while a remote
// one without a connection makes the session disconnect instead. The enabled state asks for a
// connection and idleness in both cases.
void CMainFrame::bindFileCommand(int id, bool local, std::function<void()> action) {
    router_.onCommand(id, [this, local, action = std::move(action)] {
        if (!idle()) return;
        if (local || services_.session.IsConnected()) {
            action();
        } else {
            services_.session.DisconnectSite();
        }
    });
    router_.onUpdate(id, [this](ui::CommandUi& s) { s.enable(services_.session.IsConnected() && idle()); });
}

void CMainFrame::bindCommands() {
    CFtpSession& session = services_.session;
    // Looser than idle(): without a connection the transfer state is not considered, and only a
    // busy connector disables the command.
    const auto idleCommand = [this](ui::CommandUi& s) {
        s.enable(!services_.connector.busy() &&
                 (!services_.session.IsConnected() || services_.session.state().transferIdle()));
    };
    router_.onCommand(kCmdExit, [this] { close(); });
    router_.onUpdate(kCmdExit, idleCommand);
    router_.onCommand(kCmdSiteManager, [this] { OnOpenSiteList(); });
    router_.onUpdate(kCmdSiteManager, idleCommand);
    router_.onCommand(kCmdAbout, [this] { OnAppAbout(); });
    router_.onUpdate(kCmdAbout, idleCommand);
    // Tests isHidden rather than isVisible, since a bar in a frame not yet shown is not visible
    // although nobody hid it.
    router_.onCommand(kCmdToolbar, [this] { toolBar_->setVisible(toolBar_->isHidden()); });
    router_.onUpdate(kCmdToolbar, [this, idleCommand](ui::CommandUi& s) {
        idleCommand(s);
        s.setCheck(toolBar_->isHidden() ? 0 : 1);
    });
    router_.onCommand(kCmdStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    router_.onUpdate(kCmdStatusBar, [this, idleCommand](ui::CommandUi& s) {
        idleCommand(s);
        s.setCheck(statusBar()->isHidden() ? 0 : 1);
    });
    router_.onCommand(kCmdPrint, [this] { OnFilePrint(); });
    router_.onUpdate(kCmdPrint, idleCommand);
    router_.onCommand(kCmdPrintPreview, [this] { OnFilePrintPreview(); });
    router_.onUpdate(kCmdPrintPreview, idleCommand);
    router_.onCommand(kCmdOpenConnection, [this] { OnOpenConnection(); });
    router_.onUpdate(kCmdOpenConnection, [this, &session](ui::CommandUi& s) {
        s.enable(!session.IsConnected() && !services_.connector.busy());
    });
    router_.onCommand(kCmdCloseConnection, [this] { OnCloseConnection(); });
    router_.onUpdate(kCmdCloseConnection,
                     [this, &session](ui::CommandUi& s) { s.enable(session.IsConnected() && idle()); });
}

bool CMainFrame::executeCommand(int id) {
    const bool ran = router_.execute(id);
    // The command may have changed what the update handlers look at, so the states are refreshed
    // without waiting for the timer.
    if (ran) router_.refresh();
    return ran;
}

void CMainFrame::ShowLogMessage(std::string_view text) {
    messagePane_->ShowLogMessage(text);
}

void CMainFrame::OnOpenSiteList() {
    if (!idle()) return;
    CIPMagDlg dialog(services_.connector, services_.sites, this);
    ui::runModal(dialog);
    // Asks for a refresh whenever a connection exists after the dialog, including one that was
    // already open before it.
    if (services_.session.IsConnected()) services_.session.RequestRemoteRefresh();
}

// With a connection open this disconnects and shows no login dialog.
void CMainFrame::OnOpenConnection() {
    if (!idle()) return;
    if (services_.session.IsConnected()) {
        services_.session.DisconnectSite();
        return;
    }
    CLoginDlg dialog(services_.connector, services_.sites, this);
    ui::runModal(dialog);
    if (services_.session.IsConnected()) services_.session.RequestRemoteRefresh();
}

void CMainFrame::OnCloseConnection() {
    if (!idle()) return;
    services_.session.DisconnectSite();
}

void CMainFrame::OnAppAbout() {
    CAboutDlg about(this);
    ui::runModal(about);
}

// Without a pane or with an empty path the stored folder stays as it was. A failed write is only
// reported on standard error and does not stop the close.
void CMainFrame::keepLastFolder() {
    if (pane_ == nullptr) return;
    const std::string folder = pane_->GetLocalPathText();
    if (folder.empty()) return;
    if (!writeLastFolder(lastFolderPath(services_.programFolder), folder))
        std::cerr << "the last local folder could not be kept in "
                  << lastFolderPath(services_.programFolder).string() << '\n';
}

// Each way of closing the window passes here, including the exit command and the timer. A busy
// connector refuses the close without a message. A running transfer also refuses it, but may
// arrange a later close; answering no to the question leaves the run going.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (services_.connector.busy()) {
        event->ignore();
        return;
    }
    if (services_.driver.active()) {
        event->ignore();
        // The close is already arranged, so a repeated attempt does not ask again.
        if (closeAfterRun_) return;
        // The run's worker uses the session and the view: stop it and close once it has ended.
        if (!services_.driver.canCancel() || ui::askYesNo(kCancelQuestionString)) {
            // Checked again because the run can end while the question is open. The flag is set
            // either way, and the next timer tick then closes the window.
            if (services_.driver.active()) services_.driver.cancel();
            closeAfterRun_ = true;
        }
        return;
    }
    closeAfterRun_ = false;
    keepLastFolder();
    event->accept();
}

}  // namespace ftptool
