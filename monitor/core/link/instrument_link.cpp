/*
 * Keeps a client or server transport connected on a thread of its own and sorts what it reads into
 * the channel groups of the attached list. The GUI thread attaches a site, starts the thread and
 * later stops it; meanwhile it may send, query the state or change groups. Run first calls Connect
 * until a transport is open, then ReadAndRoute for one packet at a time, which also reconnects on
 * the same transport after a loss. transportMutex_ guards the transport pointer, routeMutex_ the
 * groups during storing, and formatMutex_ the formats; the stop flag and the counters are atomic.
 */
#include "monitor/core/link/instrument_link.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <system_error>

#include "monitor/core/link/client_transport.h"
#include "monitor/core/link/sample_block_split.h"
#include "monitor/core/link/server_transport.h"

namespace monitor {

namespace {

// The link thread runs above normal priority when the system lets it (it needs CAP_SYS_NICE or
// a nice limit for that); otherwise at normal priority.
constexpr int kLinkThreadNice = -5;

// After a reconnect that did not connect (the stop request aside), a short pause keeps the thread
// from spinning should a transport ever return at once.
constexpr std::chrono::milliseconds kReconnectGuard{100};

}  // namespace

// dayLog_ reads the member logFolder_, because the parameter has been moved from by then. Members
// initialise in declaration order, so logFolder_ must stay declared before dayLog_.
CInstrumentLink::CInstrumentLink(std::filesystem::path logFolder, LinkTimeouts timeouts,
                                 std::chrono::milliseconds retryPause)
    : logFolder_(std::move(logFolder)), timeouts_(timeouts), retryPause_(retryPause), dayLog_(logFolder_) {}

// The order matters: Close does nothing while the thread is joinable, so the thread is joined
// first, and the transport is dropped only after its connections are closed.
CInstrumentLink::~CInstrumentLink() {
    StopThread();
    Close();
    DeleteTransport();
    dayLog_.flush();
}

// ---- GUI thread ----

void CInstrumentLink::Attach(const SiteLinkRecord& site, ChannelGroupList* groups) {
    if (thread_.joinable()) return;  // never under a running thread
    site_ = site;
    groups_ = groups;
    std::lock_guard lock(formatMutex_);
    // The site's formats are the starting table that onFormatChange updates; a change left over
    // from an earlier site is discarded.
    knownFormats_ = site.formats;
    pendingFormats_.reset();
}

bool CInstrumentLink::StartThread() {
    if (thread_.joinable() || !site_) return false;
    // Both stop signals are cleared before the thread exists; left over from the last StopThread,
    // they would end the new run at once.
    stopRequested_.store(false, std::memory_order_release);
    canceller_.reset();
    try {
        thread_ = std::thread(LinkThreadProc, this);
    } catch (const std::system_error&) {
        // thread_ stays not joinable here, so a later StartThread can try again.
        return false;
    }
    return true;
}

bool CInstrumentLink::StopThread() {
    if (!thread_.joinable()) return false;
    // The flag is set before the waits are cancelled, so that a thread woken by the canceller
    // already finds the stop request and leaves its loop.
    stopRequested_.store(true, std::memory_order_release);
    canceller_.cancel();
    thread_.join();
    Close();
    dayLog_.flush();
    return true;
}

bool CInstrumentLink::ThreadRunning() const {
    return thread_.joinable();
}

// Hands out a shared copy, so the transport stays alive through the caller's use even if the link
// thread replaces it meanwhile. The mutex is released before any call on the transport, so a
// blocking Open or Send does not hold up other readers of the pointer.
std::shared_ptr<CLinkTransport> CInstrumentLink::transport() const {
    std::lock_guard lock(transportMutex_);
    return transport_;
}

int CInstrumentLink::SendFrame(std::span<const std::uint8_t> frame) {
    const std::shared_ptr<CLinkTransport> t = transport();
    if (!t || frame.empty()) return 0;
    return t->Send(frame) == 1 ? 1 : 0;
}

int CInstrumentLink::GetState() const {
    const std::shared_ptr<CLinkTransport> t = transport();
    return t ? t->GetState() : 0;
}

std::uint64_t CInstrumentLink::ConnectionCount() const {
    return connections_.load(std::memory_order_acquire);
}

std::string CInstrumentLink::ConnectProblem() const {
    const std::shared_ptr<CLinkTransport> t = transport();
    return t ? t->ConnectProblem() : std::string();
}

// Blocks are counted per channel, stored or dropped: one block with three channels adds three. The
// four loads are separate, so the sum may miss an increment made in between.
std::uint64_t CInstrumentLink::ReceivedCount() const {
    return blocksStored_.load(std::memory_order_relaxed) + blocksDropped_.load(std::memory_order_relaxed) +
           framesStored_.load(std::memory_order_relaxed) + framesDropped_.load(std::memory_order_relaxed);
}

bool CInstrumentLink::LoginRefused() const {
    const std::shared_ptr<CLinkTransport> t = transport();
    return t && t->LoginRefused();
}

std::optional<ChannelFormats> CInstrumentLink::TakeFormatChange() {
    std::lock_guard lock(formatMutex_);
    std::optional<ChannelFormats> change;
    // The swap empties pendingFormats_, so a change is handed out once. Changes that arrive
    // between two calls come out together, as the pending value is the whole table.
    change.swap(pendingFormats_);
    return change;
}

void CInstrumentLink::ChangeGroups(const std::function<void()>& change) {
    // routeBlock and routeFrame take the same mutex, so `change` waits for a store in progress,
    // and a long `change` holds up the link thread at its next packet.
    std::lock_guard lock(routeMutex_);
    change();
}

int CInstrumentLink::Close() {
    if (thread_.joinable()) return 0;  // the link thread closes nothing under itself
    const std::shared_ptr<CLinkTransport> t = transport();
    return t ? t->Close() : 0;
}

LinkCounters CInstrumentLink::counters() const {
    LinkCounters c;
    c.blocksStored = blocksStored_.load(std::memory_order_relaxed);
    c.blocksDropped = blocksDropped_.load(std::memory_order_relaxed);
    c.framesStored = framesStored_.load(std::memory_order_relaxed);
    c.framesDropped = framesDropped_.load(std::memory_order_relaxed);
    c.connects = connects_.load(std::memory_order_relaxed);
    c.reconnects = reconnects_.load(std::memory_order_relaxed);
    c.connections = connections_.load(std::memory_order_relaxed);
    return c;
}

// ---- link thread ----

void LinkThreadProc(CInstrumentLink* link) {
    link->Run();
}

void CInstrumentLink::raisePriority() {
    // Linux keeps a nice value per thread: this thread only. Failure (no right to raise it) is
    // fine: the link then runs at normal priority.
    errno = 0;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kLinkThreadNice) != 0) errno = 0;
}

