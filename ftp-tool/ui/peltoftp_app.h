// CPELTOFTPApp: the FTP tool's application object and the one place that puts the tool together.
// It holds, for the whole run, the transfer state, the session with its user interface, the
// conversion of downloaded recorder files (installed in the session), the transfer driver, the
// connect runner, the site file "lg" of the program's folder (passwords protected with the
// monitor's per-user key) and the main window with the file-list view, which it makes, plugs into
// the session and hands the command line.
//
// main() constructs the QApplication first, then one CPELTOFTPApp with the program's folder,
// calls InitInstance and runs the event loop. GUI thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ftp-tool/convert/post_download_converter.h"
#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/ftp_transfer_state.h"
#include "ftp-tool/engine/site_file.h"
#include "ftp-tool/engine/transfer_driver.h"
#include "ftp-tool/ui/connect_runner.h"
#include "ftp-tool/ui/ftp_mag_view.h"
#include "ftp-tool/ui/ftp_main_frame.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "platform/protect/secret_protector.h"

class CPELTOFTPApp {
  public:
    // `arguments`: the command line after the program's name (host, port, user; the password
    // then comes on standard input).
    explicit CPELTOFTPApp(std::filesystem::path programFolder, std::vector<std::string> arguments = {});
    ~CPELTOFTPApp();
    CPELTOFTPApp(const CPELTOFTPApp&) = delete;
    CPELTOFTPApp& operator=(const CPELTOFTPApp&) = delete;

    // Start-up: numbers in the C locale, no SIGPIPE, the dialog layer (string table, captions,
    // fonts) and Qt's own texts; the main window made, captioned "ORVA-KL-FTP", with the
    // file-list view in its upper pane, and shown; then the view's command-line login. Needs a
    // QApplication. True to run the event loop.
    bool InitInstance();
    // The exit step: a transfer still running is stopped and waited for. The program's exit code.
    int ExitInstance();

    void OnAppAbout();

    const std::filesystem::path& programFolder() const { return programFolder_; }
    ftptool::FtpTransferState& state() { return state_; }
    ftptool::CFtpSession& session() { return session_; }
    ftptool::PostDownloadConverter& converter() { return converter_; }
    ftptool::TransferDriver& driver() { return driver_; }
    ftptool::SiteFile& siteFile() { return sites_; }
    ftptool::CMainFrame* mainFrame() const { return frame_.get(); }
    ftptool::CFtpMagView* view() const { return view_; }

  private:
    std::filesystem::path programFolder_;
    std::vector<std::string> arguments_;
    ftptool::FtpTransferState state_;
    ftptool::QtTransferUi ui_;
    ftptool::PostDownloadConverter converter_;
    ftptool::CFtpSession session_{state_, ui_};
    ftptool::TransferDriver driver_{session_, ui_};
    ftptool::ConnectRunner connector_{session_};
    protect::SecretProtector protector_;
    ftptool::SiteFile sites_;
    std::unique_ptr<ftptool::CMainFrame> frame_;
    ftptool::CFtpMagView* view_ = nullptr;  // owned by the frame's splitter
};
