/*
 * Common part of a link transport: it keeps a primary and a data socket and turns the bytes of the
 * data socket into decoded waveform blocks or raw frames. prepareOpen has to succeed first,
 * because it makes the scanner without which ReadPacket returns -1. ReadPacket then moves bytes
 * from the socket into the scanner and passes a whole frame to deliver, which fills the caller's
 * receive area. Both socket members are guarded by socketMutex_, so sends can work on duplicates
 * while another thread closes the originals.
 */
#include "monitor/core/link/link_transport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace monitor {
namespace {

using SteadyClock = std::chrono::steady_clock;

}  // namespace

// The parameter is moved from first, so tcp_ and log_ read the member options_; this relies on
// options_ being declared before them in the class. The log has no directory until prepareOpen
// sets one.
CLinkTransport::CLinkTransport(formats::LinkSide side, LinkTransportOptions options)
    : side_(side),
      options_(std::move(options)),
      tcp_(options_.canceller, options_.timeouts.tcp),
      log_({}, std::string(kDayLogExtension), options_.clock) {}

CLinkTransport::~CLinkTransport() {
    std::lock_guard lock(socketMutex_);
    shutdownAndClose(primarySocket_);
    shutdownAndClose(dataSocket_);
}

// Returns 1 when ready to open, or 0 when memory ran out; the scanner is then null, so reads fail
// with -1. The new scanner holds no bytes of an earlier connection.
int CLinkTransport::prepareOpen(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) {
    log_.setDirectory(logDirectory);
    try {
        site_ = site;
        formats_ = site.formats;
        scanner_ = std::make_unique<FrameScanner>();
    } catch (const std::bad_alloc&) {
        scanner_.reset();
        log_.write(kLogMemoryError);
        return 0;
    }
    {
        std::lock_guard lock(socketMutex_);
        shutdownAndClose(primarySocket_);
        shutdownAndClose(dataSocket_);
    }
    return 1;
}

std::chrono::steady_clock::time_point CLinkTransport::now() const {
    return options_.clock ? options_.clock() : SteadyClock::now();
}

bool CLinkTransport::stopRequested() const {
    return options_.canceller != nullptr && options_.canceller->cancelled();
}

bool CLinkTransport::pause(std::chrono::milliseconds duration) const {
    if (options_.pause) return options_.pause(duration);
    return net::pauseUnlessCancelled(options_.canceller, duration);
}

void CLinkTransport::resetReader() {
    if (scanner_) scanner_->reset();
}

void CLinkTransport::connectionEstablished() const {
    // Cleared before the callback runs, so a callback that asks for ConnectProblem gets an empty
    // text; the problem mutex is already released by then.
    setConnectProblem("");
    if (options_.onConnected) options_.onConnected();
}

void CLinkTransport::setConnectProblem(std::string problem) const {
    std::lock_guard lock(problemMutex_);
    connectProblem_ = std::move(problem);
}

std::string CLinkTransport::ConnectProblem() const {
    std::lock_guard lock(problemMutex_);
    return connectProblem_;
}

// --- sockets -------------------------------------------------------------------------------

void CLinkTransport::shutdownAndClose(int& socket) {
    // The caller holds socketMutex_, except where no other thread can reach the member.
    if (socket >= 0) {
        // The shutdown ends any send that works on a duplicate of this socket.
        ::shutdown(socket, SHUT_RDWR);
        net::CTcpLink::Close(socket);
    }
    // Written through the reference, so a second call finds no socket and cannot close a number
    // the system has since given to something else.
    socket = net::kNoSocket;
}

int CLinkTransport::primarySocket() const {
    std::lock_guard lock(socketMutex_);
    return primarySocket_;
}

int CLinkTransport::dataSocket() const {
    std::lock_guard lock(socketMutex_);
    return dataSocket_;
}

// Takes ownership of the socket. Setting the stored number again must not close it: with 7 stored,
// 7 stays open, while 9 shuts down and closes 7 first.
void CLinkTransport::setPrimarySocket(int socket) {
    std::lock_guard lock(socketMutex_);
    if (primarySocket_ != socket) shutdownAndClose(primarySocket_);
    primarySocket_ = socket;
}

