// Ingest speed of the monitor's link: a captured simulator stream (three channels at 500 samples
// per second, noise, 60 s) written over loopback TCP into the real link (CInstrumentLink of a
// server-mode site: packet reader, frame scanner and checksum, waveform decoding, ring nodes).
// The stream holds 0x55FF frames of 100 samples (stored whole), or 0x55DF packets of a second
// that the link cuts into ring nodes of the site's block length, 1, 10 or 100 samples.
// Each iteration writes the 60 s once and waits until the link has stored every block. Read
// "items_per_second": samples per second taken in. Every row is printed beside BM_SocketSink, a
// plain socket that receives the same bytes over loopback and throws them away: what the
// connection alone allows.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/link/instrument_link.h"
#include "tests/support/temp_folder.h"
#include "tools/instrument-sim/sim_packets.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kChannels = 3;
constexpr int kRate = 500;
constexpr int kSeconds = 60;
constexpr std::int64_t kStart = 1'700'000'000;
constexpr std::int64_t kSamples = std::int64_t{kChannels} * kRate * kSeconds;

// The simulator's frames of kSeconds seconds, as 0x55FF frames of 100 samples (`seconds` false)
// or as 0x55DF packets of a whole second, made once each.
const std::vector<std::uint8_t>& capturedStream(bool seconds) {
    static std::vector<std::uint8_t> streams[2];
    std::vector<std::uint8_t>& bytes = streams[seconds ? 1 : 0];
    if (!bytes.empty()) return bytes;
    sim::SimulatorOptions o;
    o.mode = sim::SimMode::Server;
    for (int c = 1; c <= kChannels; ++c) {
        sim::SimChannel channel;
        channel.number = c;
        channel.rate = kRate;
        channel.packet = seconds ? sim::ChannelPacket::Second : sim::ChannelPacket::Frame;
        channel.signal = sim::SignalKind::Noise;
        o.channels.push_back(channel);
    }
    sim::PacketSource source(o);
    for (int s = 0; s < kSeconds; ++s) source.appendSecond(kStart + s, bytes);
    return bytes;
}
// Blocks per channel in a stream: 0x55FF blocks of rate / 5 samples, or one 0x55DF a second.
std::uint64_t blocksPerChannel(bool seconds) {
    return std::uint64_t{kSeconds} * (seconds ? 1 : 5);
}

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

int portOf(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return -1;
    return ntohs(local.sin_port);
}

// A port nobody listens on now (bound once by the system's choice, then let go).
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in any = loopback(0);
    const int port = ::bind(s, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 ? portOf(s) : -1;
    ::close(s);
    return port;
}

// A connected client socket to 127.0.0.1:`port`, tried until `patience` runs out; -1 then.
int connectTo(int port, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    do {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in to = loopback(port);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return s;
        ::close(s);
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < until);
    return -1;
}

bool sendAll(int socket, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits until `done` is true, looking every 20 µs; false after `patience`.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20us);  // off the core the link thread needs
    }
    return true;
}

void BM_LinkIngest(benchmark::State& state) {
    const bool seconds = state.range(0) != 0;
    const int blockLength = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t>& stream = capturedStream(seconds);
    const testsupport::TempFolder temp;
    const fs::path& folder = temp.path();

    monitor::SiteLinkRecord site;
    site.name = "bench";
    site.protocol = monitor::SiteProtocol::Server;
    site.ch_sum = kChannels;
    site.sens_sum = 1;
    site.cmd_port = freePort();
    for (int c = 0; c < kChannels; ++c) {
        site.formats[static_cast<std::size_t>(c)] = {c + 1, kRate, 2, blockLength,
                                                     monitor::blocksPerSecond(kRate, blockLength)};
    }
    // The listening socket prints "begin listen" on standard output, where the results go: that
    // line goes to standard error instead while the link runs.
    std::fflush(stdout);
    const int savedOut = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    monitor::ChannelGroupList groups;
    monitor::BuildChannelGroups(&site, groups);
    {
        monitor::CInstrumentLink link(folder);
        link.Attach(site, &groups);
        link.StartThread();
        const int socket = connectTo(site.cmd_port, 5s);
        if (socket < 0 || !waitUntil([&] { return link.GetState() == monitor::kLinkConnected; }, 5s)) {
            state.SkipWithError("the link did not accept the connection");
        } else {
            std::uint64_t target = 0;
            const auto published = [&] {
                std::uint64_t n = 0;
                for (const auto& g : groups) n += g->sampleRing.published();
                return n;
            };
            const std::uint64_t nodesBefore = published();
            for (auto _ : state) {
                target += blocksPerChannel(seconds) * kChannels;
                if (!sendAll(socket, stream) ||
                    !waitUntil([&] { return link.counters().blocksStored >= target; }, 30s)) {
                    state.SkipWithError("the link did not store every block");
                    break;
                }
            }
            const monitor::LinkCounters counters = link.counters();
            state.counters["blocks_dropped"] = static_cast<double>(counters.blocksDropped);
            state.counters["nodes_per_second"] = benchmark::Counter(
                static_cast<double>(published() - nodesBefore), benchmark::Counter::kIsRate);
        }
        if (socket >= 0) ::close(socket);
        link.StopThread();
    }
    monitor::FreeChannelGroups(groups);
    std::fflush(stdout);
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(savedOut);
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["stream_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(stream.size()),
                           benchmark::Counter::kIsRate);
    state.SetLabel("vs BM_SocketSink/" + std::to_string(seconds ? 1 : 0) + "/real_time");
}
// Arguments: packet kind (0: 0x55FF frames of 100 samples, 1: 0x55DF seconds), the site's block
// length (0x55DF seconds are cut into nodes of that many samples; 0x55FF frames stay whole).
BENCHMARK(BM_LinkIngest)
    ->Args({0, 100})
    ->Args({1, 1})
    ->Args({1, 10})
    ->Args({1, 100})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same bytes received by a plain socket that reads them into a buffer and counts them.
void BM_SocketSink(benchmark::State& state) {
    const std::vector<std::uint8_t>& stream = capturedStream(state.range(0) != 0);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in any = loopback(0);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        ::listen(listener, 1) != 0) {
        ::close(listener);
        state.SkipWithError("no listener");
        return;
    }
    std::atomic<std::uint64_t> received{0};
    std::thread reader([&] {
        const int s = ::accept(listener, nullptr, nullptr);
        std::vector<std::uint8_t> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::recv(s, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            received.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
        }
        ::close(s);
    });
    const int socket = connectTo(portOf(listener), 5s);
    std::uint64_t target = 0;
    for (auto _ : state) {
        target += stream.size();
        if (!sendAll(socket, stream) ||
            !waitUntil([&] { return received.load(std::memory_order_acquire) >= target; }, 30s)) {
            state.SkipWithError("the sink did not receive every byte");
            break;
        }
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    reader.join();
    ::close(listener);
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["stream_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(stream.size()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SocketSink)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
