// CInstrumentLink: the document's link object. It owns the current transport, runs the link
// thread that connects (or listens) and reads frames, stores decoded waveform blocks into the
// sample rings of the document's channel groups and every other frame into the reply ring of the
// first group, and lets the GUI thread send commands and ask for the connection state.
//
// Threads.
//   GUI thread:  Attach, StartThread, StopThread, SendFrame, GetState, TakeFormatChange,
//                ChangeGroups, the destructor.
//   link thread: Run and what it calls (Connect, CreateTransport, DeleteTransport, ReadAndRoute,
//                StoreSamples); started by StartThread, ended only by StopThread.
// The transport is held by a shared pointer that changes only under a mutex: the GUI thread
// takes its own reference for a send or a state query, so the link thread can replace or drop
// the transport at any time without pulling it from under a send (the old transport goes when
// the last user lets it go). A send never reaches a socket number that was closed and reused:
// the transport sends on its own duplicate, which its Close shuts down.
//
// Stopping: StopThread sets the stop flag, fires the canceller that every wait of the link and of
// its transport watches, joins the thread and then closes the transport's sockets. It returns
// promptly in every phase: connecting, logging in, the pause between login attempts, listening,
// reading, the pause after a failure.
//
// Rings: the link thread is their only writer and takes no lock for them. It routes each block
// and frame under a routing mutex that nothing else takes except ChangeGroups, and looks the
// group up in the attached list afresh each time, so the document can free or rebuild the groups
// (not the list object) through ChangeGroups while the thread runs.
//
// Drops: blocks whose channel has no group are dropped and logged once per connection and channel
// (channels 6 to 15 may arrive every second and never have one). Blocks that cannot be cut soundly
// (offset at or beyond the rate, too many samples...) and frames that have no reply ring or do
// not fit a reply node are dropped and written to the day log at most once a second per kind.
//
// Channel formats: the link works on its own copy of the site. A server-mode instrument that
// sends another rate than its channel format rewrites the transport's copy; the link hands the
// new formats to the GUI thread through TakeFormatChange.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/link/document_link.h"
#include "monitor/core/link/link_receive_area.h"
#include "monitor/core/link/link_transport.h"
#include "platform/net/canceller.h"

namespace monitor {

// What the link thread did, for tests and diagnostics. Counted by the link thread, readable from
// any thread.
struct LinkCounters {
    std::uint64_t blocksStored = 0;   // channel blocks stored in a sample ring
    std::uint64_t blocksDropped = 0;  // channel blocks without a group or not cut soundly
    std::uint64_t framesStored = 0;   // raw frames stored in the reply ring
    std::uint64_t framesDropped = 0;  // raw frames without a reply ring or too long for a node
    std::uint64_t connects = 0;       // transports opened
    std::uint64_t reconnects = 0;     // reconnects after a read asked for one
    std::uint64_t connections = 0;    // connections established (logins, instruments accepted)
};

class CInstrumentLink final : public DocumentLink {
  public:
    // Day logs go to `logFolder`; `timeouts` are handed to every transport (tests shorten them).
    // `retryPause` is the pause of the thread when it has no usable transport (no site of a known
    // protocol, the transport's buffers could not be made) before it tries again.
    explicit CInstrumentLink(std::filesystem::path logFolder, LinkTimeouts timeouts = {},
                             std::chrono::milliseconds retryPause = std::chrono::seconds(5));
    // StopThread, Close, DeleteTransport.
    ~CInstrumentLink() override;
    CInstrumentLink(const CInstrumentLink&) = delete;
    CInstrumentLink& operator=(const CInstrumentLink&) = delete;

    // ---- DocumentLink (GUI thread) ----
    void Attach(const SiteLinkRecord& site, ChannelGroupList* groups) override;
    bool StartThread() override;
    bool StopThread() override;
    bool ThreadRunning() const override;
    int SendFrame(std::span<const std::uint8_t> frame) override;
    int GetState() const override;
    bool LoginRefused() const override;
    std::uint64_t ConnectionCount() const override;
    std::string ConnectProblem() const override;
    std::uint64_t ReceivedCount() const override;
    std::optional<ChannelFormats> TakeFormatChange() override;
    void ChangeGroups(const std::function<void()>& change) override;

