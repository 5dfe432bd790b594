/*
 * Builds the main window and routes its commands. Menu items, toolbar buttons and handlers meet in
 * router_, which keeps one action per command id, so a state set by an update handler shows
 * wherever that action appears. Update handlers run from a repeating timer and after each executed
 * command, reading the current state of the view, session and bars. The parts are created in a
 * fixed order in OnCreate, because later steps use pointers set by earlier ones.
 */
#include "monitor/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QString>
#include <system_error>

#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/ui/main_toolbar.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/status_panel_bar.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::qs;

constexpr int kDisplayOnText = 107;   // "停止显示(&S)"
constexpr int kDisplayOffText = 106;  // "波形显示(&M)"

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainFrame"));
    // Prompts, tooltips and box captions come from the monitor's string table.
    ui::setAppStrings(monitor::monitorStrings(), monitor::kAppTitleString);
    // Comes after setAppStrings, so the string table is in place before the first action or
    // toolbar button exists.
    OnCreate();
    // The frame opens maximized. Its normal size, which a session without a window manager also
    // shows, is most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Four fifths of the free area in each direction: 1920 x 1040 gives 1536 x 832. Without a
        // screen Qt's default size stays.
        resize(screen->availableGeometry().size() * 4 / 5);
    }
    // Adds the maximized bit and keeps the other state bits; the size set above remains the one to
    // restore to.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Stops the refresh first, so no update handler runs during teardown, then detaches the session
// from the document while the frame is still whole. The document may be destroyed after this.
CMainFrame::~CMainFrame() {
    refreshTimer_.stop();
    if (session_ != nullptr) session_->setDocument(nullptr);
}

// The order matters. The menu comes before the toolbar, so that buttons pick up actions already
// made with the menu's texts. The view must exist before the session that takes it by reference.
// The final refresh runs the update handlers, which use toolBar_, view_ and session_ without null
// checks, so it has to follow all of these.
void CMainFrame::OnCreate() {
    updateTitle();
    buildMenu();

    toolBar_ = new CMainToolBar(this);
    toolBar_->LoadButtons([this](int id) { return commandAction(id); });
    addToolBar(Qt::TopToolBarArea, toolBar_);
    toolBar_->AddToolbarTextBoxes();

    CreateStatusBar();

    view_ = new CPlenvarView(this);
    setCentralWidget(view_);
    session_ = new SessionAdapter(*view_, this, this);
    session_->OnInitialUpdate();

    CreateStatusPanel();
    bindFrameCommands();
    bindViewCommands();

    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refreshCommands(); });
    refreshTimer_.start(kRefreshInterval);
    // Sets the first states at once instead of waiting one interval for the timer.
    refreshCommands();
}

// ---------------------------------------------------------------------------------------------
// Menu, toolbar, status bar, status panel

void CMainFrame::buildMenu() {
    for (const monitor::MenuPopupEntry& popup : monitor::menu128()) {
        QMenu* menu = menuBar()->addMenu(qs(popup.title));
        menu->setObjectName(qs(popup.title));
        for (const monitor::MenuItemEntry& item : popup.items) {
            // Id 0 marks a separator and never reaches the router.
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            // A tab divides the caption from the shortcut: "Print\tCtrl+P" gives the text "Print"
            // and the shortcut Ctrl+P. Without a tab the whole text is the caption and no shortcut
            // is set.
            const std::size_t tab = item.text.find('\t');
            QAction* action = router_.action(item.id, item.text.substr(0, tab));
            action->setIcon(CMainToolBar::commandIcon(item.id));
            if (tab != std::string_view::npos)
                action->setShortcut(QKeySequence(qs(item.text.substr(tab + 1))));
            menu->addAction(action);
        }
        router_.attachMenu(menu);
    }
}

