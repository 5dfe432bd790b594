// The monitor's memory and processor use while it runs: its main frame, view, status panel and
// session document with a client-mode site of three channels at 500 samples per second in blocks
// of 1, 10 or 100 samples (the argument), logged in to the instrument simulator on loopback,
// which sends 0x55FF frames of that length in real time; the waveform display on. Each case runs
// the monitor in a child process of its own, so that no case inherits another's memory, and the
// simulator in another, so that none of its memory or processor time counts as the monitor's:
// after a warm-up of kWarmSeconds it measures for kMeasureSeconds, then reports
//   rss_mb          resident memory (VmRSS)
//   own_mb          the process's own memory: anonymous resident pages (RssAnon), without the
//                   fonts, libraries and files it maps
//   cpu_percent     processor time of the whole process during the measurement, % of one core
//   gui_ms_per_tick processor time of the GUI thread (the view's ticks, their paint, the panel and
//                   the toolbar, the other timers) per 200 ms
//   nodes_per_second  ring nodes the link stored, all channels (1500 for 1-sample blocks)
// The figure printed is the GUI thread's processor time per tick (gui_ms_per_tick) against the
// tick's budget of 1 ms. Under scripts/bench it runs on the offscreen platform;
// scripts/monitor_memory runs it under a virtual X server.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "monitor/core/link/channel_group.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/document_commands.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/main_toolbar.h"
#include "monitor/ui/plenvar_app.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace {

constexpr int kRate = 500;
constexpr int kWarmSeconds = 5;
constexpr int kMeasureSeconds = 10;