    // Closes the transport's sockets (the object stays): its Close, or 0 without a transport.
    // Only while no link thread runs (StopThread calls it after the join).
    int Close();

    // ---- the link thread ----

    // Thread body: Connect, then ReadAndRoute until stopped. Without a usable transport it pauses
    // (retryPause) and connects again; it never spins.
    void Run();
    // Drops the old transport, makes one for the site's protocol and opens it (which blocks until
    // connected, listening failed, or stopped). 1, or 0 without a site, for a protocol other than
    // 1 and 2, or when the transport cannot be made or opened.
    int Connect();
    // A new transport for the site's protocol: 1, or 0 (no site, unknown protocol, no memory).
    int CreateTransport();
    // Drops the transport (a send in progress keeps it alive until it ends).
    void DeleteTransport();
    // One read and its routing: 1 a block or frame was routed, 0 nothing this time (no
    // transport, nothing usable, a reconnect).
    int ReadAndRoute();
    // The first group whose channel index is `channelIndex`, or null.
    ChannelGroup* FindGroup(int channelIndex) const;
    // Stores channel `channel` (0..channelCount-1) of a decoded block into `group`'s sample ring,
    // cut into pieces of `dataCnt` samples (the channel's frame length; 0x55FF blocks are cut at
    // second boundaries only). True when stored.
    bool StoreSamples(ChannelGroup& group, const LinkDataBlock& block, int channel, std::int32_t dataCnt);

    LinkCounters counters() const;
    bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
    // True while the link thread sits in a wait that a stop ends (a socket wait or a pause). Any
    // thread.
    bool threadWaiting() const { return canceller_.waiting() > 0; }

  private:
    std::shared_ptr<CLinkTransport> transport() const;
    void routeBlock(const LinkDataBlock& block, const ChannelFormats& formats);
    void routeFrame(const LinkRawFrame& frame);
    // Logs that data of `channel` was dropped for want of a group: once per connection and
    // channel number.
    void noteNotDisplayed(int channel);
    void onFormatChange(const ChannelFormatChange& change);
    // Pauses unless stopped: true when the pause ran out.
    bool pause(std::chrono::milliseconds duration) const;
    static void raisePriority();

    const std::filesystem::path logFolder_;
    const LinkTimeouts timeouts_;
    const std::chrono::milliseconds retryPause_;
    DayLog dayLog_;  // rate-limited lines of dropped blocks and frames (thread-safe)

    // Set by Attach while no thread runs; read by the link thread.
    std::optional<SiteLinkRecord> site_;
    ChannelGroupList* groups_ = nullptr;

    std::thread thread_;  // GUI thread only
    std::atomic<bool> stopRequested_{false};
    net::Canceller canceller_;

    mutable std::mutex transportMutex_;
    std::shared_ptr<CLinkTransport> transport_;

    std::mutex routeMutex_;  // held while a block or frame is routed, and by ChangeGroups
    LinkReceiveArea area_;   // link thread only
    // Channel numbers whose dropped data was logged on this connection (link thread only).
    std::bitset<32> notDisplayedLogged_;

    std::mutex formatMutex_;
    std::optional<ChannelFormats> pendingFormats_;
    ChannelFormats knownFormats_{};  // the formats as last reported (link thread, under the mutex)

    std::atomic<std::uint64_t> blocksStored_{0};
    std::atomic<std::uint64_t> blocksDropped_{0};
    std::atomic<std::uint64_t> framesStored_{0};
    std::atomic<std::uint64_t> framesDropped_{0};
    std::atomic<std::uint64_t> connects_{0};
    std::atomic<std::uint64_t> reconnects_{0};
    std::atomic<std::uint64_t> connections_{0};
};

// Runs the link's thread body (the name of the original thread procedure).
void LinkThreadProc(CInstrumentLink* link);

}  // namespace monitor
