// Cost of the waveform view's work per 200 ms tick of timer 2 as the monitor runs it: three
// channels at 500 samples per second in blocks of 1, 10, 100 or 500 samples (the argument),
// drawn on a 1920-pixel-wide plot, with the level fields of the status panel and the toolbar's
// time box connected as the program connects them, and the paint of everything the tick
// changed (the view's canvas copy, the panel's fields, the toolbar's box) on the offscreen
// platform; the paints of each are counted (the panel's with those of its fields, which are
// widgets of their own). A tick takes the blocks completed in its 200 ms (100 samples per channel), so with
// 500-sample blocks only every fifth tick has one. Every row is printed beside the tick's budget
// of 1 ms of the GUI thread.
//
// BM_FullRepaint: a full repaint that rebuilds the canvas from the point buffers after 29 s of a
// 30 s sweep, beside its budget of 16 ms (one frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/link/document_link.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/main_toolbar.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/status_panel_bar.h"

namespace {

constexpr int kChannels = 3;
constexpr int kRate = 500;
constexpr int kTickSamples = kRate / 5;  // samples per channel arriving in one 200 ms tick

QApplication& app() {
    static int argc = 1;
    static char name[] = "sweep_view_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A link without a thread: always connected; it keeps the groups it is attached to, which the
// benchmark fills as the link thread does.
class BenchLink : public monitor::DocumentLink {
  public:
    void Attach(const monitor::SiteLinkRecord&, monitor::ChannelGroupList* groups) override {
        groups_ = groups;
    }
    bool StartThread() override { return running_ = true; }
    bool StopThread() override { return std::exchange(running_, false); }
    bool ThreadRunning() const override { return running_; }
    int SendFrame(std::span<const std::uint8_t>) override { return 1; }
    int GetState() const override { return running_ ? 1 : 0; }
    bool LoginRefused() const override { return false; }
    std::uint64_t ConnectionCount() const override { return 1; }
    std::string ConnectProblem() const override { return {}; }
    std::uint64_t ReceivedCount() const override { return 0; }
    std::optional<monitor::ChannelFormats> TakeFormatChange() override { return std::nullopt; }
    void ChangeGroups(const std::function<void()>& change) override { change(); }

    monitor::ChannelGroupList* groups_ = nullptr;
    bool running_ = false;
};

// A session document on a site of three channels at 500 samples per second in blocks of
// `blockLength`, chosen and connected through `session`, its rings fed as the link thread feeds
// them.
class BenchDocument {
  public:
    BenchDocument(SessionAdapter& session, int blockLength) : blockLength_(blockLength) {
        monitor::SiteLinkRecord site;
        site.name = "bench";
        site.ip_addr = "127.0.0.1";
        site.ch_sum = kChannels;
        for (int i = 0; i < kChannels; ++i) {
            monitor::ChannelFormat& f = site.formats[i];
            f.chn_id = i + 1;
            f.samp = kRate;
            f.phase = 2;
            f.data_cnt = blockLength;
            f.blocks_per_second = kRate / blockLength;
        }
        monitor::DocumentSettings settings;
        settings.appFolder = folder_.path().toStdString();
        settings.dataFolder = settings.appFolder / "data";
        document_ = std::make_unique<monitor::CPlenvarDoc>(session, settings, nullptr, [this] {
            auto made = std::make_unique<BenchLink>();
            link_ = made.get();
            return std::unique_ptr<monitor::DocumentLink>(std::move(made));
        });
        document_->OnNewDocument();
        document_->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
        session.setSiteChooser([](const monitor::ConnectionManagerRequest&) {
            return monitor::ConnectionChoice{2, 0, false};
        });
        document_->OnConnectionManager();
    }

    monitor::CPlenvarDoc* document() const { return document_.get(); }

    // The blocks completed during the next 200 ms.
    void pushTick() {
        arrived_ += kTickSamples;
        std::vector<std::int32_t> samples(static_cast<std::size_t>(blockLength_));
        while (pushed_ + blockLength_ <= arrived_) {
            for (auto& g : *link_->groups_) {
                for (int i = 0; i < blockLength_; ++i) {
                    const double t = static_cast<double>(pushed_ + i);
                    samples[static_cast<std::size_t>(i)] =
                        static_cast<std::int32_t>(900 * std::sin(0.05 * t) + ((pushed_ + i) % 7) * 30);
                }
                monitor::BlockHeader h;
                h.time = 1700000000 + static_cast<std::int32_t>(pushed_ / kRate);
                h.offset = static_cast<std::int16_t>(pushed_ % kRate);
                h.rate = kRate;
                h.phase = 2;
                g->sampleRing.pushSamples(h, samples);
                g->sampleRate = kRate;
            }
            pushed_ += blockLength_;
        }
    }

  private:
    int blockLength_;
    QTemporaryDir folder_;
    BenchLink* link_ = nullptr;
    std::unique_ptr<monitor::CPlenvarDoc> document_;
    long arrived_ = 0;
    long pushed_ = 0;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    long paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The main frame's parts the view's tick reaches: the toolbar with its time box, the view, the
// status panel docked below, shown.
struct Frame {
    QMainWindow window;
    CMainToolBar* toolBar = new CMainToolBar(&window);
    CPlenvarView* view = new CPlenvarView(&window);
    SessionAdapter session{*view, &window};
    CStatusPanelBar* panel = new CStatusPanelBar(&window);
    PaintCounter viewPaints;
    PaintCounter panelPaints;
    PaintCounter timeBoxPaints;

    BenchDocument doc;

    explicit Frame(int blockLength) : doc(session, blockLength) {
        toolBar->LoadButtons([this](int) { return new QAction(&window); });
        window.addToolBar(Qt::TopToolBarArea, toolBar);
        toolBar->AddToolbarTextBoxes();
        window.setCentralWidget(view);
        auto* dock = new QDockWidget(&window);
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setWidget(panel);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        QObject::connect(&session, &SessionAdapter::toolbarTimeChanged, &window, [this](const QString& text) {
            if (toolBar->timeBox() != nullptr) toolBar->timeBox()->setText(text);
        });
        QObject::connect(&session, &SessionAdapter::levelShown, panel, &CStatusPanelBar::ShowLevel);
        session.setDocument(doc.document());
        window.resize(1920 + monitor::kPlotLeftMarginChars * view->averageCharWidth() + 40, 1050);
        session.OnInitialUpdate();
        window.show();
        QApplication::processEvents();
        view->OnWaveformDisplay();
        QApplication::processEvents();
        view->installEventFilter(&viewPaints);
        // The panel's level fields are widgets of their own: their paints are the panel's.
        panel->installEventFilter(&panelPaints);
        for (QWidget* part : panel->findChildren<QWidget*>()) part->installEventFilter(&panelPaints);
        if (toolBar->timeBox() != nullptr) toolBar->timeBox()->installEventFilter(&timeBoxPaints);
    }
    ~Frame() { session.setDocument(nullptr); }
};

void BM_DrawTick(benchmark::State& state) {
    app();
    const int blockLength = static_cast<int>(state.range(0));
    Frame f(blockLength);
    for (auto _ : state) {
        state.PauseTiming();
        f.doc.pushTick();
        state.ResumeTiming();
        f.session.PumpNewData();
        QApplication::processEvents();  // the paints the tick asked for
    }
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["plotWidth"] = f.view->plotRect().width();
    state.counters["viewPaintsPerTick"] = static_cast<double>(f.viewPaints.paints) / ticks;
    state.counters["panelPaintsPerTick"] = static_cast<double>(f.panelPaints.paints) / ticks;
    state.counters["timeBoxPaintsPerTick"] = static_cast<double>(f.timeBoxPaints.paints) / ticks;
    state.SetLabel("budget 1 ms");
}
BENCHMARK(BM_DrawTick)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
    app();
    Frame f(100);
    for (int i = 0; i < 5 * 29; ++i) {  // 29 s of a 30 s sweep
        f.doc.pushTick();
        f.session.PumpNewData();
    }
    QApplication::processEvents();
    QImage image(f.view->size(), QImage::Format_RGB32);
    const monitor::PixelRect client{0, 0, f.view->width(), f.view->height()};
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        f.view->OnDraw(painter, client, false);
    }
    state.SetLabel("budget 16 ms");
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