void CLinkTransport::setDataSocket(int socket) {
    std::lock_guard lock(socketMutex_);
    if (dataSocket_ != socket) shutdownAndClose(dataSocket_);
    dataSocket_ = socket;
}

void CLinkTransport::closePrimarySocket() {
    std::lock_guard lock(socketMutex_);
    shutdownAndClose(primarySocket_);
}

void CLinkTransport::closeDataSocket() {
    std::lock_guard lock(socketMutex_);
    shutdownAndClose(dataSocket_);
}

// The member comes by reference so that it is read under the lock; by value it would be read
// before the lock is taken. The caller owns the duplicate and must close it. A failed fcntl gives
// -1, which sendOn refuses.
int CLinkTransport::duplicate(const int& socket) const {
    std::lock_guard lock(socketMutex_);
    if (socket < 0) return net::kNoSocket;
    return ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
}

int CLinkTransport::duplicatePrimarySocket() const {
    return duplicate(primarySocket_);
}

int CLinkTransport::duplicateDataSocket() const {
    return duplicate(dataSocket_);
}

// Returns 1 only when all bytes were taken. A 0 can also follow a partial send, so the peer may
// have received the start of the frame. The socket stays open.
int CLinkTransport::sendOn(int socket, std::span<const std::uint8_t> bytes) const {
    if (socket < 0 || bytes.empty()) return 0;
    const int ready = tcp_.WaitWritable(socket, options_.timeouts.sendWritable);
    // After a time-out the send is still tried (the socket may take part of it).
    if (ready == 0 || ready == net::kTcpCancelled) return 0;
    return tcp_.SendAll(socket, bytes) == static_cast<int>(bytes.size()) ? 1 : 0;
}

// --- packet reader -------------------------------------------------------------------------

bool CLinkTransport::syncFailure() {
    if (!syncWatch_.failure(now(), options_.timeouts.syncLoss)) return false;
    log_.write(kLogDataInterrupt);
    return true;
}

// Returns 1 with the area filled, 0 when this call gave nothing usable but the connection may go
// on, and -1 when the caller should reconnect.
int CLinkTransport::ReadPacket(LinkReceiveArea& area) {
    area.clear();
    const int socket = dataSocket();
    if (!scanner_ || socket < 0) return -1;
    FrameScanner& scanner = *scanner_;
    for (;;) {
        // The scanner is asked before the socket, so frames that arrived together come out on
        // successive calls without waiting for new bytes.
        const ScanResult r = scanner.next();
        switch (r.status) {
            case ScanStatus::Frame:
                // Counted before decoding: a frame that passes the scanner ends a sync loss even
                // if its contents are then dropped.
                if (syncWatch_.goodFrame()) log_.write(kLogDataRestore);
                return deliver(r.frame, area);
            case ScanStatus::BadLength:
                log_.writeLimited(kLogLengthError);
                return syncFailure() ? -1 : 0;
            case ScanStatus::BadCrc:
                log_.writeLimited(kLogCheckError);
                return syncFailure() ? -1 : 0;
            case ScanStatus::NeedMore:
                break;
        }
        // Bytes without a sync in front of them.
        if (r.skipped > 0 && syncFailure()) return -1;

        // An orderly close returns 0 without setting errno, so a stale value would be logged as
        // the cause. The result is copied right after the call, before other calls can overwrite
        // it.
        errno = 0;
        const int n = tcp_.RecvSome(socket, scanner.writableSpace(), options_.timeouts.readWait);
        const int error = errno;
        if (n > 0) {
            scanner.commit(static_cast<std::size_t>(n));
            continue;
        }
        if (n == net::kTcpCancelled) return 0;  // the link is stopping; it no longer reads
        if (n == net::kTcpTimeout && scanner.inFrame()) {
            // A frame began and did not come whole: give it up and look for the next sync.
            scanner.abandonFrame();
            return syncFailure() ? -1 : 0;
        }
        // A silent peer, an error, or the peer's close: the log says which before the reconnect.
        logConnectionLost(n, error);
        return -1;
    }
}

