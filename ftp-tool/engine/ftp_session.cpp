/*
 * Opens and closes the tool's FTP connection and reports the outcome through the shared state and
 * the user interface. A login passes through three steps: drop the old connection, log in through
 * the client, then publish the result. The middle step touches neither the state nor the
 * interface, which is what lets it run on another thread. Password copies made on the way are
 * wiped here.
 */
#include "ftp-tool/engine/ftp_session.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/protect/secret_memory.h"

namespace ftptool {

CFtpSession::CFtpSession(FtpTransferState& state, TransferUi& ui) : state_(state), ui_(ui) {}

CFtpSession::~CFtpSession() {
    // Clearing the site also wipes its stored password, so the state must still be alive at this
    // point.
    state_.setSavedSite(std::nullopt);
    client_.disconnect();
    state_.connected = false;
}

bool CFtpSession::ConnectSite(const std::string& host, const std::string& user, const std::string& password,
                              int port) {
    beginConnect();
    SiteLogin login{host, port, user, password};
    const protect::WipeOnExit wipe{&login.password};
    return endConnect(host, openConnection(login));
}

void CFtpSession::beginConnect() {
    if (state_.connected) DisconnectSite();
}

ftp::FtpResult CFtpSession::openConnection(const SiteLogin& site, const ftp::FtpClient::StopCheck& stop) {
    ftp::FtpLogin login{site.host, site.port, {}, {}};
    // Without a user name the password is dropped too, so an anonymous login does not send one
    // that was left filled in.
    if (!site.user.empty()) {
        login.user = site.user;
        login.password = site.password;
    }
    ftp::FtpResult r = client_.connect(login, {}, stop);
    protect::wipe(login.password);  // the client keeps what it needs to log in again
    return r;
}

bool CFtpSession::endConnect(const std::string& host, const ftp::FtpResult& r) {
    if (r.done()) {
        state_.connected = true;
        ShowLogMessage(formatString(kConnectedString, {host}));
        state_.setHostText(host);
        return true;
    }
    // The tool's own words first, the client's text (libcurl's or the server's) after them.
    if (r.outcome != ftp::FtpOutcome::Cancelled)
        ui_.showMessage(kConnectFailedString,
                        formatString(kConnectFailedString, {host}) + "\n" + r.message());
    ShowLogMessage(formatString(kConnectFailedString, {host}));
    state_.setHostText({});
    return false;
}

void CFtpSession::DisconnectSite() {
    client_.disconnect();
    state_.connected = false;
    // The copy has to be taken before the site is cleared, because the closing message needs its
    // host. It carries its own password, which is wiped separately from the stored one.
    std::optional<SiteLogin> site = state_.savedSite();
    if (site) protect::wipe(site->password);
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
