// LinkWatch: what the session shows and does about its link while the link thread runs. It is
// the connection watchdog of an attempt (timer 5, every 100 ms between hints 106 and 107), the
// silence watch of a connected instrument, and the connection text of status pane 2 that both
// timers write (timer 4 every 300 ms).
//
// The watchdog gives a server that does not listen 60 s and a client that does not log in
// 120 s, then shows its box (311 with the port, or 269) and stops; the link thread goes on
// trying. A server that listens is no longer timed, but watched until the instrument connects,
// so that the connection is seen. A client whose login the instrument refuses is not timed
// either: pane 2 says so while the link thread retries. Every connection the link establishes
// (the watchdog's success, and later every reconnect) is handed to `onConnected` once.
//
// The silence watch: a connected instrument that has sent nothing for kSilenceShownAfter is shown
// as silent in pane 2 with the seconds since its last data, with one day-log line when the
// silence starts and one when data returns.
//
// Everything shown goes through the `DocumentUi` it is given; the clock is injectable so that
// the 60 s and 120 s can be tested without waiting. GUI thread only; the link's counters and
// state are read through its thread-safe accessors.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/config/site_link_record.h"

namespace monitor {

class DocumentLink;
class DocumentUi;

// Status bar pane of the connection text.
inline constexpr int kConnectionPane = 2;

// Pane 2 while a connected instrument is silent: the seconds since its last data.
inline constexpr std::string_view kInstrumentSilentText = "已经%d秒没有收到仪器的数据";
// Day-log lines of a silence: when it starts, and when data returns (the seconds it lasted).
inline constexpr std::string_view kSilenceStartLog = "No data from the instrument for %d s";
inline constexpr std::string_view kSilenceEndLog = "Data from the instrument again after %d s";
// Added to pane 2's connecting (client) or listen-failed (server) text while attempts fail for a
// reason the link names; "%s" is the reason. The link goes on retrying at its pace.
inline constexpr std::string_view kRetryingAfterText = "（%s），正在重试...";
// Pane 2 while the instrument refuses the login (no string of the table says it); the link
// thread keeps retrying every 5 s and no box is shown.
inline constexpr std::string_view kLoginRefusedText = "登录被拒绝：用户名或密码错误";

// Watchdog limits: a server that is not listening, a client that is not logged in.
inline constexpr std::chrono::milliseconds kServerListenLimit{std::chrono::seconds(60)};
inline constexpr std::chrono::milliseconds kClientConnectLimit{std::chrono::seconds(120)};
// A connected instrument that has sent nothing (no data block, no frame) for this long is shown
// as silent in pane 2, with one day-log line when the silence starts and one when data returns.
// The link's own reconnect times are not changed by it.
inline constexpr std::chrono::milliseconds kSilenceShownAfter{std::chrono::seconds(5)};

// A monotonic clock (any epoch); the watch measures attempts and silences with it.
using DocumentClock = std::function<std::chrono::milliseconds()>;

class LinkWatch {
  public:
    // `ui` must outlive the watch. Silences are logged into `logFolder` (none when empty).
    // `onConnected` runs for every connection the link establishes, once (may be empty).
    LinkWatch(DocumentUi& ui, DocumentClock clock, std::filesystem::path logFolder,
              std::function<void()> onConnected);

    // A connection attempt of `link` for `site` starts (its thread has just been started): pane
    // 2 says so, hint 106, and the attempt is timed from now. The connections the link made
    // before count as seen.
    void start(const DocumentLink& link, const SiteLinkRecord& site);
    // Stops watching an attempt (no time-out box for an attempt that ended): hint 107 when the
    // watchdog ran; `clearPane` also empties pane 2.
    void stop(bool clearPane);

    // Timer 4, while the link thread runs for `site`: the connection text of pane 2 ("已经建立连接!"
    // whenever the instrument is connected, in both modes), the silence watch, and every new
    // connection the watchdog did not see (a reconnect, a connection after the watchdog gave
    // up). `state` is the link's state (0, 1 connected, 2 listening).
    void statusTick(int state, const DocumentLink& link, const SiteLinkRecord& site);
    // Timer 5: the watchdog, while an attempt is watched. `state` as for `statusTick`.
    void connectTick(int state, const DocumentLink& link, const SiteLinkRecord& site);

    // True between `start` and the watchdog's end (success, time-out, refusal, `stop`).
    bool active() const { return active_; }

  private:
    void setPane(std::string_view text);
    void succeeded(const DocumentLink& link);
    void timedOut(int stringId, std::string text);
    // A watchdog tick of an attempt that is neither connected nor listening: timed from the
    // first such tick, the link's reason in pane 2, the time-out box past the mode's limit.
    void timeAttempt(std::chrono::milliseconds now, const DocumentLink& link, const SiteLinkRecord& site);
    // A connection the link established since the last one seen goes to `onConnected`.
    void takeNewConnection(const DocumentLink& link);
    // True while the instrument is silent (see kSilenceShownAfter).
    bool watchSilence(int state, const DocumentLink& link);
    // Pane 2 while attempts fail for `problem` (client: connecting; server: listening).
    std::string failingText(const SiteLinkRecord& site, const std::string& problem) const;

    DocumentUi& ui_;
    DocumentClock clock_;
    std::filesystem::path logFolder_;
    std::function<void()> onConnected_;

    bool active_ = false;
    // The start of the attempt the watchdog times against its limit; none when nothing is timed,
    // also while a server listens.
    std::optional<std::chrono::milliseconds> attemptStart_;
    std::uint64_t connectionsSeen_ = 0;  // the link's ConnectionCount already acted on
    // Silence watch: what the link had received and on which connection when last seen, when
    // data last came, and whether a silence was logged.
    std::uint64_t receivedSeen_ = 0;
    std::uint64_t silenceConnection_ = 0;
    std::optional<std::chrono::milliseconds> lastDataAt_;
    std::optional<std::chrono::milliseconds> silentSince_;  // set while a logged silence lasts
};

}  // namespace monitor
