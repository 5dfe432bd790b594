#include "monitor/core/session/link_watch.h"

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/link/document_link.h"
#include "monitor/core/session/document_ui.h"
#include "platform/text/printf_format.h"

namespace monitor {

namespace {

constexpr int kConnectingString = 246;         // "正在连接%s..."
constexpr int kConnectedString = 247;          // "已经建立连接!"
constexpr int kConnectTimeoutString = 269;     // "连接超时！请检查网络和连接参数！"
constexpr int kReconnectingString = 275;       // "通信中断，重新连接中..."
constexpr int kPreparingToListenString = 309;  // "准备在%d端口接收数据..."
constexpr int kWaitingForPeerString = 310;     // "等待用户连接..."
constexpr int kListenFailedString = 311;       // "在%d端口建立服务器失败"

// `format` (one conversion) filled with `argument`; the format as it stands should the two not
// agree.
std::string fill(std::string_view format, text::FormatArg argument) {
    return text::formatPrintf(format, {argument}).value_or(std::string(format));
}

std::int64_t wholeSeconds(std::chrono::milliseconds span) {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(span).count());
}

}  // namespace

LinkWatch::LinkWatch(DocumentUi& ui, DocumentClock clock, std::filesystem::path logFolder,
                     std::function<void()> onConnected)
    : ui_(ui),
      clock_(std::move(clock)),
      logFolder_(std::move(logFolder)),
      onConnected_(std::move(onConnected)) {}

void LinkWatch::setPane(std::string_view text) {
    ui_.showStatusPaneText(kConnectionPane, text);
}

void LinkWatch::start(const DocumentLink& link, const SiteLinkRecord& site) {
    connectionsSeen_ = link.ConnectionCount();
    lastDataAt_.reset();
    silentSince_.reset();
    if (site.protocol == SiteProtocol::Server) {
        setPane(formatMonitorString(kPreparingToListenString, site.cmd_port));
    } else {
        setPane(formatMonitorString(kConnectingString, site.ip_addr));
    }
    ui_.viewHint(ViewHint::AttemptStarted);
    active_ = true;
    attemptStart_ = clock_();
}

void LinkWatch::stop(bool clearPane) {
    attemptStart_.reset();
    if (active_) {
        active_ = false;
        ui_.viewHint(ViewHint::WatchdogDone);
    }
    if (clearPane) setPane("");
}

void LinkWatch::statusTick(int state, const DocumentLink& link, const SiteLinkRecord& site) {
    const bool silent = watchSilence(state, link);
    if (state == 1) {
        if (silent) {
            setPane(fill(kInstrumentSilentText, wholeSeconds(clock_() - *lastDataAt_)));
        } else {
            setPane(monitorString(kConnectedString));
        }
        // While the watchdog runs, its success takes the connection; afterwards every new one
        // is taken here.
        if (!active_) takeNewConnection(link);
        return;
    }
    const std::string problem = link.ConnectProblem();
    if (site.protocol == SiteProtocol::Server) {
        if (state == 2) {
            setPane(monitorString(kWaitingForPeerString));
        } else if (!problem.empty()) {
            // Also after the watchdog's box: the link goes on trying, and the pane says so.
            setPane(failingText(site, problem));
        }
        return;
    }
    if (link.LoginRefused()) {
        setPane(kLoginRefusedText);
    } else if (!problem.empty()) {
        setPane(failingText(site, problem));
    } else if (!attemptStart_) {
        setPane(monitorString(kReconnectingString));
    } else {
        setPane(formatMonitorString(kConnectingString, site.ip_addr));
    }
}