// Compares the object name that buildMenu sets, so title must be the complete title from the menu
// table. Returns null when no popup matches.
QMenu* CMainFrame::popupMenu(const QString& title) const {
    for (QAction* action : menuBar()->actions()) {
        if (action->menu() != nullptr && action->menu()->objectName() == title) return action->menu();
    }
    return nullptr;
}

QAction* CMainFrame::commandAction(int id) {
    // Asked before router_.action, because that call creates a missing action and the answer would
    // then always be true. Actions that already exist keep their name and icon.
    const bool known = router_.hasAction(id);
    QAction* action = router_.action(id);
    if (!known) {
        action->setObjectName(QString::number(id));
        action->setIcon(CMainToolBar::commandIcon(id));
    }
    return action;
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // Pane 0 is the bar's own message area (menu prompts); panes 1 and 2 are permanent.
    for (int i = 0; i < kStatusPaneCount; ++i) {
        auto* pane = new QLabel(bar);
        pane->setTextFormat(Qt::PlainText);  // site names and peer addresses, never markup
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        pane->setMinimumWidth(i == 0 ? 0 : 240);
        panes_[static_cast<std::size_t>(i)] = pane;
        // A widget added with addWidget is hidden while a temporary message such as a menu prompt
        // is shown; permanent widgets stay visible beside it. Pane 0 also takes the spare width
        // and may shrink to nothing, while the others keep at least 240 pixels.
        if (i == 0) {
            bar->addWidget(pane, 1);
        } else {
            bar->addPermanentWidget(pane);
        }
    }
}

void CMainFrame::CreateStatusPanel() {
    statusPanel_ = new CStatusPanelBar(this);
    statusDock_ = new QDockWidget(this);
    statusDock_->setObjectName(QStringLiteral("statusPanelDock"));
    statusDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    statusDock_->setTitleBarWidget(new QWidget(statusDock_));  // a panel, not a floating window
    statusDock_->setWidget(statusPanel_);
    addDockWidget(Qt::BottomDockWidgetArea, statusDock_);
    // The error_code overload reports a failure without throwing. The three default channel names
    // are used in that case. Either way these labels are provisional, since setAppFolder sets them
    // again from the application folder.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    statusPanel_->SetChannelLabels(ec ? std::vector<monitor::ChannelNameEntry>{monitor::defaultChannelName(0),
                                                                               monitor::defaultChannelName(1),
                                                                               monitor::defaultChannelName(2)}
                                      : monitor::ReadChannelNames(folder, 3));
    statusPanel_->CreateStoragePie();
}

void CMainFrame::setAppFolder(const std::filesystem::path& appFolder) {
    statusPanel_->SetChannelLabels(appFolder);
}

void CMainFrame::SetStatusPaneText(int pane, const QString& text) {
    // An index outside the panes is ignored here, and statusPaneText answers it with an empty
    // string. The check has to precede the cast, which would turn -1 into a huge index.
    if (pane < 0 || pane >= kStatusPaneCount) return;
    panes_[static_cast<std::size_t>(pane)]->setText(text);
}

QString CMainFrame::statusPaneText(int pane) const {
    if (pane < 0 || pane >= kStatusPaneCount) return {};
    return panes_[static_cast<std::size_t>(pane)]->text();
}

void CMainFrame::SetToolbarTimeText(const QString& text) {
    if (toolBar_->timeBox() != nullptr) toolBar_->timeBox()->setText(text);
}

// ---------------------------------------------------------------------------------------------
// Commands

void CMainFrame::onCommand(int id, std::function<void()> handler) {
    // Makes sure that a command without a menu item also has a named action with its icon before
    // the handler is attached; onUpdate does the same.
    commandAction(id);
    router_.onCommand(id, std::move(handler));
}

void CMainFrame::onUpdate(int id, std::function<void(ui::CommandUi&)> handler) {
    commandAction(id);
    router_.onUpdate(id, std::move(handler));
}

void CMainFrame::refreshCommands() {
    router_.refresh();
}

void CMainFrame::refreshCommand(int id) {
    router_.refresh(id);
}

