// Download throughput of a 200 MB file from a pyftpdlib server on loopback: through the FTP
// client and, in the same run, through the curl program on the same file. Both pay the same
// costs in every iteration: the login, and a file made durable. The client writes as the FTP
// tool writes (a temporary file beside the target, synced and renamed over it); curl writes its
// file, which is then synced. The file and everything written live in a temporary folder removed
// at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file/atomic_file.h"
#include "platform/ftp/ftp_client.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 200u << 20;

// The server, its folder and the 200 MB file, made once for both benchmarks.
class Setup {
  public:
    Setup() {
        fs::create_directory(root());
        writeFile(root() / "big.bin");
        server_ = std::make_unique<testsupport::FtpTestServer>(root());
    }
    ~Setup() { server_.reset(); }

    fs::path root() const { return folder_ / "root"; }
    fs::path out(const char* name) const { return folder_ / name; }
    int port() const { return server_->port(); }

  private:
    static void writeFile(const fs::path& path) {
        std::mt19937_64 random(42);
        std::vector<std::uint64_t> block((1u << 20) / sizeof(std::uint64_t));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t done = 0; done < kFileBytes; done += 1u << 20) {
            for (auto& v : block) v = random();
            if (::write(fd, block.data(), 1u << 20) != (1 << 20))
                throw std::runtime_error("cannot write the file");
        }
        ::close(fd);
    }

    testsupport::TempFolder temp_;
    fs::path folder_ = temp_.path();
    std::unique_ptr<testsupport::FtpTestServer> server_;
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_FtpClientDownload(benchmark::State& state) {
    Setup& s = setup();
    const fs::path target = s.out("client.bin");
    for (auto _ : state) {
        ftp::FtpClient client;
        if (!client.connect({"127.0.0.1", s.port(), testsupport::kFtpUser, testsupport::kFtpPassword})
                 .done()) {
            state.SkipWithError("cannot log in");
            return;
        }
        file::AtomicFileWriter writer(target);
        const ftp::FtpResult r =
            client.get("/big.bin", [&](std::string_view block) { return writer.write(block); });
        client.disconnect();
        if (!r.done() || r.bytes != kFileBytes || !writer.commit().ok) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
    state.SetLabel("vs BM_CurlProgramDownload");
}
BENCHMARK(BM_FtpClientDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlProgramDownload(benchmark::State& state) {
    Setup& s = setup();
    const std::string target = s.out("curl.bin").string();
    const std::string url = "ftp://127.0.0.1:" + std::to_string(s.port()) + "/big.bin";
    const std::string login = std::string(testsupport::kFtpUser) + ":" + testsupport::kFtpPassword;
    std::vector<std::string> args = {"curl", "-s", "-S", "-o", target, "-u", login, url};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = -1;
        if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start curl");
            return;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fs::file_size(target) != kFileBytes) {
            state.SkipWithError("curl failed");
            return;
        }
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) {
            state.SkipWithError("cannot sync curl's file");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_CurlProgramDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
