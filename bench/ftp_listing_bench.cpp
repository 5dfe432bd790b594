// A listing of a folder of 100,000 recorder files from FTP servers on loopback, against the curl
// program listing the same folder from the same server in the same run:
//
// - BM_FtpClientListingVsftpd, ...Pyftpdlib: the FTP client (ftp_list_probe: log in, list into
//   entries as the FTP tool does) beside curl (log in, LIST, the text thrown away), each a process
//   of its own. The figure is the process's processor time (user and system) for the whole run;
//   peak_rss_mb is its peak resident memory. vsftpd sends the listing in large pieces, as the
//   recorder's server does; pyftpdlib in some 1,900 small ones, a cost that falls on both sides.
// - BM_FtpToolWindowListingVsftpd: the FTP tool's window (ftp_view_probe: the program's main
//   window on the offscreen platform) listing the folder in its remote list, from the listing's
//   start to its rows painted, in wall time, beside curl's whole run in wall time;
//   gained_mb is the memory the tool gained for the list, entry_list_mb the size of the entry
//   list of the same folder.
//
// vsftpd is Debian's, started on a free port with a configuration of its own (vsftpd_server.h);
// pyftpdlib is the test suite's server script. The folder and both servers live in a temporary
// folder removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ftp_test_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vsftpd_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 100000;

struct Server {
    int port;
    std::string user;
    std::string password;
    std::string folder;  // the listed folder's remote path
};

// The folder of kEntries files and the two servers, made once for every benchmark.
class Setup {
  public:
    Setup() {
        const fs::path list = folder_ / "root" / "ctn";
        fs::create_directories(list);
        for (int i = 0; i < kEntries; ++i) {
            // Hourly continuous-record files of about 7 MB, named and dated by their hour, as the
            // recorder names them (from 2020 on). The files take no room: their sizes are set.
            const std::time_t hour = 1577836800 + static_cast<std::time_t>(i) * 3600;
            std::tm parts{};
            ::gmtime_r(&hour, &parts);
            char name[64];
            std::strftime(name, sizeof name, "%Y%m%d%H.dat", &parts);
            const fs::path file = list / name;
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const timespec times[2] = {{hour, 0}, {hour, 0}};
            if (fd < 0 || ::ftruncate(fd, 7000000 + i) != 0 || ::futimens(fd, times) != 0)
                throw std::runtime_error("cannot make " + file.string());
            ::close(fd);
        }
        pyftpdlib_ = std::make_unique<testsupport::FtpTestServer>(folder_ / "root");
        vsftpd_ = std::make_unique<testsupport::VsftpdServer>(folder_ / "root", folder_ / "vsftpd");
    }

    Server pyftpdlib() const {
        return {pyftpdlib_->port(), testsupport::kFtpUser, testsupport::kFtpPassword, "/ctn"};
    }
    Server vsftpd() const {
        return {vsftpd_->port(), testsupport::kVsftpdUser, testsupport::kVsftpdPassword,
                vsftpd_->path("ctn")};
    }

  private:
    testsupport::TempFolder temp_;
    fs::path folder_ = temp_.path();
    std::unique_ptr<testsupport::FtpTestServer> pyftpdlib_;
    std::unique_ptr<testsupport::VsftpdServer> vsftpd_;
};

Setup& setup() {
    static Setup s;
    return s;
}

struct ChildRun {
    bool ok = false;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double peakMb = 0;
    std::string output;
};

// Runs `args` as a child process, its standard output into `output`; its processor time and
// peak memory from the kernel's account of it, its wall time from its start to its end.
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
    const auto start = std::chrono::steady_clock::now();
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
            run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    ::close(out[0]);
    return run;
}

enum class Clock { Processor, Wall };

// Times each iteration by the child's processor or wall time; `check` says whether its output is
// right.
template <class Check>
void listingBench(benchmark::State& state, const std::vector<std::string>& args, Clock clock, Check check) {
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(args);
        if (!run.ok || !check(run.output)) {
            state.SkipWithError(("the listing failed: " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(clock == Clock::Processor ? run.cpuSeconds : run.wallSeconds);
        peak = std::max(peak, run.peakMb);
    }
    state.counters["peak_rss_mb"] = peak;
}

void clientListing(benchmark::State& state, const Server& server, const char* reference) {
    listingBench(state,
                 {FTP_LIST_PROBE, std::to_string(server.port), server.user, server.password, server.folder},
                 Clock::Processor, [](const std::string& out) { return std::atoi(out.c_str()) == kEntries; });
    state.SetLabel(std::string("vs ") + reference);
}

void curlListing(benchmark::State& state, const Server& server, Clock clock) {
    // The folder's path from the server's root ("%2F" is the leading "/").
    const std::string url =
        "ftp://127.0.0.1:" + std::to_string(server.port) + "/%2F" + server.folder.substr(1) + "/";
    listingBench(state,
                 {"curl", "-s", "-S", "-o", "/dev/null", "-u", server.user + ":" + server.password, url},
                 clock, [](const std::string&) { return true; });
}

void BM_FtpClientListingVsftpd(benchmark::State& state) {
    clientListing(state, setup().vsftpd(), "BM_CurlProgramListingVsftpd");
}
BENCHMARK(BM_FtpClientListingVsftpd)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CurlProgramListingVsftpd(benchmark::State& state) {
    curlListing(state, setup().vsftpd(), Clock::Processor);
}
BENCHMARK(BM_CurlProgramListingVsftpd)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FtpClientListingPyftpdlib(benchmark::State& state) {
    clientListing(state, setup().pyftpdlib(), "BM_CurlProgramListingPyftpdlib");
}
BENCHMARK(BM_FtpClientListingPyftpdlib)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CurlProgramListingPyftpdlib(benchmark::State& state) {
    curlListing(state, setup().pyftpdlib(), Clock::Processor);
}
BENCHMARK(BM_CurlProgramListingPyftpdlib)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FtpToolWindowListingVsftpd(benchmark::State& state) {
    const Server server = setup().vsftpd();
    const std::vector<std::string> args = {FTP_VIEW_PROBE, std::to_string(server.port), server.user,
                                           server.password, server.folder};
    double gained = 0;
    double listBytes = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(args);
        std::istringstream out(run.output);
        long rows = 0;
        double seconds = 0;
        double gainedBytes = 0;
        out >> rows >> seconds >> gainedBytes >> listBytes;
        if (!run.ok || !out || rows != kEntries) {
            state.SkipWithError("the window's listing failed");
            return;
        }
        state.SetIterationTime(seconds);
        gained += gainedBytes;
    }
    state.counters["gained_mb"] = gained / static_cast<double>(state.iterations()) / (1024 * 1024);
    state.counters["entry_list_mb"] = listBytes / (1024 * 1024);
    state.SetLabel("vs BM_CurlProgramWallVsftpd");
}
BENCHMARK(BM_FtpToolWindowListingVsftpd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CurlProgramWallVsftpd(benchmark::State& state) {
    curlListing(state, setup().vsftpd(), Clock::Wall);
}
BENCHMARK(BM_CurlProgramWallVsftpd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
