#include "ftp-tool/engine/ftp_session.h"

#include "ftp-tool/engine/ftp_tool_strings.h"

namespace ftptool {

CFtpSession::CFtpSession(FtpTransferState& state, TransferUi& ui) : state_(state), ui_(ui) {}

CFtpSession::~CFtpSession() {
    state_.setSavedSite(std::nullopt);
    client_.disconnect();
    state_.connected = false;
}

bool CFtpSession::ConnectSite(const std::string& host, const std::string& user, const std::string& password,
                              int port) {
    if (state_.connected) DisconnectSite();
    ftp::FtpLogin login{host, port, {}, {}};
    if (!user.empty()) {
        login.user = user;
        login.password = password;
    }
    const ftp::FtpResult r = client_.connect(login);
    if (r.done()) {
        state_.connected = true;
        ShowLogMessage(formatString(kConnectedString, {host}));
        state_.setHostText(host);
        return true;
    }
    ui_.showMessage(0, r.message());
    ShowLogMessage(formatString(kConnectFailedString, {host}));
    state_.setHostText({});
    return false;
}

void CFtpSession::DisconnectSite() {
    client_.disconnect();
    state_.connected = false;
    const std::optional<SiteLogin> site = state_.savedSite();
    state_.setSavedSite(std::nullopt);
    ShowLogMessage(formatString(kSiteClosedString, {site ? site->host : std::string()}));
}

void CFtpSession::StartupAutoLogin() {
    if (fileView_ != nullptr) fileView_->commandLineLogin();
}

void CFtpSession::RequestRemoteRefresh() {
    if (fileView_ != nullptr) fileView_->refreshRemote();
}

}  // namespace ftptool
