// The session's FTP client off the interface thread: a connect, a listing, a delete or the copy
// made for opening runs on a thread of its own while the interface thread runs a local event
// loop, so the windows keep painting; the wait cursor shows meanwhile. Every such call can be
// stopped: `cancel` (the login dialog's cancel button, the wait box's 取消) ends it at once as
// cancelled, and when the program is asked to end during a call, the call is stopped and waited
// for. A connect's outcome reaches the state, the boxes and the message pane as with
// CFtpSession::ConnectSite.
//
// `run` shows a wait box with the call's text and a 取消 button when the call has not ended
// after `kWaitBoxDelayMs`; its texts are shown as plain text.
//
// GUI thread only. While `busy()`, nothing else may use the session: the frame refuses its
// commands, the view is disabled and the dialogs that connect accept only their cancel button.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ftp-tool/engine/ftp_session.h"

class QProgressDialog;
class QWidget;

namespace ftptool {

// The wait box over `parent`: the call's `text` (one line, plain, escaped as outside text) and
// 取消, hidden; the runner shows it once a call has taken kWaitBoxDelayMs.
std::unique_ptr<QProgressDialog> makeWaitBox(QWidget* parent, const std::string& text);

class ConnectRunner {
  public:
    static constexpr int kWaitBoxDelayMs = 400;
    // A call of the session's client; it passes `stop` to the client so that a cancel ends it.
    using Call = std::function<ftp::FtpResult(const ftp::FtpClient::StopCheck& stop)>;

    explicit ConnectRunner(CFtpSession& session) : session_(session) {}

    // ConnectSite with this login; false at once when a call is running already. The password
    // of `login` is wiped once the attempt is over.
    bool connect(SiteLogin login);
    // Runs `call` off the interface thread with the wait box (`waitText`, over `parent`) and
    // returns its result (Cancelled when it was stopped); Cancelled at once when a call is
    // running already.
    ftp::FtpResult run(const std::string& waitText, QWidget* parent, const Call& call);
    bool busy() const { return busy_; }
    // Stops the call in progress (nothing when none is).
    void cancel();
    // The last call was stopped by `cancel` (so its failure needs no box).
    bool cancelled() const { return stop_.load(); }

    CFtpSession& session() { return session_; }

  private:
    ftp::FtpResult runOffThread(const Call& call, QWidget* waitBoxParent, const std::string& waitText);

    CFtpSession& session_;
    bool busy_ = false;
    std::atomic<bool> stop_{false};
};

}  // namespace ftptool
