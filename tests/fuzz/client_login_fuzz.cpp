// The client login against a fake instrument on loopback that answers with the input's lines
// (one per input line; "$DATA" in a line becomes the port of the fake's data listener, so that an
// input can reach the data connection and the steps after it). Whatever the instrument says, the
// login ends (logged in or failed) and the day log never holds the password, not even when the
// instrument's text repeats it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/link/client_transport.h"

namespace {

constexpr const char* kPassword = "Pw-S3cret";

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::abort();
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Accepts one connection on `listener`, writes `script`, stops writing and reads until the peer
// closes. A listener that no client reaches is closed by the caller, which ends the accept.
void serveOnce(int listener, std::string script) {
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    std::size_t done = 0;
    while (done < script.size()) {
        const ssize_t n = ::send(peer, script.data() + done, script.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::shutdown(peer, SHUT_WR);
    char sink[512];
    while (::recv(peer, sink, sizeof sink, 0) > 0) {
    }
    ::close(peer);
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int commandPort = 0;
    int dataPort = 0;
    const int commandListener = listenOnLoopback(commandPort);
    const int dataListener = listenOnLoopback(dataPort);

    // The input's lines, each ended with CR LF, with "$DATA" filled in.
    std::string script(reinterpret_cast<const char*>(data), size);
    for (std::size_t at; (at = script.find("$DATA")) != std::string::npos;) {
        script.replace(at, 5, std::to_string(dataPort));
    }
    std::string lines;
    for (std::size_t start = 0; start <= script.size();) {
        const std::size_t end = script.find('\n', start);
        lines += script.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\r\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }

    std::thread command(serveOnce, commandListener, lines);
    std::thread dataSide(serveOnce, dataListener, std::string());

    const std::filesystem::path logs = fuzzsupport::fuzzFolder() / "log";
    std::filesystem::create_directories(logs);
    monitor::SiteLinkRecord site;
    site.name = "fuzz";
    site.ip_addr = "127.0.0.1";
    site.cmd_port = commandPort;
    site.user = "zovu";
    site.password = kPassword;
    site.ch_sum = 1;
    site.formats[0] = {1, 100, 1, 100, 1};
    {
        monitor::CClientTransport transport;
        transport.Prepare(site, logs);
        (void)transport.TryConnect();
        transport.Close();
    }
    // Whatever was not reached is released: a shut-down listener ends its pending accept.
    ::shutdown(commandListener, SHUT_RDWR);
    ::shutdown(dataListener, SHUT_RDWR);
    command.join();
    dataSide.join();
    ::close(commandListener);
    ::close(dataListener);

    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        FUZZ_CHECK(readAll(entry.path()).find(kPassword) == std::string::npos);
        std::filesystem::remove(entry.path());
    }
    return 0;
}
