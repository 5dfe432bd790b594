// CServerTransport: server mode ("主动发送方式"). The monitor listens on the site's port (every
// local IPv4 address) and the instrument connects in; binary frames flow both ways from the
// first byte, without any handshake.
//
// The peer is checked: when the site names the instrument's address (ip_addr, a dotted IPv4
// number), a connection from any other address is closed with a day-log line and listening goes
// on. Every accepted peer's address goes to the day log. A failed listen is logged and followed
// by a pause (retryPause, cancellable) before Connect returns, so a port that stays taken costs
// one log line per pause and no CPU. An accept that takes no connection is followed by a short
// pause (acceptRetryPause, cancellable): the listener stays readable while accept keeps failing
// (no descriptor left), and the loop must not spin; such failures are logged at most once a
// second.
//
// Decoding: 0x55FF blocks carry rate / 5 samples (at least 10) when the rate is above 1. A
// 0x55DF or 0x55FF block whose rate differs from its channel format rewrites the transport's
// copy of that entry (rewrittenChannelFormat) and reports the change (onFormatChange); a 0x55DF
// block is then decoded with the new rate instead of being dropped.
//
// Threads and stopping: as CLinkTransport.
#pragma once

#include <atomic>

#include "monitor/core/link/link_transport.h"

namespace monitor {

class CServerTransport final : public CLinkTransport {
  public:
    explicit CServerTransport(LinkTransportOptions options = {});
    ~CServerTransport() override;

    // Copies the site (cmd_port is the port to listen on, ip_addr the expected instrument or
    // empty for any), then Connect. Returns 1 whatever Connect gave (0 only when the buffers
    // cannot be allocated), so it blocks until an instrument has connected, listening has failed
    // (after the pause) or the canceller fires.
    int Open(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) override;
    // Waits (sendWritable) for the instrument's connection to take data, then sends: 1 or 0.
    int Send(std::span<const std::uint8_t> frame) override;
    // ListenAndAccept.
    int Connect() override;
    // Listens when no listening socket is open ("Failed on listening on %d" and the pause on
    // failure: 0), closes the previous instrument connection, then waits for an acceptable peer:
    // 1 connected, 0 listen failed or stopped.
    int ListenAndAccept();
    // Closes the listening and the accepted socket.
    int Close() override;
    // Frame 0xE010, L 10, payload u16 c, u16 b, u32 a (d and e are not sent): the send result.
    int RequestResend(int a, int b, int c, int d, int e) override;
    // 0 not listening, 2 listening without an instrument, 1 an instrument connected.
    int GetState() const override;

    // The port being listened on (useful when the site's port is 0: any free port), or 0. Any
    // thread.
    int ListeningPort() const { return listeningPort_.load(std::memory_order_acquire); }

  protected:
    bool decodeData(const FrameView& frame, LinkReceiveArea& area) override;

  private:
    void applyRewrite(int index, const ChannelFormat& after);

    std::atomic<int> listeningPort_{0};
};

}  // namespace monitor
