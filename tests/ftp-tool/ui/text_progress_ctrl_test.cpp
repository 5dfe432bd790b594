// The self-painting progress bar: its text, its colours on either side of the edge, and when it
// repaints.
#include "ftp-tool/ui/text_progress_ctrl.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>

#include "support/qt_test_app.h"

namespace {

// Counts the paint events that reach the watched widget, not the update requests made to it. The
// filter returns false so that each event still goes on to the bar, which paints as usual.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(TextProgressCtrl, ShowsThePercentageTruncatedAfterScalingOrItsText) {
    CTextProgressCtrl bar;
    struct Case {
        int lower;
        int upper;
        int pos;
        const char* text;
    } cases[] = {
        {0, 100, 0, "0%"},   {0, 100, 29, "28%"},  // 0.29 × 100 is 28.999… in double precision
        {0, 100, 50, "50%"}, {0, 100, 99, "99%"}, {0, 100, 100, "100%"},
        {0, 1000, 57, "5%"}, {-50, 50, 0, "50%"},
    };
    // One bar serves all the cases, so each sets its range before its position. The text is the
    // share of the range, cut and not rounded: 57 of 0 to 1000 is 5.7 and reads "5%", and 0 in -50
    // to 50 lies halfway and reads "50%".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(bar.SetRange(c.lower, c.upper), c.lower);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.shownText().toStdString(), c.text);
    }
    bar.SetWindowText("正在连接");
    EXPECT_EQ(bar.shownText().toStdString(), "正在连接");
    EXPECT_EQ(bar.GetWindowText(), "正在连接");
    // An empty window text hands the display back to the percentage, here the 50% left by the last
    // case.
    bar.SetWindowText("");
    EXPECT_EQ(bar.shownText().toStdString(), "50%");
    bar.SetShowText(false);
    EXPECT_TRUE(bar.shownText().isEmpty());
}

TEST(TextProgressCtrl, PaintsTheFilledPartAndTheRestInTheirColours) {
    CTextProgressCtrl bar;
    bar.resize(200, 20);
    // Without text no glyph can cover the pixels sampled below.
    bar.SetShowText(false);
    bar.SetRange(0, 100);
    bar.SetPos(25);
    const QImage image = bar.grab().toImage();
    const QColor highlight = bar.palette().color(QPalette::Highlight);
    const QColor base = bar.palette().color(QPalette::Base);
    EXPECT_EQ(image.pixelColor(10, 10), highlight);
    // A quarter of 200 px is 50 px, so columns 0 to 49 are filled and column 50 is the first of
    // the rest.
    EXPECT_EQ(image.pixelColor(49, 10), highlight);
    EXPECT_EQ(image.pixelColor(50, 10), base);
    EXPECT_EQ(image.pixelColor(190, 10), base);
}

TEST(TextProgressCtrl, RepaintsOnlyWhenTheFilledWidthChanges) {
    CTextProgressCtrl bar;
    bar.resize(100, 20);
    bar.show();
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.SetRange(0, 1000);
    // Lets the paints due to showing the bar and setting its range happen first, so that the count
    // starts from zero.
    QCoreApplication::processEvents();
    counter.paints = 0;

    // SetPos returns the previous position. The count is read with no event processing in between,
    // so the paint has to happen inside the call.
    EXPECT_EQ(bar.SetPos(100), 0);  // 10 px: repainted at once
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(bar.filledWidth(), 10);
    EXPECT_EQ(bar.SetPos(105), 100);  // still 10 px: no repaint
    EXPECT_EQ(counter.paints, 1);
    bar.SetPos(110);  // 11 px
    EXPECT_EQ(counter.paints, 2);

    // After a resize the width is unknown again: the next position repaints.
    bar.resize(200, 20);
    QCoreApplication::processEvents();
    // -1 stands for an unknown width, and it outlasts the events just processed. Position 110 is
    // therefore painted again although it is not new, now as 110 / 1000 of 200 px = 22 px.
    EXPECT_EQ(bar.filledWidth(), -1);
    counter.paints = 0;
    bar.SetPos(110);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(bar.filledWidth(), 22);
}

TEST(TextProgressCtrl, AnEmptyRangeDrawsNothingAndDividesByNothing) {
    CTextProgressCtrl bar;
    bar.resize(100, 20);
    bar.SetRange(5, 5);
    bar.SetPos(7);
    EXPECT_EQ(bar.filledWidth(), 0);
    EXPECT_EQ(bar.shownText().toStdString(), "0%");
    bar.grab();  // paints without dividing by zero
    // A range whose upper end lies below its lower end fills nothing either.
    bar.SetRange(10, 0);
    bar.SetPos(3);
    EXPECT_EQ(bar.filledWidth(), 0);
}

}  // namespace
