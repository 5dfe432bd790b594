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
    beginConnect();
    return endConnect(host, openConnection(SiteLogin{host, port, user, password}));
}

void CFtpSession::beginConnect() {
    if (state_.connected) DisconnectSite();
}

ftp::FtpResult CFtpSession::openConnection(const SiteLogin& site, const ftp::FtpClient::StopCheck& stop) {
    ftp::FtpLogin login{site.host, site.port, {}, {}};
    if (!site.user.empty()) {
        login.user = site.user;
        login.password = site.password;
    }
    return client_.connect(login, {}, stop);
}

bool CFtpSession::endConnect(const std::string& host, const ftp::FtpResult& r) {
    if (r.done()) {
        state_.connected = true;
        ShowLogMessage(formatString(kConnectedString, {host}));
        state_.setHostText(host);
        return true;
    }
    if (r.outcome != ftp::FtpOutcome::Cancelled) ui_.showMessage(0, r.message());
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
