// CMainFrame of the FTP tool: a resizable window, centred, with menu 128, toolbar 128 (nine
// buttons with the program's own icons), the status bar, and a vertical splitter: the file-list
// view above, in a scroll area (an empty placeholder until the view is set with
// `setFileListPane`), and the message pane below. It opens at 765 × 520 or, when the form at its
// own size and the bars need more at the fonts in use, at the size they need, but never larger
// than the screen's available area. Made smaller (1024 × 600 and less), the form's lists shrink
// down to the form's least size, the message pane and the status bar staying in the window; only
// below that least size does the form scroll in its pane (every control of it reachable).
//
// Commands run only while no transfer runs (the state's `transferIdle`) and no call of the client
// runner (a connect, a listing, a delete, a copy for opening) is in progress;
// their update rules:
//   exit, site manager, About, the bar toggles: enabled when not connected or no transfer runs;
//   打开连接: enabled when not connected;
//   关闭连接 and the file commands: enabled when connected and no transfer runs.
// A file command that finds the connection gone disconnects (message 159 in the pane). The file
// commands need the view: without a pane they have no handler and stay disabled.
//
// Ctrl+P prints the message pane (the print dialog first); the pane's own menu offers printing and
// the print preview.
//
// Closing (close box or 退出) while a transfer runs asks string 154; Yes cancels the run and the
// window closes once its worker has ended; No keeps the window. On closing, a non-empty local
// folder text of the view is kept in "locdir" in the program's folder.
//
// GUI thread only. The state, session, driver, connector and site file must outlive the frame.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/site_file.h"
#include "ftp-tool/engine/transfer_driver.h"
#include "ftp-tool/ui/connect_runner.h"
#include "ftp-tool/ui/file_list_pane.h"
#include "ftp-tool/ui/lock_keys.h"
#include "platform/ui/command_router.h"

class CPELTOFTPView;
class QPrinter;
class QScrollArea;
class QSplitter;
class QToolBar;

namespace ftptool {

// Command ids of menu 128 and toolbar 128.
inline constexpr int kCmdSiteManager = 32776;
inline constexpr int kCmdOpenConnection = 32788;
inline constexpr int kCmdCloseConnection = 32789;
inline constexpr int kCmdDeleteLocal = 32778;
inline constexpr int kCmdDeleteRemote = 32779;
inline constexpr int kCmdRefreshLocal = 32798;
inline constexpr int kCmdRefreshRemote = 32799;
inline constexpr int kCmdUpload = 32780;
inline constexpr int kCmdDownload = 32781;
inline constexpr int kCmdExit = 57665;
inline constexpr int kCmdAbout = 57664;
inline constexpr int kCmdToolbar = 59392;
inline constexpr int kCmdStatusBar = 59393;
// The framework's print commands, for the message pane: Ctrl+P and the pane's own menu.
inline constexpr int kCmdPrint = 57607;
inline constexpr int kCmdPrintPreview = 57609;

struct FrameServices {
    CFtpSession& session;
    TransferDriver& driver;
    ConnectRunner& connector;
    SiteFile& sites;
    std::filesystem::path programFolder;  // where "locdir" is kept
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    // The least size the window opens at.
    static constexpr int kWidth = 765;
    static constexpr int kHeight = 520;
    static constexpr int kRefreshInterval = 250;  // ms: the toolbar follows the state
    // Toolbar 128 in order; 0 is a separator.
    static constexpr int kToolbarButtons[] = {32776, 0,     32788, 0,     32789, 0,     32780, 0,    32798,
                                              0,     32778, 0,     32781, 0,     32799, 0,     32779};

    explicit CMainFrame(FrameServices services, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Puts the file-list view in the upper pane (not owned; its widget goes into the splitter)
    // and binds the file commands to it.
    void setFileListPane(FileListPane* pane);

    CPELTOFTPView* messagePane() const { return messagePane_; }
    QSplitter* splitter() const { return splitter_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The file-list view (or the placeholder), and the scroll area it stands in.
    QWidget* upperPane() const;
    QScrollArea* upperPaneArea() const { return upperArea_; }
    ui::CommandRouter& commands() { return router_; }
    void refreshCommands() { router_.refresh(); }
    // Runs the command when it is enabled after its update; false otherwise.
    bool executeCommand(int id);

    // The status bar's CAP, NUM and SCRL indicators: each shows its text while its key is on,
    // and all are blank without a state (the frame asks every kRefreshInterval).
    void showLockKeys(const std::optional<LockKeys>& keys);
    QLabel* lockIndicator(int index) const { return indicators_[index]; }  // 0 CAP, 1 NUM, 2 SCRL
    // Adds a line to the message pane.
    void ShowLogMessage(std::string_view text);

    void OnOpenSiteList();
    void OnOpenConnection();
    void OnCloseConnection();
    void OnAppAbout();
    // Prints the message pane with the print dialog, or shows its print preview (nothing when
    // the pane is empty); the printer setting is kept for the program's run.
    void OnFilePrint();
    void OnFilePrintPreview();
    QPrinter& printer();
    static constexpr std::string_view kPrintFailedText = "无法开始打印，请检查打印机设置！";

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void OnCreateClient();
    void buildPrintCommands();
    // Grows the window to what its contents need, within the screen's available area (and
    // centres it while it is not shown yet).
    void fitContents();
    // The window's least size that shows the form at `formSize` (without scrolling).
    QSize sizeShowingTheForm(QSize formSize);
    void bindCommands();
    // Binds a file command: runs `action` when connected (or always, `local`), else disconnects.
    void bindFileCommand(int id, bool local, std::function<void()> action);
    bool idle() const;
    void keepLastFolder();

    FrameServices services_;
    ui::CommandRouter router_;
    QToolBar* toolBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* upperArea_ = nullptr;
    QWidget* placeholder_ = nullptr;
    CPELTOFTPView* messagePane_ = nullptr;
    FileListPane* pane_ = nullptr;
    QTimer refreshTimer_;
    std::unique_ptr<QPrinter> printer_;
    std::array<QLabel*, 3> indicators_{};
    bool closeAfterRun_ = false;
};

}  // namespace ftptool
