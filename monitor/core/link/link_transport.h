// CLinkTransport: the TCP connection to one instrument and the packet reader that turns its byte
// stream into frames. CServerTransport (the instrument connects to us) and CClientTransport (we
// log in to the instrument) derive from it and share the reader.
//
// Threads and call order (the link object drives it):
//   link thread:  Open (once; blocks until connected or stopped), then ReadPacket in a loop,
//                 Connect again whenever ReadPacket returns -1, Close at the end.
//   any thread:   Send, RequestResend, GetState (the GUI thread sends its commands).
// Close must run on the link thread, or after that thread has ended: to stop a link, fire the
// canceller (every wait of every operation watches it and returns at once), join the thread,
// then Close and destroy the transport. A send on another thread never meets a closed-and-reused
// socket: the sockets are swapped under a mutex, and a send works on its own duplicate of the
// socket, which a Close shuts down so that the send fails at once.
//
// Results follow the link's conventions: 1 success, 0 failure or nothing this time, -1 from
// ReadPacket to ask for a reconnect. Nothing throws.
//
// The transport keeps its own copy of the site (taken at Open), so the GUI may edit the
// document's site meanwhile. In server mode a block whose rate differs from its channel format
// rewrites that copy; the change is handed to `onFormatChange` (on the link thread) for the
// owner to apply to the document on the GUI thread.
#pragma once

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "formats/waveform_packet.h"
#include "monitor/core/config/site_link_record.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/link/link_receive_area.h"
#include "monitor/core/link/sync_loss_watch.h"
#include "platform/net/canceller.h"
#include "platform/net/tcp_link.h"
#include "protocol/frame_scanner.h"

namespace monitor {

// GetState results.
inline constexpr int kLinkNotConnected = 0;
inline constexpr int kLinkConnected = 1;  // client: logged in; server: the instrument is connected
inline constexpr int kLinkListening = 2;  // server: listening, no instrument yet

// Day log texts of the link.
inline constexpr std::string_view kLogDataInterrupt = "Data interrupt!";
inline constexpr std::string_view kLogDataRestore = "Data restore!";
inline constexpr std::string_view kLogLengthError = "The data length error!";
inline constexpr std::string_view kLogCheckError = "check data error";
inline constexpr std::string_view kLogMemoryError = "Memory Error!";
// The reader's connection ended; the line goes on with the cause ("closed by the instrument",
// "nothing received for 120 s", or the system's error text) before the link reconnects.
inline constexpr std::string_view kLogConnectionLost = "Connection lost";

// The steady clock the reader's sync-loss watch and the log's rate limit measure with.
using LinkClock = std::function<std::chrono::steady_clock::time_point()>;

// Every time limit of a transport; tests shorten them.
struct LinkTimeouts {
    // Packet reader: how long it waits for bytes before it asks for a reconnect (silent peer).
    std::chrono::milliseconds readWait{std::chrono::seconds(120)};
    // Without a good frame for this long after a failure: "Data interrupt!" and a reconnect.
    // Measured on the link clock.
    std::chrono::milliseconds syncLoss{std::chrono::seconds(60)};
    // Send: wait for the socket to take data before trying anyway.
    std::chrono::milliseconds sendWritable{std::chrono::seconds(60)};
    // Client: pause between login attempts. Server: pause after a failed listen.
    std::chrono::milliseconds retryPause{std::chrono::seconds(5)};
    // Server: pause after an accept that took no connection. The listening socket stays readable
    // while accept fails (no descriptor left, for instance), so without it the loop would spin.
    std::chrono::milliseconds acceptRetryPause{100};
    // Client login: how long to wait for "204" after "RTS ON".
    std::chrono::milliseconds streamsOnWait{std::chrono::seconds(60)};
    // Connect limit and the whole-call limit of each login reply and each send.
    net::TcpLimits tcp{};
};

// A channel format entry that the server transport rewrote after a block at another rate.
struct ChannelFormatChange {
    int channelIndex = 0;  // entry index 0..11 (channel number - 1)
    ChannelFormat before;
    ChannelFormat after;
};
using FormatChangeHandler = std::function<void(const ChannelFormatChange&)>;

// Takes one pending connection as CTcpLink::Accept does: the socket, or -1 with errno set.
using AcceptFunction = std::function<int(int listenSocket, sockaddr_in* peer)>;

// Pauses the link thread as net::pauseUnlessCancelled does: true when the pause ran out, false
// when the link was stopped.
using LinkPause = std::function<bool(std::chrono::milliseconds duration)>;

struct LinkTransportOptions {
    // Not owned; must outlive the transport. Null: nothing but the time limits ends a wait.
    const net::Canceller* canceller = nullptr;
    LinkTimeouts timeouts{};
    LinkClock clock;                     // empty: std::chrono::steady_clock::now
    FormatChangeHandler onFormatChange;  // server mode; called on the link thread
    // Called on the link thread each time a connection is established (client: logged in;
    // server: an instrument accepted), just before GetState reports it.
    std::function<void()> onConnected;
    AcceptFunction accept;  // server mode; empty: CTcpLink::Accept (tests inject faults)
    // The pauses between attempts (retryPause, acceptRetryPause); empty: a pause on the steady
    // clock that the canceller ends (tests pass them on their own clock).
    LinkPause pause;
};

class CLinkTransport {
  public:
    explicit CLinkTransport(formats::LinkSide side, LinkTransportOptions options);
    virtual ~CLinkTransport();
    CLinkTransport(const CLinkTransport&) = delete;
    CLinkTransport& operator=(const CLinkTransport&) = delete;