void CLinkTransport::logConnectionLost(int result, int error) {
    std::string text;
    if (result == net::kTcpTimeout) {
        const auto wait = options_.timeouts.readWait;
        // Whole seconds are shown as such: 5000 ms gives "5 s", 1500 ms gives "1500 ms".
        const std::string span = wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s"
                                                          : std::to_string(wait.count()) + " ms";
        text = std::string(kLogConnectionLost) + ": nothing received for " + span;
    } else if (error != 0 && error != EAGAIN && error != EWOULDBLOCK) {
        text = std::string(kLogConnectionLost) + ": " + std::generic_category().message(error);
    } else {
        text = std::string(kLogConnectionLost) + ": closed by the instrument";
    }
    log_.write(text);
}

int CLinkTransport::deliver(const FrameView& frame, LinkReceiveArea& area) {
    if (formats::isWaveformPacket(frame.code)) return decodeData(frame, area) ? 1 : 0;
    return area.setRawFrame(frame.bytes) ? 1 : 0;
}

// Built afresh from formats_ for each packet, so a rewritten format applies from the next packet
// on.
std::array<formats::ChannelSampleCounts, kChannelFormatCount> CLinkTransport::sampleCounts() const {
    std::array<formats::ChannelSampleCounts, kChannelFormatCount> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        counts[i].samp = formats_[i].samp;
        counts[i].dataCnt = formats_[i].data_cnt;
    }
    return counts;
}

formats::PacketDecodeResult CLinkTransport::decodeWith(const FrameView& frame,
                                                       std::span<const formats::ChannelSampleCounts> counts,
                                                       LinkDataBlock& block) const {
    const formats::SampleCountRules rules{side_, counts};
    formats::PacketDecodeResult r =
        formats::decodeWaveformPacket(frame.code, frame.payload, rules, block.samples);
    // Code and info are set only on success; after a failure the block must be discarded, as
    // decodeData does.
    if (r) {
        block.code = frame.code;
        block.info = r.info;
    }
    return r;
}

void CLinkTransport::logDroppedPacket(const formats::PacketDecodeResult& result) {
    // One line per kind of fault per second: a misconfigured channel drops every block.
    log_.writeLimited("dropped: " + std::string(formats::describe(result.error)),
                      "Data packet dropped: " + result.detail);
}

bool CLinkTransport::decodeData(const FrameView& frame, LinkReceiveArea& area) {
    const auto counts = sampleCounts();
    // Decodes straight into the area, which saves copying the samples. The area therefore holds a
    // block before it is known to be good, and a failure has to clear it.
    const formats::PacketDecodeResult r = decodeWith(frame, counts, area.setBlock());
    if (r) return true;
    area.clear();
    logDroppedPacket(r);
    return false;
}

ChannelFormat rewrittenChannelFormat(const ChannelFormat& before, std::uint16_t code,
                                     const formats::DecodedBlockInfo& info) {
    ChannelFormat after = before;
    after.samp = info.rate;
    after.phase = info.phase;
    // A block at 1 sample per second on the server is cut by the entry's former data_cnt, which
    // may exceed the new samp: keep every entry within 1..samp, as the site list requires.
    const std::int32_t samples = code == formats::kSecondPacket ? before.samp : info.blockLength;
    // With a new rate of 50, a block length of 25 gives 25, and a kSecondPacket whose former samp
    // was 200 gives 50. The inner max keeps the upper bound at 1 or more, since std::clamp is
    // undefined when it lies below the lower one.
    after.data_cnt = std::clamp(samples, 1, std::max(info.rate, 1));
    // Has to come last, as it is derived from the new samp and data_cnt.
    after.blocks_per_second = blocksPerSecond(after.samp, after.data_cnt);
    return after;
}

}  // namespace monitor
