/*
 * Runs the listening side of a link: it waits for an acceptable instrument, hands its socket to
 * the shared reader and adapts the channel formats to the rates that arrive. Open and each later
 * Connect end in ListenAndAccept, which keeps the listening socket across reconnects and replaces
 * only the accepted one. The two sockets alone make up the state that GetState reports. Send works
 * from other threads on a duplicate of the accepted socket, while decodeData and the format table
 * belong to the link thread.
 */
#include "monitor/core/link/server_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "protocol/instrument_frame.h"

namespace monitor {
namespace {

std::string addressText(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    // The buffer holds the longest dotted address with its terminator; on failure the log line
    // still appears, with a question mark.
    if (::inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) return "?";
    return text;
}

}  // namespace

CServerTransport::CServerTransport(LinkTransportOptions options)
    : CLinkTransport(formats::LinkSide::Server, std::move(options)) {}

// Closing happens here because Close is pure virtual in the base, whose destructor could no longer
// reach this version.
CServerTransport::~CServerTransport() {
    Close();
}

int CServerTransport::Open(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) {
    listeningPort_.store(0, std::memory_order_release);
    if (prepareOpen(site, logDirectory) == 0) return 0;
    // The result is dropped on purpose: without a connection the next ReadPacket returns -1, and
    // the link calls Connect again.
    Connect();
    return 1;
}

int CServerTransport::Connect() {
    return ListenAndAccept();
}

int CServerTransport::ListenAndAccept() {
    if (stopRequested()) return 0;
    const int port = Site().cmd_port;
    if (primarySocket() < 0) {
        std::string why;
        const int listener = tcp().Listen(port, &why);
        if (listener < 0) {
            dayLog().write("Failed on listening on " + std::to_string(port) + (why.empty() ? "" : " " + why));
            setConnectProblem(why.empty() ? "cannot listen" : why);
            // Without this pause the link's next read would fail at once and listen again.
            pause(timeouts().retryPause);
            return 0;
        }
        setPrimarySocket(listener);
        setConnectProblem("");
        listeningPort_.store(net::CTcpLink::LocalPort(listener), std::memory_order_release);
    }
    // From here until a new peer is accepted, GetState reports listening and Send returns 0.
    closeDataSocket();

    // The expected instrument, when the site names one.
    const std::string& expectedText = Site().ip_addr;
    in_addr expected{};
    const bool checkPeer = !expectedText.empty();
    const bool expectedValid = checkPeer && ::inet_pton(AF_INET, expectedText.c_str(), &expected) == 1;

    const int listener = primarySocket();
    for (;;) {
        // No time limit applies, so an idle listener waits until a connection arrives, the socket
        // fails or the canceller fires.
        const int ready = tcp().WaitReadable(listener, net::kNoTimeLimit);
        if (ready == net::kTcpCancelled) return 0;
        if (ready != 1) {
            // The listening socket failed: listen afresh on the next Connect, after a pause.
            closePrimarySocket();
            listeningPort_.store(0, std::memory_order_release);
            dayLog().write("Failed on listening on " + std::to_string(port));
            setConnectProblem("the listening socket failed");
            pause(timeouts().retryPause);
            return 0;
        }
        sockaddr_in peer{};
        const int socket =
            options().accept ? options().accept(listener, &peer) : tcp().Accept(listener, &peer);
        if (socket < 0) {
            // Saved first, since the logging calls below may change errno.
            const int error = errno;
            // A connection that went away again is nothing to log; anything else (no descriptor
            // left, no memory) is, at most once a second.
            if (error != EAGAIN && error != EWOULDBLOCK && error != ECONNABORTED && error != EINTR) {
                dayLog().writeLimited("accept failed",
                                      "Accept on port " + std::to_string(ListeningPort()) +
                                          " failed: " + std::generic_category().message(error));
            }
            // The listener stays readable while accept fails: pause before the next attempt.
            if (!pause(timeouts().acceptRetryPause)) return 0;
            continue;
        }
        const std::string from = addressText(peer.sin_addr);
        if (checkPeer && (!expectedValid || peer.sin_addr.s_addr != expected.s_addr)) {
            net::CTcpLink::Close(socket);
            // Limited: a stranger that keeps connecting must not fill the disk.
            dayLog().writeLimited("refused peer", "Connection from " + from +
                                                      " refused: not the instrument's address " +
                                                      escapePeerText(expectedText));
            continue;
        }
        dayLog().write("Instrument connected from " + from);
        // The order matters: leftover bytes of the previous peer go first, then the owner is told,
        // and the socket is published last. A Send made from within onConnected therefore still
        // returns 0.
        resetReader();
        connectionEstablished();
        setDataSocket(socket);
        return 1;
    }
}

int CServerTransport::Close() {
    closePrimarySocket();
    closeDataSocket();
    listeningPort_.store(0, std::memory_order_release);
    dayLog().flush();
    return 1;
}

int CServerTransport::GetState() const {
    // The listening socket is tested first, so an instrument counts as connected only while that
    // socket is open too.
    if (primarySocket() < 0) return kLinkNotConnected;
    return dataSocket() < 0 ? kLinkListening : kLinkConnected;
}

int CServerTransport::Send(std::span<const std::uint8_t> frame) {
    const int socket = duplicateDataSocket();
    if (socket < 0) return 0;
    const int sent = sendOn(socket, frame);
    // The duplicate belongs to this call and is closed whether or not the send succeeded;
    // otherwise each command would use up a descriptor.
    net::CTcpLink::Close(socket);
    return sent;
}

int CServerTransport::RequestResend(int a, int b, int c, int /*d*/, int /*e*/) {
    InstrumentFrame frame(0xE010);
    frame.payload()
        .u16(static_cast<std::uint16_t>(c))
        .u16(static_cast<std::uint16_t>(b))
        .u32(static_cast<std::uint32_t>(a));
    return Send(frame.bytes());
}

void CServerTransport::applyRewrite(int index, const ChannelFormat& after) {
    ChannelFormatChange change;
    change.channelIndex = index;
    // The old entry is copied before it is overwritten. The table changes before the handler runs,
    // so the next block at the same rate finds a matching entry and reports nothing.
    change.before = formats()[static_cast<std::size_t>(index)];
    change.after = after;
    formats()[static_cast<std::size_t>(index)] = after;
    if (options().onFormatChange) options().onFormatChange(change);
}

bool CServerTransport::decodeData(const FrameView& frame, LinkReceiveArea& area) {
    auto counts = sampleCounts();
    LinkDataBlock& block = area.setBlock();
    formats::PacketDecodeResult r = decodeWith(frame, counts, block);

    const bool channelBlock = frame.code == formats::kSecondPacket || frame.code == formats::kFramePacket;
    // Channel numbers start at 1, so a number of 0 gives index -1, which the range test below
    // rejects before the table is indexed. The info is read even after a failed decode, because
    // the retry needs its rate.
    const int index = r.info.channelNumbers[0] - 1;
    const bool rateKnown = r.info.rate > 0 && index >= 0 && index < static_cast<int>(kChannelFormatCount);
    if (channelBlock && rateKnown) {
        const ChannelFormat& entry = formats()[static_cast<std::size_t>(index)];
        if (entry.inUse() && entry.samp != r.info.rate) {
            if (!r && r.error == formats::PacketError::CountMismatch) {
                // A whole second at another rate: decode it with the block's own rate.
                counts[static_cast<std::size_t>(index)].samp = r.info.rate;
                r = decodeWith(frame, counts, block);
            }
            // Only a block that decoded may rewrite the entry. In the example samp becomes 100,
            // and data_cnt, the former 200 held within 1..100, becomes 100.
            if (r) applyRewrite(index, rewrittenChannelFormat(entry, frame.code, r.info));
        }
    }
    if (r) return true;
    // The area was set up as a block before decoding, so it is emptied to keep a partial result
    // from the reader.
    area.clear();
    logDroppedPacket(r);
    return false;
}

}  // namespace monitor