    // Takes a copy of `site`, remembers the log folder, makes the reader's buffers and connects
    // (see the derived classes). 1, or 0 when the buffers cannot be allocated ("Memory Error!"
    // in the day log). Link thread.
    virtual int Open(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) = 0;
    // Sends one whole frame (from the GUI thread): 1 when every byte went out, else 0.
    virtual int Send(std::span<const std::uint8_t> frame) = 0;
    // One read of the packet reader (link thread):
    //    1  `area` holds a decoded data block or a raw frame;
    //    0  nothing usable this time (a bad or dropped frame, a cut frame, a stop request);
    //   -1  reconnect: no connection, the peer closed or failed, the peer was silent for
    //       readWait ("Connection lost: <cause>" in the day log), or the stream yielded no good
    //       frame for syncLoss ("Data interrupt!").
    virtual int ReadPacket(LinkReceiveArea& area);
    // (Re)establishes the connection (link thread); see the derived classes.
    virtual int Connect() = 0;
    // Closes every socket of the transport; 1.
    virtual int Close() = 0;
    // The resend request of the link (nothing in the monitor calls it); the send result.
    virtual int RequestResend(int a, int b, int c, int d, int e) = 0;
    // kLinkNotConnected, kLinkConnected or kLinkListening. Any thread.
    virtual int GetState() const = 0;
    // True while the instrument refuses the login (client mode). Any thread.
    virtual bool LoginRefused() const { return false; }
    // Why the last attempt to connect or to listen failed (the resolver's answer, the system's
    // text), until an attempt succeeds; empty before the first failure. Any thread.
    std::string ConnectProblem() const;

    // The channel formats the reader decodes with: the site's, as rewritten in server mode.
    // Link thread (the link cuts blocks into ring nodes by their data_cnt).
    const std::array<ChannelFormat, kChannelFormatCount>& ChannelFormats() const { return formats_; }
    formats::LinkSide Side() const { return side_; }
    const SiteLinkRecord& Site() const { return site_; }

  protected:
    // Open's shared part: copies, buffers, log folder. 1 or 0 (allocation failure).
    int prepareOpen(const SiteLinkRecord& site, const std::filesystem::path& logDirectory);

    // Decodes a waveform frame into `area`; false drops it. The server adds its rewrite.
    virtual bool decodeData(const FrameView& frame, LinkReceiveArea& area);
    // Decodes with the given sample-count entries (one per channel format); no logging.
    formats::PacketDecodeResult decodeWith(const FrameView& frame,
                                           std::span<const formats::ChannelSampleCounts> counts,
                                           LinkDataBlock& block) const;
    std::array<formats::ChannelSampleCounts, kChannelFormatCount> sampleCounts() const;
    void logDroppedPacket(const formats::PacketDecodeResult& result);

    // Sockets: the command (client) or listening (server) socket, and the data (client) or
    // accepted (server) socket. Set and closed under the socket mutex.
    int primarySocket() const;
    int dataSocket() const;
    void setPrimarySocket(int socket);
    void setDataSocket(int socket);
    void closePrimarySocket();
    void closeDataSocket();
    // A duplicate of the socket for a send on any thread (the caller closes it), or -1.
    int duplicatePrimarySocket() const;
    int duplicateDataSocket() const;
    // Waits (sendWritable) for `socket` to take data, then sends every byte: 1 or 0.
    int sendOn(int socket, std::span<const std::uint8_t> bytes) const;

    // Pauses for `duration` (options' pause, else on the steady clock) unless the canceller
    // fires: true when the pause ran out, false when stopped.
    bool pause(std::chrono::milliseconds duration) const;
    bool stopRequested() const;
    std::chrono::steady_clock::time_point now() const;
    // Forgets buffered bytes of the previous connection (a new connection is in place).
    void resetReader();
    // Tells the owner that a connection is established (options().onConnected), and forgets the
    // last failure.
    void connectionEstablished() const;
    // Link thread: the reason of a failed attempt, or "" once an attempt succeeded.
    void setConnectProblem(std::string problem) const;

    const net::CTcpLink& tcp() const { return tcp_; }
    const LinkTimeouts& timeouts() const { return options_.timeouts; }
    const LinkTransportOptions& options() const { return options_; }
    DayLog& dayLog() { return log_; }
    std::array<ChannelFormat, kChannelFormatCount>& formats() { return formats_; }

  private:
    int deliver(const FrameView& frame, LinkReceiveArea& area);
    // The day-log line of a connection the reader lost: `result` of the receive, its errno.
    void logConnectionLost(int result, int error);
    bool syncFailure();
    void shutdownAndClose(int& socket);
    int duplicate(const int& socket) const;

    formats::LinkSide side_;
    LinkTransportOptions options_;
    net::CTcpLink tcp_;
    DayLog log_;
    SiteLinkRecord site_;
    std::array<ChannelFormat, kChannelFormatCount> formats_{};
    std::unique_ptr<FrameScanner> scanner_;  // made at Open; link thread only
    SyncLossWatch syncWatch_;

    mutable std::mutex problemMutex_;
    mutable std::string connectProblem_;

    mutable std::mutex socketMutex_;
    int primarySocket_ = net::kNoSocket;
    int dataSocket_ = net::kNoSocket;
};

// Samples per block and blocks per second of an entry that a block at `rate` rewrote: samp :=
// rate, phase := the block's; data_cnt := the block length for 0x55FF and the entry's former
// samp for 0x55DF (a whole second), either kept within 1..rate so that the entry stays one the
// site list accepts (a 0x55FF block at 1 sample per second gives data_cnt 1).
ChannelFormat rewrittenChannelFormat(const ChannelFormat& before, std::uint16_t code,
                                     const formats::DecodedBlockInfo& info);

}  // namespace monitor
