// The FTP tool's session: the one FTP connection of the process and the transfer state around it.
//
// `ConnectSite` and `DisconnectSite` run on the interface thread, as does everything here except
// the FTP client itself, which a transfer run's worker uses while the run lasts (transfer_driver.h
// makes sure that nothing else does then). The session keeps at most one connection, passive,
// binary. Connecting blocks for up to the client's connect time-out (30 s).
//
// Owns the FTP client; the state, the user interface, the view and the converter belong to the
// caller and must outlive the session.
#pragma once

#include <string>

#include "ftp-tool/engine/download_converter.h"
#include "ftp-tool/engine/file_view.h"
#include "ftp-tool/engine/ftp_transfer_state.h"
#include "ftp-tool/engine/transfer_ui.h"
#include "platform/ftp/ftp_client.h"

namespace ftptool {

class CFtpSession {
  public:
    CFtpSession(FtpTransferState& state, TransferUi& ui);
    // Releases the saved site and closes the connection.
    ~CFtpSession();
    CFtpSession(const CFtpSession&) = delete;
    CFtpSession& operator=(const CFtpSession&) = delete;

    // Connects and logs in (an empty user: anonymous). When connected already, disconnects
    // first. Success: `connected`, message 157 with the host in the message pane, the host kept
    // in `hostText`. Failure: a box with message 158 and the client's error text after it,
    // message 158 in the pane, `hostText` emptied. True when connected.
    bool ConnectSite(const std::string& host, const std::string& user, const std::string& password, int port);

    // ConnectSite in three steps, for a caller that keeps its window alive during the login:
    // `beginConnect` on the interface thread (disconnects first when connected); `openConnection`
    // on one other thread while nothing else uses the session (blocks up to the connect time-out;
    // `stop` ends it early, cancelled); `endConnect` back on the interface thread with its result
    // (the state, the box and the message pane as ConnectSite; a cancelled attempt shows no box).
    void beginConnect();
    ftp::FtpResult openConnection(const SiteLogin& login, const ftp::FtpClient::StopCheck& stop = {});
    bool endConnect(const std::string& host, const ftp::FtpResult& result);
    // Closes the connection, clears `connected`, releases the saved site and writes message 159
    // with the saved site's host (empty when there is none).
    void DisconnectSite();
    bool IsConnected() const { return state_.connected.load(); }

    void SetFileView(FileView* view) { fileView_ = view; }
    FileView* fileView() const { return fileView_; }
    // Runs the view's command-line login (program start-up).
    void StartupAutoLogin();
    // Asks the view to list its remote folder again (after a connect).
    void RequestRemoteRefresh();

    // The conversion run after completed downloads; none by default.
    void setConverter(DownloadConverter* converter) { converter_ = converter; }
    DownloadConverter* converter() const { return converter_; }

    // Writes the message pane's one line.
    void ShowLogMessage(const std::string& text) { ui_.showLogMessage(text); }

    FtpTransferState& state() { return state_; }
    TransferUi& ui() { return ui_; }
    ftp::FtpClient& client() { return client_; }

  private:
    FtpTransferState& state_;
    TransferUi& ui_;
    ftp::FtpClient client_;
    FileView* fileView_ = nullptr;
    DownloadConverter* converter_ = nullptr;
};

}  // namespace ftptool