bool CMainFrame::executeCommand(int id) {
    const bool ran = router_.execute(id);
    // A command may change what other commands allow (automatic centring disables centring).
    if (ran) router_.refresh();
    return ran;
}

void CMainFrame::bindFrameCommands() {
    using namespace monitor;
    onCommand(kCmdAppExit, [this] { close(); });
    onCommand(kCmdViewToolbar, [this] { toolBar_->setVisible(!toolBar_->isVisible()); });
    // Tests isHidden and not isVisible, because a child of a window not yet shown counts as not
    // visible. The first refresh runs inside the constructor, where isVisible would clear the
    // check mark of a bar that is about to appear. The status bar below follows the same rule.
    onUpdate(kCmdViewToolbar, [this](ui::CommandUi& s) { s.setCheck(toolBar_->isHidden() ? 0 : 1); });
    onCommand(kCmdViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    onUpdate(kCmdViewStatusBar, [this](ui::CommandUi& s) { s.setCheck(statusBar()->isHidden() ? 0 : 1); });
    onCommand(kCmdFilePrint, [this] { view_->OnFilePrint(); });
    onCommand(kCmdFilePrintPreview, [this] { view_->OnFilePrintPreview(); });
    onCommand(kCmdFilePrintSetup, [this] { view_->OnFilePrintSetup(); });
    onCommand(kCmdFilePrintDirect, [this] { view_->OnFilePrintDirect(); });
    commandAction(kCmdFilePrint)->setShortcut(QKeySequence::Print);
}

void CMainFrame::bindViewCommands() {
    using namespace monitor;
    onCommand(kCmdWaveformDisplay, [this] { view_->OnWaveformDisplay(); });
    onUpdate(kCmdWaveformDisplay, [this](ui::CommandUi& s) {
        // Link state 0 disables the command. The text names what the next click will do: string
        // 107, to stop, while the display is on, and 106, to start it, while it is off.
        s.enable(session_->linkState() != 0);
        s.setRadio(view_->displayOn());
        s.setText(monitor::monitorString(view_->displayOn() ? kDisplayOnText : kDisplayOffText));
    });
    onCommand(kCmdDisplayParams, [this] { view_->OnDisplayParams(); });
    onCommand(kCmdZoomIn, [this] { view_->OnZoomIn(); });
    onCommand(kCmdZoomOut, [this] { view_->OnZoomOut(); });
    onCommand(kCmdCentreWaveforms, [this] { view_->OnCentreWaveforms(); });
    onUpdate(kCmdCentreWaveforms, [this](ui::CommandUi& s) { s.enable(!view_->autoCentre()); });
    onCommand(kCmdAutoCentre, [this] { view_->OnToggleAutoCentre(); });
    onUpdate(kCmdAutoCentre, [this](ui::CommandUi& s) { s.setCheck(view_->autoCentre() ? 1 : 0); });
    onCommand(kCmdAmplitudeLabels, [this] { view_->OnToggleAmplitudeLabels(); });
    onUpdate(kCmdAmplitudeLabels, [this](ui::CommandUi& s) { s.setCheck(view_->amplitudeLabels() ? 1 : 0); });
}

void CMainFrame::updateTitle() {
    const QString app = qs(monitor::monitorString(monitor::kAppTitleString));
    // A document title "Site 1" gives "Site 1 - " followed by the program title; with no document
    // title the program title stands alone.
    setWindowTitle(documentTitle_.isEmpty() ? app : documentTitle_ + QStringLiteral(" - ") + app);
}

void CMainFrame::clearToolbarInfoBox() {
    if (toolBar_->infoBox() != nullptr) toolBar_->infoBox()->clear();
}

void CMainFrame::setDocumentTitle(const QString& title) {
    // Kept as a member because updateTitle composes the caption from it each time; passing an
    // empty title brings back the plain program title.
    documentTitle_ = title;
    updateTitle();
}
