// A listing of a folder of 100,000 recorder files from a pyftpdlib server on loopback: through
// the FTP client (ftp_list_probe: log in, list into entries as the FTP tool does) and, in the same
// run, through the curl program (log in, LIST, the text thrown away), each a process of its own.
// The figure is the process's processor time (user and system) for the whole run; peak_rss_mb
// is its peak resident memory. The folder lives in a temporary folder removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ftp_test_server.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 100000;

// The server and its folder of kEntries files, made once for both benchmarks.
class Setup {
  public:
    Setup() {
        const fs::path list = folder_ / "root" / "ctn";
        fs::create_directories(list);
        for (int i = 0; i < kEntries; ++i) {
            // Hourly continuous-record files of about 7 MB, named by their hour, as the recorder
            // names them (from 2020 on).
            const std::time_t hour = 1577836800 + static_cast<std::time_t>(i) * 3600;
            std::tm parts{};
            ::gmtime_r(&hour, &parts);
            char name[64];
            std::strftime(name, sizeof name, "%Y%m%d%H.dat", &parts);
            const fs::path file = list / name;
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::ftruncate(fd, 7000000 + i) != 0)
                throw std::runtime_error("cannot make " + file.string());
            ::close(fd);
        }
        server_ = std::make_unique<testsupport::FtpTestServer>(folder_ / "root");
    }
    ~Setup() { server_.reset(); }

    int port() const { return server_->port(); }

  private:
    testsupport::TempFolder temp_;
    fs::path folder_ = temp_.path();
    std::unique_ptr<testsupport::FtpTestServer> server_;
};

Setup& setup() {
    static Setup s;
    return s;
}

struct ChildRun {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMb = 0;
    std::string output;
};

// Runs `args` as a child process, its standard output into `output`; its processor time and
// peak memory from the kernel's account of it.
ChildRun runChild(std::vector<std::string> args) {
    ChildRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            run.output.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.ok = true;
            run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    ::close(out[0]);
    return run;
}

// Times each iteration by the child's processor time; `check` says whether its output is right.
template <class Check>
void listingBench(benchmark::State& state, const std::vector<std::string>& args, Check check) {
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(args);
        if (!run.ok || !check(run.output)) {
            state.SkipWithError(("the listing failed: " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        peak = std::max(peak, run.peakMb);
    }
    state.counters["peak_rss_mb"] = peak;
}

void BM_FtpClientListing(benchmark::State& state) {
    const Setup& s = setup();
    listingBench(state, {FTP_LIST_PROBE, std::to_string(s.port()), "/ctn"},
                 [](const std::string& out) { return std::atoi(out.c_str()) == kEntries; });
    state.SetLabel("vs BM_CurlProgramListing");
}
BENCHMARK(BM_FtpClientListing)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CurlProgramListing(benchmark::State& state) {
    const Setup& s = setup();
    const std::string url = "ftp://127.0.0.1:" + std::to_string(s.port()) + "/ctn/";
    const std::string login = std::string(testsupport::kFtpUser) + ":" + testsupport::kFtpPassword;
    listingBench(state, {"curl", "-s", "-S", "-o", "/dev/null", "-u", login, url},
                 [](const std::string&) { return true; });
}
BENCHMARK(BM_CurlProgramListing)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
