// Connecting the session without freezing the windows: the login runs on a thread of its own
// while the interface thread runs a local event loop, so the windows keep painting; the wait
// cursor shows meanwhile. When the program is asked to end during the attempt, the attempt is
// stopped at once and waited for. The outcome reaches the state, the boxes and the message pane
// as with CFtpSession::ConnectSite.
//
// GUI thread only. While `connecting()`, nothing else may use the session: the frame refuses its
// commands and the dialogs that connect are disabled.
#pragma once

#include "ftp-tool/engine/ftp_session.h"

namespace ftptool {

class ConnectRunner {
  public:
    explicit ConnectRunner(CFtpSession& session) : session_(session) {}

    // ConnectSite with this login; false at once when an attempt is running already. The
    // password of `login` is wiped once the attempt is over.
    bool connect(SiteLogin login);
    bool connecting() const { return connecting_; }

    CFtpSession& session() { return session_; }

  private:
    CFtpSession& session_;
    bool connecting_ = false;
};

}  // namespace ftptool