void LinkWatch::connectTick(int state, const DocumentLink& link, const SiteLinkRecord& site) {
    if (!active_) return;
    const std::chrono::milliseconds now = clock_();
    if (site.protocol == SiteProtocol::Server) {
        if (state == 2) {
            // Listening: the time-out no longer applies; the watchdog goes on until the
            // instrument connects, so that an administrator session still queries everything.
            setPane(monitorString(kWaitingForPeerString));
            attemptStart_.reset();
            return;
        }
        if (state == 1) {
            succeeded(link);
            return;
        }
        // Not listening (yet, or no longer): a fresh 60 s from the first tick that sees it.
        timeAttempt(now, link, site);
        return;
    }
    if (state != 0) {
        succeeded(link);
        return;
    }
    if (link.LoginRefused()) {
        // The instrument answered: no time-out to wait for. The refusal stays in pane 2 while
        // the link thread retries; no box.
        stop(false);
        setPane(kLoginRefusedText);
        return;
    }
    timeAttempt(now, link, site);
}

void LinkWatch::timeAttempt(std::chrono::milliseconds now, const DocumentLink& link,
                            const SiteLinkRecord& site) {
    if (!attemptStart_) attemptStart_ = now;
    // A reason the link names is shown at once; the box waits for the limit.
    if (const std::string problem = link.ConnectProblem(); !problem.empty())
        setPane(failingText(site, problem));
    if (site.protocol == SiteProtocol::Server) {
        if (now - *attemptStart_ > kServerListenLimit)
            timedOut(kListenFailedString, formatMonitorString(kListenFailedString, site.cmd_port));
    } else if (now - *attemptStart_ > kClientConnectLimit) {
        timedOut(kConnectTimeoutString, std::string(monitorString(kConnectTimeoutString)));
    }
}

std::string LinkWatch::failingText(const SiteLinkRecord& site, const std::string& problem) const {
    std::string text = site.protocol == SiteProtocol::Server
                           ? formatMonitorString(kListenFailedString, site.cmd_port)
                           : formatMonitorString(kConnectingString, site.ip_addr);
    // "正在连接%s..." loses its dots before the reason.
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text + fill(kRetryingAfterText, problem);
}

bool LinkWatch::watchSilence(int state, const DocumentLink& link) {
    const std::chrono::milliseconds now = clock_();
    const auto log = [this](std::string_view format, std::int64_t value) {
        if (logFolder_.empty()) return;
        WriteDayLog(logFolder_, fill(format, value));
    };
    const std::uint64_t received = link.ReceivedCount();
    const std::uint64_t connection = link.ConnectionCount();
    if (state != 1) {
        // Nothing is expected without a connection; a logged silence ends when data returns.
        lastDataAt_.reset();
        receivedSeen_ = received;
        return false;
    }
    if (!lastDataAt_ || connection != silenceConnection_ || received != receivedSeen_) {
        if (silentSince_ && received != receivedSeen_) {
            log(kSilenceEndLog, wholeSeconds(now - *silentSince_));
            silentSince_.reset();
        }
        // A new connection starts its own watch: its data is expected from now on.
        lastDataAt_ = now;
        receivedSeen_ = received;
        silenceConnection_ = connection;
        return false;
    }
    if (now - *lastDataAt_ < kSilenceShownAfter) return false;
    if (!silentSince_) {
        silentSince_ = *lastDataAt_;
        log(kSilenceStartLog, wholeSeconds(now - *lastDataAt_));
    }
    return true;
}

void LinkWatch::succeeded(const DocumentLink& link) {
    // The watchdog is done before anything that may show a box: a modal box runs the timers,
    // and the watchdog must not act twice. The connection counts as seen.
    stop(false);
    connectionsSeen_ = link.ConnectionCount();
    if (onConnected_) onConnected_();
    setPane(monitorString(kConnectedString));
}

void LinkWatch::takeNewConnection(const DocumentLink& link) {
    const std::uint64_t count = link.ConnectionCount();
    if (count == connectionsSeen_) return;
    // Seen before it is handed on: a failing send shows a box, whose loop runs the timers again.
    connectionsSeen_ = count;
    if (onConnected_) onConnected_();
}

void LinkWatch::timedOut(int stringId, std::string text) {
    stop(true);
    ui_.messageBox(stringId, text, BoxButtons::Ok);
}

}  // namespace monitor