// The value of `key` ("VmRSS:", "RssAnon:") in /proc/self/status, in kB; -1 when absent.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits `ms` while the event loop runs.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The simulator's process: sends its command port through `portOut`, then runs until
// `stopIn` reaches its end (the parent closed it or ended). Never returns.
[[noreturn]] void runSimulator(int portOut, int stopIn) {
    sim::SimulatorOptions o;
    o.mode = sim::SimMode::Client;
    o.host = "127.0.0.1";
    o.port = 0;
    o.user = "admin";
    o.password = "bench";
    for (int c = 1; c <= 3; ++c) {
        sim::SimChannel channel;
        channel.number = c;
        channel.rate = kRate;
        channel.packet = sim::ChannelPacket::Frame;
        channel.signal = sim::SignalKind::Noise;
        o.channels.push_back(channel);
    }
    o.realTime = true;
    o.verbose = false;
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(o, &simLog);
    const int port = simulator.Start() ? simulator.commandPort() : -1;
    if (::write(portOut, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(2);
    ::close(portOut);
    char byte = 0;
    while (::read(stopIn, &byte, 1) > 0) {
    }
    simulator.Stop();
    _exit(0);
}

// A simulator in a child process of its own; stopped and waited for when the object goes.
class SimulatorProcess {
  public:
    SimulatorProcess() {
        int portPipe[2];
        int stopPipe[2];
        if (::pipe(portPipe) != 0) return;
        if (::pipe(stopPipe) != 0) {
            ::close(portPipe[0]);
            ::close(portPipe[1]);
            return;
        }
        std::fflush(stdout);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(portPipe[0]);
            ::close(stopPipe[1]);
            runSimulator(portPipe[1], stopPipe[0]);
        }
        ::close(portPipe[1]);
        ::close(stopPipe[0]);
        stop_ = stopPipe[1];
        int port = -1;
        if (pid_ > 0 && ::read(portPipe[0], &port, sizeof port) == static_cast<ssize_t>(sizeof port))
            port_ = port;
        ::close(portPipe[0]);
    }
    ~SimulatorProcess() {
        if (stop_ >= 0) ::close(stop_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // The command port it listens on, or -1 when it did not start.
    int commandPort() const { return port_; }

  private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int port_ = -1;
};

// The monitor child's whole run against the simulator on `commandPort`; returns its figures as
// "rss own cpu tick nodes" or an error text.
std::string runMonitor(int blockLength, int commandPort) {
    static int argc = 1;
    static char name[] = "monitor_memory_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) return "error: no temporary folder";
    const std::filesystem::path root(folder.path().toStdString());

    monitor::SiteLinkRecord site;
    site.name = "bench";
    site.protocol = monitor::SiteProtocol::Client;
    site.ch_sum = 3;
    site.sens_sum = 1;
    site.ip_addr = "127.0.0.1";
    site.cmd_port = commandPort;
    site.user = "admin";
    site.password = "bench";
    for (int c = 0; c < 3; ++c) {
        site.formats[static_cast<std::size_t>(c)] = {c + 1, kRate, 2, blockLength,
                                                     monitor::blocksPerSecond(kRate, blockLength)};
    }

    auto frame = std::make_unique<CMainFrame>();
    connectSessionToFrame(*frame);
    SessionAdapter& session = *frame->session();
    session.setSiteChooser([](const monitor::ConnectionManagerRequest&) {
        monitor::ConnectionChoice choice;
        choice.result = 2;  // Connect
        choice.selectedIndex = 0;
        return choice;
    });
    monitor::DocumentSettings settings;
    settings.appFolder = root;
    settings.logFolder = root / "log";
    settings.dataFolder = root / "data";
    auto document = std::make_unique<monitor::CPlenvarDoc>(session, settings);
    document->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
    document->OnNewDocument();
    bindDocumentCommands(*frame, *document);
    session.setDocument(document.get());
    session.OnInitialUpdate();
    frame->resize(1920, 1040);
    frame->show();
    if (!frame->executeCommand(monitor::kCmdConnectionManager)) return "error: no connection manager";

    for (int waited = 0; document->GetLinkState() != 1; waited += 50) {
        if (waited > 10000) return "error: the simulator did not connect";
        runFor(50);
    }
    if (!frame->executeCommand(32771) || !frame->view()->displayOn()) return "error: no waveform display";

    runFor(kWarmSeconds * 1000);
    const auto published = [&] {
        std::uint64_t n = 0;
        for (const auto& g : monitor::DocumentChannelGroups(*document)) n += g->sampleRing.published();
        return n;
    };
    const std::uint64_t nodesBefore = published();
    const double cpuBefore = processCpuSeconds();
    const double guiBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(kMeasureSeconds * 1000);
    const double gui = threadCpuSeconds() - guiBefore;
    const auto nodes = static_cast<double>(published() - nodesBefore);
    if (frame->toolBar()->timeBox() == nullptr || frame->toolBar()->timeBox()->text().isEmpty())
        return "error: no block reached the view";
    const double cpu = processCpuSeconds() - cpuBefore;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    const long rss = statusKb("VmRSS:");
    const long own = statusKb("RssAnon:");
    char out[200];
    const double ticks = seconds * 1000.0 / SessionAdapter::kDrawInterval;
    std::snprintf(out, sizeof out, "%ld %ld %.3f %.4f %.1f", rss, own, 100.0 * cpu / seconds,
                  1000.0 * gui / ticks, nodes / seconds);
    return out;
}

void BM_MonitorRun(benchmark::State& state) {
    const int blockLength = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SimulatorProcess simulator;
        if (simulator.commandPort() < 0) {
            state.SkipWithError("the simulator did not start");
            return;
        }
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::fflush(stdout);  // nothing of the parent's output is written twice
        const pid_t child = ::fork();
        if (child == 0) {
            // The monitor's own lines ("begin listen") go to standard error, not into the results.
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            ::close(pipeEnds[0]);
            const std::string result = runMonitor(blockLength, simulator.commandPort());
            if (::write(pipeEnds[1], result.data(), result.size()) < 0) _exit(2);
            _exit(0);
        }
        ::close(pipeEnds[1]);
        std::string result;
        std::array<char, 256> buffer{};
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0;)
            result.append(buffer.data(), static_cast<std::size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        long rss = 0;
        long own = 0;
        double cpu = 0;
        double tick = 0;
        double nodes = 0;
        if (std::sscanf(result.c_str(), "%ld %ld %lf %lf %lf", &rss, &own, &cpu, &tick, &nodes) != 5) {
            state.SkipWithError(result.empty() ? "the monitor's run ended without figures" : result.c_str());
            return;
        }
        state.counters["rss_mb"] = static_cast<double>(rss) / 1024.0;
        state.counters["own_mb"] = static_cast<double>(own) / 1024.0;
        state.counters["cpu_percent"] = cpu;
        state.counters["gui_ms_per_tick"] = tick;
        state.counters["nodes_per_second"] = nodes;
        state.SetIterationTime(tick / 1000.0);
    }
    state.SetLabel("budget 1 ms");
}
BENCHMARK(BM_MonitorRun)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
