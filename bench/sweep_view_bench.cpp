// Cost of the waveform view's drawing: one 200 ms tick of timer 2 with twelve channels at 500
// samples per second (one 100-sample block each) on a 1920-pixel-wide view, and a full repaint
// that rebuilds the canvas from the point buffers after a whole sweep. Runs on the offscreen
// platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/ui/plenvar_view.h"

namespace {

constexpr int kChannels = 12;
constexpr int kRate = 500;
constexpr int kBlocksPerSecond = 5;
constexpr int kBlock = kRate / kBlocksPerSecond;

QApplication& app() {
    static int argc = 1;
    static char name[] = "sweep_view_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Twelve channel groups with their rings, fed as the link thread would.
class BenchDocument : public monitor::ViewDocument {
  public:
    BenchDocument() {
        for (int c = 0; c < kChannels; ++c) {
            auto g = std::make_unique<monitor::ChannelGroup>();
            g->channelIndex = c;
            g->displayName = "CH" + std::to_string(c + 1);
            g->blocksPerSecond = kBlocksPerSecond;
            g->sampleRate = kRate;
            g->pointBuffer.resize(monitor::kSweepPointCount);
            monitor::RingAlloc(g->sampleRing, monitor::kSampleNodeValues, kBlocksPerSecond);
            groups_.push_back(std::move(g));
        }
        monitor::RingAlloc(groups_[0]->replyRing, monitor::kReplyNodeValues, monitor::kReplyBlocksPerSecond);
    }
    void pushTick() {
        std::vector<std::int32_t> samples(kBlock);
        for (auto& g : groups_) {
            for (int i = 0; i < kBlock; ++i) {
                samples[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
                    900 * std::sin(0.05 * static_cast<double>(t_ + i)) + (i % 7) * 30);
            }
            monitor::BlockHeader h;
            h.time = 1700000000 + static_cast<std::int32_t>(t_ / kRate);
            h.rate = kRate;
            h.phase = 2;
            g->sampleRing.pushSamples(h, samples);
        }
        t_ += kBlock;
    }

    bool ready() const override { return true; }
    bool hasCurrentSite() const override { return true; }
    std::string siteName() const override { return "bench"; }
    int linkState() const override { return 1; }
    monitor::ChannelGroupList& groups() override { return groups_; }
    void onRecorderTimer() override {}
    void onStatusTimer() override {}
    void onConnectTimer() override {}
    std::string renderReply(std::span<const std::uint8_t>) override { return {}; }
    monitor::RestartFlag restartFlag() const override { return monitor::RestartFlag::Nothing; }
    void setRestartFlag(monitor::RestartFlag) override {}
    void sendRestart() override {}
    void setTitle(std::string_view) override {}
    bool blockMeanAndPeak(std::span<const std::int32_t> s, std::int32_t& mean,
                          std::int32_t& peak) const override {
        if (s.empty()) return false;
        std::int64_t sum = 0;
        std::int64_t p = 0;
        for (std::int32_t v : s) {
            sum += v;
            p = std::max<std::int64_t>(p, std::llabs(v));
        }
        mean = static_cast<std::int32_t>(sum / static_cast<std::int64_t>(s.size()));
        peak = static_cast<std::int32_t>(p);
        return true;
    }

  private:
    monitor::ChannelGroupList groups_;
    long t_ = 0;
};

struct Setup {
    BenchDocument doc;
    CPlenvarView view;
    Setup() {
        view.setDocument(&doc);
        view.resize(1920 + monitor::kPlotLeftMarginChars * view.averageCharWidth(), 1000);
        view.OnInitialUpdate();
        view.OnWaveformDisplay();
    }
};

void BM_DrawTick(benchmark::State& state) {
    app();
    Setup s;
    for (auto _ : state) {
        state.PauseTiming();
        s.doc.pushTick();
        state.ResumeTiming();
        s.view.PumpNewData();
    }
    state.counters["plotWidth"] = s.view.plotRect().width();
}
BENCHMARK(BM_DrawTick)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
    app();
    Setup s;
    for (int i = 0; i < 5 * 29; ++i) {  // 29 s of a 30 s sweep
        s.doc.pushTick();
        s.view.PumpNewData();
    }
    QImage image(s.view.size(), QImage::Format_RGB32);
    const monitor::PixelRect client{0, 0, s.view.width(), s.view.height()};
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        s.view.OnDraw(painter, client, false);
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
