// The display parameter command on a real view (offscreen), with dialog 132 under a script: the
// rows follow a changed range and unit at once, and a new sweep time redraws the view.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/ui/channel_button.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/display_param_dlg.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"
#include "support/trace_pixels.h"
#include "view_on_scripted_session.h"

namespace {

using Dlg = CDisplayParamDlg;

class DisplayParamsView : public testsupport::ViewOnScriptedSession {
  protected:
    // Trace pixels on the top line of row r.
    int rowTopPixels(int r) const {
        const monitor::PixelRect plot = view_.plotRect();
        return testsupport::tracePixelsOnLine(view_.canvas(), plot, monitor::rowBand(plot, 3, r).top);
    }
    void runDialog(ui::ScriptedDialogRunner::Script script) {
        ui::ScriptedDialogRunner runner(std::move(script));
        ui::ScopedDialogRunner install(runner);
        view_.OnDisplayParams();
        EXPECT_EQ(runner.runs(), 1);
    }

    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

// 800 counts are 1.6 gal at 500 counts per gal: on a ±1 gal range the second channel's trace
// runs into its row's top edge; on ±1024 counts it did not.
TEST_F(DisplayParamsView, ARangeAndUnitChosenInTheDialogChangeTheChannelsTrace) {
    view_.OnWaveformDisplay();
    drawBlocks(5, 800);
    ASSERT_EQ(rowTopPixels(1), 0);

    runDialog([](ui::DialogDriver& d) {
        d.select(Dlg::kChannelListId, 1);
        d.select(Dlg::kUnitListId, 2);
        EXPECT_EQ(d.text(Dlg::kSensitivityId), "500");
        d.type(Dlg::kMaxId, "1");
        d.type(Dlg::kMinId, "-1");
        d.press(ui::IDOK);
    });
    const monitor::ChannelDisplay& g = doc_.channels()[1];
    EXPECT_EQ(g.unitKind, monitor::kUnitGal);
    EXPECT_EQ(g.factor, 500.0f);
    EXPECT_EQ(g.displayMax, 1.0f);
    EXPECT_EQ(g.displayMin, -1.0f);
    EXPECT_EQ(doc_.channels()[0].unitKind, monitor::kUnitCount);
    EXPECT_TRUE(view_.channelButton(1)->toolTip().contains("Range(gal): [1] [-1]"));
    // Redrawn at once: the sweeps restarted and no old trace is left.
    EXPECT_EQ(view_.sweepRow(1)->sweep.pointCount, 0);
    EXPECT_EQ(testsupport::tracePixelsPerRow(view_.canvas(), view_.plotRect(), 3),
              (std::vector<int>{0, 0, 0}));

    drawBlocks(25, 800);
    EXPECT_GT(rowTopPixels(1), 30);
    EXPECT_EQ(rowTopPixels(0), 0);  // the first channel is drawn as before, inside its row
    for (int r = 0; r < 3; ++r) {
        EXPECT_GT(
            testsupport::tracePixelsPerRow(view_.canvas(), view_.plotRect(), 3)[static_cast<std::size_t>(r)],
            50)
            << r;
    }
}

TEST_F(DisplayParamsView, ANewSweepTimeRedrawsTheAxisAndRestartsTheSweeps) {
    view_.OnWaveformDisplay();
    drawBlocks(5, 800);
    ASSERT_GT(view_.sweepRow(0)->sweep.pointCount, 0);
    const monitor::PixelRect plot = view_.plotRect();
    const auto gridAt = [&](int seconds) {
        int lines = 0;
        for (int x : monitor::tickXs(plot, seconds, monitor::axisTickRule(seconds, plot.width()))) {
            lines += view_.canvas().pixel(x, plot.top + plot.height() / 2) == sweepColours().grid.rgb();
        }
        return lines;
    };
    const int ticks60 =
        static_cast<int>(monitor::tickXs(plot, 60, monitor::axisTickRule(60, plot.width())).size());
    ASSERT_GT(ticks60, 2);
    ASSERT_LT(gridAt(60), ticks60);  // the 30 s axis does not have the 60 s lines

    runDialog([](ui::DialogDriver& d) {
        d.type(Dlg::kSweepId, "60");
        d.press(ui::IDOK);
    });
    EXPECT_EQ(view_.sweepSeconds(), 60);
    for (std::size_t g = 0; g < doc_.channels().size(); ++g)
        EXPECT_EQ(view_.sweepRow(g)->sweep.pointCount, 0);
    EXPECT_EQ(gridAt(60), ticks60);
    // The ranges were left as they were.
    EXPECT_EQ(doc_.channels()[0].displayMax, 1024.0f);
}

// The timers run under the modal dialog, and an instrument's rate change rebuilds the groups
// there: the copies then belong to groups that are gone, and only the sweep time is taken.
TEST_F(DisplayParamsView, GroupsRebuiltWhileTheDialogIsOpenTakeOnlyTheSweepTime) {
    runDialog([this](ui::DialogDriver& d) {
        d.select(Dlg::kUnitListId, 2);
        d.type(Dlg::kMaxId, "3");
        d.type(Dlg::kSweepId, "20");
        // The instrument switched to 200 samples per second; the status timer takes the change.
        doc_.link().formatChange = testsupport::viewSite("演示台", 200, 10).formats;
        session_.fireTimer(4);
        ASSERT_EQ(doc_.channels()[0].blocksPerSecond, 10);
        d.press(ui::IDOK);
    });
    EXPECT_EQ(view_.sweepSeconds(), 20);
    for (const monitor::ChannelDisplay& c : doc_.channels()) {
        EXPECT_EQ(c.displayMax, monitor::kInitialDisplayMax);
        EXPECT_EQ(c.unitKind, monitor::kUnitCount);
    }
}

TEST_F(DisplayParamsView, CancelChangesNothing) {
    view_.OnWaveformDisplay();
    drawBlocks(3, 800);
    const int points = view_.sweepRow(0)->sweep.pointCount;
    runDialog([](ui::DialogDriver& d) {
        d.select(Dlg::kUnitListId, 1);
        d.type(Dlg::kSweepId, "90");
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(view_.sweepSeconds(), 30);
    EXPECT_EQ(doc_.channels()[0].unitKind, monitor::kUnitCount);
    EXPECT_EQ(view_.sweepRow(0)->sweep.pointCount, points);
}

// 显示参数 of the 显示 menu opens dialog 132 on the view's channels.
TEST(DisplayParamsCommand, TheMenuCommandOpensTheDialogOnTheViewsChannels) {
    testsupport::QtAppGuard app;
    monitor::installDialogLayer();
    CMainFrame frame;
    testsupport::ScriptedSession doc(*frame.session());
    frame.session()->OnInitialUpdate();
    frame.refreshCommands();
    QMenu* view = frame.popupMenu("显示(&V)");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(frame.commandAction(32772)));
    EXPECT_TRUE(frame.commandAction(32772)->isEnabled());
    int channels = 0;
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().dialogTemplate().id, 132);
        channels = d.dialog().itemCount(Dlg::kChannelListId);
        d.type(Dlg::kSweepId, "10");
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(runner);
    ASSERT_TRUE(frame.executeCommand(32772));
    EXPECT_EQ(runner.runs(), 1);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(frame.view()->sweepSeconds(), 10);
}

}  // namespace
