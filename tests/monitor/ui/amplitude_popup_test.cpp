// The channel buttons and the amplitude popup on a real view (offscreen): the popup's buttons
// and typed range change the channel's range and the trace drawn next, the popup follows the
// clicked button, and it never reaches a channel group that a site change freed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>

#include "monitor/ui/channel_button.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/channel_scale_dlg.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/sweep_colours.h"
#include "support/qt_test_app.h"
#include "support/trace_pixels.h"
#include "view_on_scripted_session.h"

namespace {

using testsupport::tracePixelsOnLine;

class AmplitudePopup : public testsupport::ViewOnScriptedSession {
  protected:
    // Trace pixels on the top line of each row.
    std::vector<int> rowTopPixels() const {
        std::vector<int> counts;
        for (int r = 0; r < 3; ++r) {
            counts.push_back(tracePixelsOnLine(view_.canvas(), view_.plotRect(),
                                               monitor::rowBand(view_.plotRect(), 3, r).top));
        }
        return counts;
    }
    CChannelScaleDlg* clickButton(int k) {
        view_.channelButton(k)->click();
        return view_.amplitudePopup();
    }
    // The document's channels made anew for another site, as a site change makes them, before
    // the view hears of it.
    void rebuildChannelsUnheard() {
        const std::vector<monitor::ChannelNameEntry> names = {{"A", monitor::kUnitCount, 1.0f},
                                                              {"B", monitor::kUnitCount, 1.0f},
                                                              {"C", monitor::kUnitCount, 1.0f}};
        doc_.channels() = monitor::BuildChannelDisplays(testsupport::viewSite("新台", 100, 5), names);
    }
    // Another site chosen in the connection manager: the groups and channels are rebuilt and
    // the view is told (hint 103).
    void chooseAnotherSite() {
        doc_.writeChannelNames({"A", "B", "C"});
        doc_.chooseSite(testsupport::viewSite("新台", 100, 5));
    }
};

TEST_F(AmplitudePopup, ATypedRangeChangesTheChannelAndItsTraceAndEqualValuesChangeNothing) {
    view_.OnWaveformDisplay();
    drawBlocks(5, 800);
    ASSERT_EQ(rowTopPixels(), (std::vector<int>{0, 0, 0}));  // ±800 counts inside ±1024

    CChannelScaleDlg* popup = clickButton(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    ui::DialogDriver d(*popup);
    EXPECT_EQ(d.text(CChannelScaleDlg::kNameId), "演示台-垂直向");
    EXPECT_EQ(d.text(CChannelScaleDlg::kMaxId), "1024");
    EXPECT_EQ(d.text(CChannelScaleDlg::kMinId), "-1024");

    // Equal values: nothing changes and the sweep goes on.
    const int points = view_.sweepRow(0)->sweep.pointCount;
    d.type(CChannelScaleDlg::kMaxId, "5");
    d.type(CChannelScaleDlg::kMinId, "5");
    d.press(CChannelScaleDlg::kApplyId);
    EXPECT_EQ(doc_.channels()[0].displayMax, 1024.0f);
    EXPECT_EQ(view_.sweepRow(0)->sweep.pointCount, points);

    d.type(CChannelScaleDlg::kMaxId, "100");
    d.type(CChannelScaleDlg::kMinId, "-100");
    d.press(CChannelScaleDlg::kApplyId);
    EXPECT_EQ(doc_.channels()[0].displayMax, 100.0f);
    EXPECT_EQ(doc_.channels()[0].displayMin, -100.0f);
    EXPECT_EQ(doc_.channels()[1].displayMax, 1024.0f);
    EXPECT_EQ(view_.sweepRow(0)->sweep.pointCount, 0);  // the view was redrawn at once
    EXPECT_TRUE(view_.channelButton(0)->toolTip().contains("Range(count): [100] [-100]"));

    drawBlocks(25, 800);
    const std::vector<int> tops = rowTopPixels();
    EXPECT_GT(tops[0], 50) << "the first channel's trace is clamped to its row's top";
    // (Row 1's top line is row 0's bottom edge, where row 0 is clamped as well.)
    EXPECT_EQ(tops[2], 0) << "the second channel is drawn as before, inside its row";
}

TEST_F(AmplitudePopup, ZoomButtonsHalveAndDoubleTheRangeAndTheFieldsFollow) {
    CChannelScaleDlg* popup = clickButton(1);
    ASSERT_NE(popup, nullptr);
    ui::DialogDriver d(*popup);
    d.press(CChannelScaleDlg::kZoomInId);
    EXPECT_EQ(doc_.channels()[1].displayMax, 512.0f);
    EXPECT_EQ(d.text(CChannelScaleDlg::kMaxId), "512");
    EXPECT_EQ(d.text(CChannelScaleDlg::kMinId), "-512");
    d.press(CChannelScaleDlg::kZoomOutId);
    d.press(CChannelScaleDlg::kZoomOutId);
    EXPECT_EQ(doc_.channels()[1].displayMin, -2048.0f);
    EXPECT_EQ(d.text(CChannelScaleDlg::kMinId), "-2048");
    EXPECT_EQ(doc_.channels()[0].displayMax, 1024.0f);  // only the popup's channel
    EXPECT_TRUE(view_.channelButton(1)->toolTip().contains("[2048] [-2048]"));
}

TEST_F(AmplitudePopup, OnePopupFollowsTheClickedButtonAndTheCloseBoxEndsIt) {
    CChannelScaleDlg* first = clickButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QString::fromUtf8("演示台-垂直向"));
    const QSize size = first->size();
    EXPECT_EQ(first->pos(), view_.mapToGlobal(view_.channelButton(0)->popupPosition()));

    // Another button: the same popup, now for that channel, at that button, the same size.
    EXPECT_EQ(clickButton(2), first);
    EXPECT_EQ(first->channel(), &doc_.channels()[2]);
    EXPECT_EQ(first->pos(), view_.mapToGlobal(view_.channelButton(2)->popupPosition()));
    EXPECT_EQ(first->size(), size);
    EXPECT_EQ(ui::DialogDriver(*first).text(CChannelScaleDlg::kNameId), "演示台-北南向");
    // Its title bar names the channel (an empty title would show the program's name, cut).
    EXPECT_EQ(first->windowTitle(), QString::fromUtf8("演示台-北南向"));

    // Esc hides it; the next click shows it again.
    ui::DialogDriver(*first).pressEscape();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(clickButton(0), first);
    EXPECT_TRUE(first->isVisible());

    // The close box ends it; the next click makes a new one at that button.
    QPointer<CChannelScaleDlg> closed(first);
    ui::DialogDriver(*first).closeBox();
    EXPECT_FALSE(view_.amplitudePopupCreated());
    EXPECT_EQ(view_.amplitudePopup(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    CChannelScaleDlg* second = clickButton(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(view_.amplitudePopupCreated());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->channel(), &doc_.channels()[1]);
    EXPECT_EQ(second->pos(), view_.mapToGlobal(view_.channelButton(1)->popupPosition()));
}

// The popup is a small tool window (a close box, no minimise or maximise) beside its button,
// wholly on the screen, and shows a long channel name whole.
TEST_F(AmplitudePopup, ASmallToolWindowBesideItsButtonOnTheScreenWithTheWholeName) {
    doc_.channels()[0].displayName = "演示仪器-垂直向加速度通道";
    view_.RelayoutView();
    CChannelScaleDlg* popup = clickButton(0);
    ASSERT_NE(popup, nullptr);
    const Qt::WindowFlags flags = popup->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const QRect button(view_.mapToGlobal(view_.channelButton(0)->geometry().topLeft()),
                       view_.channelButton(0)->size());
    EXPECT_GE(popup->frameGeometry().left(), button.right()) << "beside the button, not over it";
    ASSERT_NE(popup->screen(), nullptr);
    EXPECT_TRUE(popup->screen()->availableGeometry().contains(popup->frameGeometry()));

    QWidget* name = popup->item(CChannelScaleDlg::kNameId);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ui::DialogDriver(*popup).text(CChannelScaleDlg::kNameId), "演示仪器-垂直向加速度通道");
    EXPECT_GE(name->width(),
              QFontMetrics(name->font()).horizontalAdvance(QString::fromUtf8("演示仪器-垂直向加速度通道")));
    EXPECT_TRUE(popup->rect().contains(name->geometry()));
    for (const int id :
         {CChannelScaleDlg::kZoomInId, CChannelScaleDlg::kZoomOutId, CChannelScaleDlg::kApplyId}) {
        EXPECT_FALSE(popup->item(id)->geometry().intersects(name->geometry())) << id;
        EXPECT_TRUE(popup->rect().contains(popup->item(id)->geometry())) << id;
    }
}

// A site change frees the groups: the popup that showed one of them neither reads nor writes it
// (AddressSanitizer would report either), whether its buttons are used before the view hears of
// the change or after.
TEST_F(AmplitudePopup, ASiteChangeWithThePopupOpenLeavesNoHoldOnAFreedGroup) {
    CChannelScaleDlg* popup = clickButton(0);
    ASSERT_NE(popup, nullptr);
    ui::DialogDriver d(*popup);

    rebuildChannelsUnheard();  // the old channels are freed; hint 103 not yet delivered
    d.press(CChannelScaleDlg::kZoomInId);
    d.type(CChannelScaleDlg::kMaxId, "10");
    d.type(CChannelScaleDlg::kMinId, "-10");
    d.press(CChannelScaleDlg::kApplyId);
    EXPECT_EQ(popup->channel(), nullptr);
    for (const monitor::ChannelDisplay& c : doc_.channels())
        EXPECT_EQ(c.displayMax, 1024.0f);  // the new channels untouched

    clickButton(0);
    chooseAnotherSite();
    EXPECT_EQ(popup->channel(), nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(d.text(CChannelScaleDlg::kNameId), "");
    d.press(CChannelScaleDlg::kZoomOutId);
    d.press(CChannelScaleDlg::kApplyId);

    // The buttons now stand for the new groups.
    EXPECT_EQ(clickButton(0), popup);
    EXPECT_EQ(popup->channel(), &doc_.channels()[0]);
    EXPECT_EQ(d.text(CChannelScaleDlg::kNameId), "新台-A");

    // The link stopping lets go of the group too.
    session_.viewHint(monitor::ViewHint::LinkStopped);
    EXPECT_EQ(popup->channel(), nullptr);
    EXPECT_FALSE(popup->isVisible());

    // And so does the view losing its document.
    clickButton(0);
    session_.setDocument(nullptr);
    EXPECT_EQ(popup->channel(), nullptr);
    d.press(CChannelScaleDlg::kZoomInId);
}

}  // namespace