bool CInstrumentLink::pause(std::chrono::milliseconds duration) const {
    if (stopRequested()) return false;
    return net::pauseUnlessCancelled(&canceller_, duration);
}

// `connected` never returns to false: once a transport is open, ReadAndRoute restores lost
// connections itself. The result of pause is not needed, as the loop condition tests the stop
// request.
void CInstrumentLink::Run() {
    raisePriority();
    bool connected = false;
    while (!stopRequested()) {
        if (!connected) {
            connected = Connect() == 1;
            if (!connected) pause(retryPause_);
            continue;
        }
        ReadAndRoute();
    }
    dayLog_.flush();
}

int CInstrumentLink::CreateTransport() {
    if (!site_) return 0;
    LinkTransportOptions options;
    // The canceller and both callbacks refer to this link, so the transport may work only while
    // the link exists.
    options.canceller = &canceller_;
    options.timeouts = timeouts_;
    options.onFormatChange = [this](const ChannelFormatChange& change) { onFormatChange(change); };
    options.onConnected = [this] { connections_.fetch_add(1, std::memory_order_acq_rel); };
    std::shared_ptr<CLinkTransport> made;
    try {
        switch (site_->protocol) {
            case SiteProtocol::Client:
                made = std::make_shared<CClientTransport>(std::move(options));
                break;
            case SiteProtocol::Server:
                made = std::make_shared<CServerTransport>(std::move(options));
                break;
            default:
                return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Published before Open, so that the GUI sees the state while Open blocks (listening).
    std::lock_guard lock(transportMutex_);
    transport_ = std::move(made);
    return 1;
}

// The pointer is swapped out under the lock but released after it, so the transport's destructor
// does not run with transportMutex_ held.
void CInstrumentLink::DeleteTransport() {
    std::shared_ptr<CLinkTransport> old;
    {
        std::lock_guard lock(transportMutex_);
        old.swap(transport_);
    }
    // The old transport goes here, or when a send that still holds it ends.
}

int CInstrumentLink::Connect() {
    if (!site_) return 0;
    // Closed explicitly, because a send on the GUI thread may still share the old transport, and
    // dropping this reference alone would then leave its sockets open.
    if (const std::shared_ptr<CLinkTransport> old = transport()) old->Close();
    DeleteTransport();
    if (CreateTransport() == 0) {
        dayLog_.writeLimited("link: no transport for the site's connection mode");
        return 0;
    }
    const std::shared_ptr<CLinkTransport> t = transport();
    notDisplayedLogged_.reset();
    if (t->Open(*site_, logFolder_) != 1) {
        // Without its buffers the transport cannot read: drop it rather than read with it.
        DeleteTransport();
        return 0;
    }
    // Counts transports opened. Connections made, including those after a loss, are counted in
    // connections_ through the onConnected callback.
    connects_.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int CInstrumentLink::ReadAndRoute() {
    const std::shared_ptr<CLinkTransport> t = transport();
    if (!t) return 0;
    // area_ is reused for every packet; clearing it keeps the last block or frame from being
    // routed a second time.
    area_.clear();
    const int result = t->ReadPacket(area_);
    // -1 makes the link reconnect, unless a stop was requested: that read is not counted as a
    // reconnect. Connect is called rather than Open, so the transport object stays in place and
    // SendFrame and GetState keep reaching it.
    if (result == -1) {
        if (stopRequested()) return 0;
        reconnects_.fetch_add(1, std::memory_order_relaxed);
        notDisplayedLogged_.reset();
        if (t->Connect() != 1 && !stopRequested()) pause(kReconnectGuard);
        return 0;
    }
    if (result != 1) return 0;
    if (const LinkDataBlock* block = area_.block()) {
        routeBlock(*block, t->ChannelFormats());
        return 1;
    }
    if (const LinkRawFrame* raw = area_.rawFrame()) {
        routeFrame(*raw);
        return 1;
    }
    return 0;
}

// Call with routeMutex_ held and do not keep the pointer after releasing it: ChangeGroups may free
// the group.
ChannelGroup* CInstrumentLink::FindGroup(int channelIndex) const {
    return groups_ != nullptr ? FindChannelGroup(*groups_, channelIndex) : nullptr;
}

void CInstrumentLink::routeBlock(const LinkDataBlock& block, const ChannelFormats& formats) {
    // Held for the whole block, so a group cannot be freed between its lookup and the storing of
    // its samples.
    std::lock_guard lock(routeMutex_);
    // Limits the count to the size of the number array: -1 gives no pass through the loop, and a
    // count that is too large stops at the array's end.
    const int channels =
        std::clamp(block.info.channelCount, 0, static_cast<int>(block.info.channelNumbers.size()));
    for (int i = 0; i < channels; ++i) {
        // Channel numbers start at 1, group and format indexes at 0. `i` remains the position
        // within the block: if channel 5 comes first, its samples are at position 0 and its format
        // at formats[4].
        const int channelIndex = block.info.channelNumbers[static_cast<std::size_t>(i)] - 1;
        ChannelGroup* group = FindGroup(channelIndex);
        if (group == nullptr || channelIndex < 0 || channelIndex >= static_cast<int>(formats.size())) {
            // Channels without a group (the low-rate channels, entries not in use) are decoded
            // and dropped. Some arrive every second for as long as the connection lasts: the
            // log says so once per connection and channel.
            blocksDropped_.fetch_add(1, std::memory_order_relaxed);
            noteNotDisplayed(channelIndex + 1);
            continue;
        }
        StoreSamples(*group, block, i, formats[static_cast<std::size_t>(channelIndex)].data_cnt);
    }
}

// Numbers that fit the bit set are logged once until the set is reset, at a new transport or a
// reconnect. Others share one fixed key, so that varying numbers do not each get a rate limit of
// their own.
void CInstrumentLink::noteNotDisplayed(int channel) {
    const bool tracked = channel >= 0 && channel < static_cast<int>(notDisplayedLogged_.size());
    if (tracked && notDisplayedLogged_.test(static_cast<std::size_t>(channel))) return;
    const std::string text =
        "link: data of channel " + std::to_string(channel) + " dropped: the channel is not displayed";
    if (!tracked) {
        dayLog_.writeLimited("link: no group", text);  // no decoder gives such a number
        return;
    }
    notDisplayedLogged_.set(static_cast<std::size_t>(channel));
    dayLog_.write(text);
}

// `channel` is the position in the block, not the channel number; it selects both the samples and
// the status code. Every call raises exactly one of the two block counters.
bool CInstrumentLink::StoreSamples(ChannelGroup& group, const LinkDataBlock& block, int channel,
                                   std::int32_t dataCnt) {
    const std::span<const std::int32_t> samples = block.channel(channel);
    SampleBlockLayout layout;
    layout.packetCode = block.code;
    layout.time = block.info.time;
    layout.offset = block.info.offset;
    layout.rate = block.info.rate;
    layout.count = static_cast<std::int32_t>(samples.size());
    layout.dataCnt = dataCnt;
    const auto status = static_cast<std::int16_t>(block.info.statusCodes[static_cast<std::size_t>(channel)]);
    const auto phase = static_cast<std::int16_t>(block.info.phase);
    const BlockDrop drop = StoreChannelSamples(group, layout, status, phase, samples);
    if (drop != BlockDrop::None) {
        blocksDropped_.fetch_add(1, std::memory_order_relaxed);
        // The key is the same for all reasons, so mixed reasons share one limit; the reason goes
        // into the text only.
        dayLog_.writeLimited("link: block dropped",
                             "link: data block dropped: " + std::string(describeBlockDrop(drop)));
        return false;
    }
    blocksStored_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void CInstrumentLink::routeFrame(const LinkRawFrame& frame) {
    std::lock_guard lock(routeMutex_);
    if (groups_ != nullptr && StoreReplyFrame(*groups_, frame.frame())) {
        framesStored_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    framesDropped_.fetch_add(1, std::memory_order_relaxed);
    // StoreReplyFrame reports only success or failure, so the ring is looked up again to choose
    // the log text, still under routeMutex_ so that the groups are unchanged.
    const bool noRing = groups_ == nullptr || ReplyRingOf(*groups_) == nullptr;
    dayLog_.writeLimited("link: frame dropped",
                         noRing ? "link: frame dropped: no channel in use holds a reply ring"
                                : "link: frame dropped: longer than a reply node");
}

void CInstrumentLink::onFormatChange(const ChannelFormatChange& change) {
    if (change.channelIndex < 0 || change.channelIndex >= static_cast<int>(kChannelFormatCount)) return;
    std::lock_guard lock(formatMutex_);
    knownFormats_[static_cast<std::size_t>(change.channelIndex)] = change.after;
    // The whole table is published, not the one entry: changes to channel indexes 0 and 2 before
    // the next TakeFormatChange arrive as one table holding both.
    pendingFormats_ = knownFormats_;
}

}  // namespace monitor
