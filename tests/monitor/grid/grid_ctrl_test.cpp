// The grid widget on real Qt widgets (offscreen): painting, mouse selection and resizing,
// keyboard navigation, scrolling, the wheel and the title tip.
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include "monitor/grid/cell_title_tip.h"
#include "tests/monitor/grid/grid_test_support.h"

namespace {

using gridtest::centre;
using gridtest::click;
using gridtest::DialogHost;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new gridtest::QtEnvironment);

// Colours compared as 8-bit RGB, as they land in the image.
QRgb pixel(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}
QRgb rgb(const QColor& c) {
    return c.rgb() & 0xFFFFFF;
}

TEST(GridCtrl, PaintsTheFilledGridToItsGeometry) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    g.SetFocusCell(2, 2);
    g.SetSelectedRange(1, 1, 1, 3);
    QTest::qWait(0);

    const QImage img = g.viewport()->grab().toImage();
    const QString shot = QStringLiteral(PROJECT_BINARY_DIR "/grid_screenshot.png");
    EXPECT_TRUE(img.save(shot)) << shot.toStdString();
    ASSERT_GT(g.TotalWidth() + 4, 0);
    ASSERT_LT(g.TotalWidth() + 4, img.width()) << "the grid is meant to end before the client edge";
    ASSERT_LT(g.TotalHeight() + 4, img.height());

    // Right of and below the cells: the outside colour.
    EXPECT_EQ(pixel(img, g.TotalWidth() + 2, 5), rgb(g.OutsideColour()));
    EXPECT_EQ(pixel(img, 5, g.TotalHeight() + 2), rgb(g.OutsideColour()));
    EXPECT_EQ(pixel(img, g.TotalWidth(), g.TotalHeight() - 1), rgb(g.OutsideColour()));

    // The focus cell: its own background inside a black frame, never the selection colour.
    QRect f;
    ASSERT_TRUE(g.CellRect(2, 2, &f));
    EXPECT_EQ(pixel(img, f.left(), f.center().y()), rgb(Qt::black));
    EXPECT_EQ(pixel(img, f.right() - 1, f.center().y()), rgb(Qt::black));
    EXPECT_EQ(pixel(img, f.left() + 1, f.top() + 1), rgb(g.BackColour()));
    // Its right and bottom pixels are the grid lines.
    EXPECT_EQ(pixel(img, f.right(), f.center().y()), rgb(g.GridLineColour()));
    EXPECT_EQ(pixel(img, f.center().x(), f.bottom()), rgb(g.GridLineColour()));

    // A selected cell is filled with the highlight colour.
    QRect s;
    ASSERT_TRUE(g.CellRect(1, 3, &s));
    EXPECT_EQ(pixel(img, s.left() + 1, s.top() + 1),
              rgb(g.palette().color(QPalette::Active, QPalette::Highlight)));

    // The header of the focus row is sunken (dark top edge); another row's header is raised.
    QRect focusHeader, otherHeader;
    ASSERT_TRUE(g.CellRect(2, 0, &focusHeader));
    ASSERT_TRUE(g.CellRect(3, 0, &otherHeader));
    EXPECT_EQ(pixel(img, focusHeader.left() + 2, focusHeader.top()),
              rgb(g.palette().color(QPalette::Active, QPalette::Shadow)));
    EXPECT_EQ(pixel(img, otherHeader.left() + 2, otherHeader.top()),
              rgb(g.palette().color(QPalette::Active, QPalette::Light)));
    EXPECT_EQ(pixel(img, otherHeader.right(), otherHeader.center().y()),
              rgb(g.palette().color(QPalette::Active, QPalette::Shadow)));

    // Some text was drawn in each header cell (not only its fill and edges).
    for (int c = 0; c < 4; ++c) {
        QRect hr;
        ASSERT_TRUE(g.CellRect(0, c, &hr));
        bool inked = false;
        for (int y = hr.top() + 2; y < hr.bottom() - 1 && !inked; ++y)
            for (int x = hr.left() + 2; x < hr.right() - 1 && !inked; ++x)
                inked = pixel(img, x, y) != rgb(rgb(g.FixedBackColour()));
        EXPECT_TRUE(inked) << "header " << c;
    }
}

TEST(GridCtrl, FitsCellsToTheirTexts) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    // Fitted: each column is as wide as its widest text plus four margins (headers semi-bold).
    QFont bold = g.font();
    bold.setWeight(QFont::DemiBold);
    const int header = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("数据帧长度"));
    EXPECT_EQ(g.ColWidth(3), header + 4 * g.Margin());
    EXPECT_EQ(g.CellExtent(1, 3).width(), QFontMetrics(g.font()).horizontalAdvance("20") + 4 * g.Margin());
    EXPECT_GT(g.Margin(), 0);
    EXPECT_EQ(g.RowHeight(1), QFontMetrics(g.font()).height() + 2 * g.Margin());
}

TEST(GridCtrl, MouseClicksSelect) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    g.SetDragDropEnabled(false);

    click(g, 1, 1);
    EXPECT_EQ(g.FocusCell(), GridCellId(1, 1));
    EXPECT_EQ(g.SelectedRange(), GridCellRange(1, 1, 1, 1));

    click(g, 3, 2, Qt::ShiftModifier);  // the rectangle from the focus cell
    EXPECT_EQ(g.SelectedRange(), GridCellRange(1, 1, 3, 2));
    EXPECT_EQ(g.FocusCell(), GridCellId(3, 2));

    click(g, 1, 3, Qt::ControlModifier);  // added to the selection
    EXPECT_EQ(g.Model().selectedCells().size(), 7u);
    EXPECT_TRUE(g.CellState(1, 3) & GridStateSelected);

    click(g, 0, 2);  // a column header: the whole column, focus on its first data cell
    EXPECT_EQ(g.SelectedRange(), GridCellRange(1, 2, 3, 2));
    EXPECT_EQ(g.Model().selectedCells().size(), 3u);
    EXPECT_EQ(g.FocusCell(), GridCellId(1, 2));

    click(g, 2, 0);  // a row header: the whole row
    EXPECT_EQ(g.SelectedRange(), GridCellRange(2, 1, 2, 3));
    EXPECT_EQ(g.FocusCell(), GridCellId(2, 1));

    click(g, 0, 0);  // the corner: everything
    EXPECT_EQ(g.SelectedRange(), GridCellRange(1, 1, 3, 3));
}

TEST(GridCtrl, PressAndReleaseOnASelectedCellWithDragAndDropClearsTheSelection) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    ASSERT_TRUE(g.DragDropEnabled());
    g.setFocus();
    click(g, 1, 1);
    click(g, 2, 3, Qt::ShiftModifier);
    ASSERT_EQ(g.SelectedRange(), GridCellRange(1, 1, 2, 3));
    click(g, 1, 2);  // selected, not the focus cell, grid already focused
    EXPECT_EQ(g.FocusCell(), GridCellId(-1, -1));
    EXPECT_TRUE(g.Model().selectedCells().empty());
}

TEST(GridCtrl, DraggingSelectsAndAutoScrollsPastTheEdge) {
    DialogHost<> h(QSize(200, 100));
    CGridCtrl& g = h.grid;
    ASSERT_TRUE(g.SetRows(30));
    ASSERT_TRUE(g.SetCols(10));
    ASSERT_TRUE(g.SetFixedRows(1));
    ASSERT_TRUE(g.SetFixedCols(1));
    for (int c = 0; c < 10; ++c) g.SetColWidth(c, 40);
    for (int r = 0; r < 30; ++r) g.SetRowHeight(r, 20);
    g.ResetScrollBars();
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, centre(g, 1, 1));
    QTest::mouseMove(g.viewport(), centre(g, 2, 2));
    EXPECT_EQ(g.SelectedRange(), GridCellRange(1, 1, 2, 2));
    EXPECT_EQ(g.FocusCell(), GridCellId(2, 2));
    // Below the client area the timer moves the focus down and scrolls.
    const QPoint below(centre(g, 2, 2).x(), g.viewport()->height() + 20);
    QTest::mouseMove(g.viewport(), below);
    // The ticks of 200 ms.
    for (int tick = 0; tick < 8; ++tick) ASSERT_TRUE(g.fireAutoScrollTimer()) << tick;
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, below);
    EXPECT_GT(g.FocusCell().row, 3);
    EXPECT_GT(g.ScrollPos(Qt::Vertical), 0);
    // The selection reaches the cell at the client's bottom edge, at or past the focus row.
    EXPECT_EQ(g.SelectedRange().minRow, 1);
    EXPECT_EQ(g.SelectedRange().minCol, 1);
    EXPECT_GE(g.SelectedRange().maxRow, g.FocusCell().row);
    EXPECT_TRUE(g.IsCellVisible(g.FocusCell().row, g.FocusCell().col));
    EXPECT_EQ(g.MouseMode(), GridMouseMode::None);
}

TEST(GridCtrl, DraggingAColumnDividerResizesTheColumnLeftOfIt) {
    // From either side of the divider, within the capture distance.
    for (const int offset : {-2, 0, 2}) {
        DialogHost<> h;
        CGridCtrl& g = h.grid;
        gridtest::fillFormatGrid(g);
        QRect c1;
        ASSERT_TRUE(g.CellRect(0, 1, &c1));
        const int before = g.ColWidth(1);
        const int nextBefore = g.ColWidth(2);
        const QPoint down(c1.right() + 1 + offset, c1.center().y());
        QTest::mouseMove(g.viewport(), down);
        EXPECT_EQ(g.MouseMode(), GridMouseMode::OverColDivider) << offset;
        QTest::mousePress(g.viewport(), Qt::LeftButton, {}, down);
        EXPECT_EQ(g.MouseMode(), GridMouseMode::SizingCol);
        QTest::mouseMove(g.viewport(), down + QPoint(10, 0));
        QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, down + QPoint(10, 0));
        // The new edge lies where the button came up.
        EXPECT_EQ(g.ColWidth(1), down.x() + 10 - c1.left()) << offset;
        EXPECT_GE(g.ColWidth(1), before + 8) << offset;
        EXPECT_EQ(g.ColWidth(2), nextBefore) << offset;
    }
}

TEST(GridCtrl, ColumnSizingIsClampedAndRowDividersResizeRows) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    QRect c2;
    ASSERT_TRUE(g.CellRect(0, 2, &c2));
    const QPoint down(c2.right(), c2.center().y());
    QTest::mouseMove(g.viewport(), down);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, down);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, QPoint(c2.left() - 50, down.y()));
    EXPECT_EQ(g.ColWidth(2), 0) << "dragged past the column's start: width 0, never negative";

    QRect r1;
    ASSERT_TRUE(g.CellRect(1, 0, &r1));
    const QPoint rowDown(r1.center().x(), r1.bottom());
    QTest::mouseMove(g.viewport(), rowDown);
    EXPECT_EQ(g.MouseMode(), GridMouseMode::OverRowDivider);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, rowDown);
    QTest::mouseMove(g.viewport(), rowDown + QPoint(0, 7));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, rowDown + QPoint(0, 7));
    EXPECT_EQ(g.RowHeight(1), rowDown.y() + 7 - r1.top());
}

TEST(GridCtrl, DoubleClickOnADividerFitsTheColumnLeftOfIt) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    const int fitted = g.ColWidth(1);
    g.SetColWidth(1, fitted + 40);
    g.ResetScrollBars();
    QRect c1;
    ASSERT_TRUE(g.CellRect(0, 1, &c1));
    const QPoint onDivider(c1.right() + 2, c1.center().y());  // just inside column 2
    QTest::mouseMove(g.viewport(), onDivider);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, onDivider);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, onDivider);
    EXPECT_EQ(g.ColWidth(1), fitted);
}

TEST(GridCtrl, KeysMoveTheFocus) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 1);
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        GridCellId expected;
    };
    const Step steps[] = {
        {Qt::Key_Right, {}, {1, 2}},
        {Qt::Key_Down, {}, {2, 2}},
        {Qt::Key_Left, {}, {2, 1}},
        {Qt::Key_Left, {}, {2, 1}},  // not into the fixed column
        {Qt::Key_Up, {}, {1, 1}},
        {Qt::Key_Up, {}, {1, 1}},  // not into the fixed row
        {Qt::Key_End, {}, {3, 1}},
        {Qt::Key_Home, {}, {1, 1}},
        {Qt::Key_Tab, {}, {1, 2}},
        {Qt::Key_Tab, {}, {1, 3}},
        {Qt::Key_Tab, {}, {2, 1}},  // wraps to the next row
        {Qt::Key_Backtab, Qt::ShiftModifier, {1, 3}},
        {Qt::Key_Down, {}, {2, 3}},
        {Qt::Key_Down, {}, {3, 3}},
        {Qt::Key_Tab, {}, {3, 3}},  // the last cell: nothing
    };
    for (const auto& s : steps) {
        QTest::keyClick(&g, static_cast<Qt::Key>(s.key), s.mods);
        EXPECT_EQ(g.FocusCell(), s.expected) << QTest::toString(static_cast<Qt::Key>(s.key));
        EXPECT_TRUE(g.hasFocus()) << "Tab stays in the grid";
    }
    // Shift+arrows extend the selection from where it started.
    click(g, 1, 1);
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&g, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(g.SelectedRange(), GridCellRange(1, 1, 2, 2));
}

TEST(GridCtrl, DeleteEmptiesAnEditableCellOnly) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    QSignalSpy notes(&g, &CGridCtrl::cellNotify);
    g.SetCellState(2, 1, GridStateReadOnly);
    click(g, 2, 1);
    notes.clear();
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(g.CellText(2, 1), "100");
    EXPECT_FALSE(g.IsModified(2, 1));
    EXPECT_EQ(notes.count(), 0);

    click(g, 1, 1);
    notes.clear();
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(g.CellText(1, 1), "");
    EXPECT_TRUE(g.IsModified(1, 1));
    ASSERT_EQ(notes.count(), 2);
    EXPECT_EQ(notes[0][0].toInt(), static_cast<int>(GridNotifyCode::BeginLabelEdit));
    EXPECT_EQ(notes[1][0].toInt(), static_cast<int>(GridNotifyCode::EndLabelEdit));
}

// A grid larger than its client area: 60 rows and 12 columns.
void fillLarge(CGridCtrl& g) {
    ASSERT_TRUE(g.SetRows(60));
    ASSERT_TRUE(g.SetCols(12));
    ASSERT_TRUE(g.SetFixedRows(1));
    ASSERT_TRUE(g.SetFixedCols(1));
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 12; ++c) g.SetCellText(r, c, QStringLiteral("%1:%2").arg(r).arg(c));
    g.ResetScrollBars();
}

TEST(GridCtrl, ScrollingKeepsTheFixedRowsAndColumns) {
    DialogHost<> h(QSize(300, 150));
    CGridCtrl& g = h.grid;
    fillLarge(g);
    ASSERT_GT(g.VertScrollMax(), 0);
    ASSERT_EQ(g.VertScrollMax(), g.TotalHeight() - g.FixedRowsHeight() - 1);
    ASSERT_EQ(g.verticalScrollBar()->maximum(), g.TotalHeight() - g.viewport()->height());

    click(g, 1, 1);
    QTest::keyClick(&g, Qt::Key_End);
    QTest::keyClick(&g, Qt::Key_Tab, Qt::ShiftModifier);  // wraps onto the last column of the row above
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.FocusCell(), GridCellId(59, 11));
    EXPECT_TRUE(g.IsCellVisible(59, 11));
    EXPECT_GT(g.ScrollPos(Qt::Vertical), 0);
    EXPECT_GT(g.ScrollPos(Qt::Horizontal), 0);
    EXPECT_GT(g.TopLeftNonFixedCell().row, 1);
    EXPECT_GT(g.TopLeftNonFixedCell().col, 1);

    // The header row and column stay where they were, and show their own cells.
    QRect corner, header, rowHeader;
    ASSERT_TRUE(g.CellRect(0, 0, &corner));
    EXPECT_EQ(corner.topLeft(), QPoint(0, 0));
    ASSERT_TRUE(g.CellRect(0, 11, &header));
    EXPECT_EQ(header.top(), 0);
    ASSERT_TRUE(g.CellRect(59, 0, &rowHeader));
    EXPECT_EQ(rowHeader.left(), 0);
    EXPECT_EQ(g.CellAtPoint(QPoint(header.center().x(), 3)), GridCellId(0, 11));
    EXPECT_EQ(g.CellAtPoint(QPoint(3, rowHeader.center().y())), GridCellId(59, 0));

    const QImage img = g.viewport()->grab().toImage();
    EXPECT_EQ(pixel(img, corner.center().x(), corner.top() + 2), rgb(g.FixedBackColour()));
    EXPECT_EQ(pixel(img, header.left() + 3, header.top() + 2), rgb(g.FixedBackColour()));
    EXPECT_EQ(pixel(img, rowHeader.left() + 3, rowHeader.top() + 2), rgb(g.FixedBackColour()));
    // The rows scrolled under the header are not drawn over it.
    QRect top;
    ASSERT_TRUE(g.CellIdRect(g.TopLeftNonFixedCell(), &top));
    EXPECT_EQ(top.top(), g.FixedRowsHeight());

    QTest::keyClick(&g, Qt::Key_Home);
    EXPECT_EQ(g.ScrollPos(Qt::Vertical), 0);
    EXPECT_EQ(g.FocusCell(), GridCellId(1, 11));
}

TEST(GridCtrl, ScrollBarStepsAreRowsAndColumns) {
    DialogHost<> h(QSize(300, 150));
    CGridCtrl& g = h.grid;
    fillLarge(g);
    g.SetRowHeight(1, 33);
    g.SetColWidth(1, 77);
    g.ResetScrollBars();
    g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.ScrollPos(Qt::Vertical), 33);
    EXPECT_EQ(g.TopLeftNonFixedCell().row, 2);
    g.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.ScrollPos(Qt::Horizontal), 77);
    g.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(g.ScrollPos(Qt::Horizontal), 0);
    g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g.ScrollPos(Qt::Vertical), 33 + g.viewport()->height() - g.FixedRowsHeight());
    g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    const int last = g.ScrollPos(Qt::Vertical);
    EXPECT_EQ(last, g.verticalScrollBar()->maximum());
    g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.ScrollPos(Qt::Vertical), last) << "a line down at the end does nothing";
}

void wheel(CGridCtrl& g, int delta) {
    const QPoint at = g.viewport()->rect().center();
    QWheelEvent e(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &e);
}

TEST(GridCtrl, WheelScrollsLinesAndKeepsPartNotches) {
    DialogHost<> h(QSize(300, 150));
    CGridCtrl& g = h.grid;
    fillLarge(g);
    const int lines = g.WheelScrollLines();
    ASSERT_GT(lines, 0);
    wheel(g, -120);
    EXPECT_EQ(g.TopLeftNonFixedCell().row, 1 + lines);
    wheel(g, 120);
    EXPECT_EQ(g.TopLeftNonFixedCell().row, 1);
    // Four quarter notches from a fine wheel add up to one notch.
    for (int i = 0; i < 4; ++i) wheel(g, -30);
    EXPECT_EQ(g.TopLeftNonFixedCell().row, 1 + lines);
}

TEST(GridCtrl, TitleTipShowsForATextThatDoesNotFit) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    g.SetCellText(1, 3, QStringLiteral("a text far too long for the frame length column"));
    g.setFocus();
    CCellTitleTip* tip = g.TitleTip();
    ASSERT_NE(tip, nullptr);

    QTest::mouseMove(g.viewport(), centre(g, 2, 3));  // "20" fits
    EXPECT_FALSE(tip->isVisible());
    QTest::mouseMove(g.viewport(), centre(g, 1, 3));
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->ShownText(), QStringLiteral(" a text far too long for the frame length column "));
    QRect cell;
    ASSERT_TRUE(g.CellRect(1, 3, &cell));
    EXPECT_EQ(tip->geometry().topLeft(), g.viewport()->mapToGlobal(cell.topLeft()));
    EXPECT_GT(tip->width(), cell.width());
    // Still inside the cell: it stays; outside: it goes.
    QTest::mouseMove(g.viewport(), centre(g, 1, 3) + QPoint(1, 0));
    EXPECT_TRUE(tip->isVisible());
    QTest::mouseMove(g.viewport(), centre(g, 2, 2));
    EXPECT_FALSE(tip->isVisible());
    // A key press hides it too.
    QTest::mouseMove(g.viewport(), centre(g, 1, 3));
    ASSERT_TRUE(tip->isVisible());
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_FALSE(tip->isVisible());
}

// A window system tells the grid that the pointer left when the tip's own window comes up under
// it; the tip stays while the pointer is on the cell and goes when it is really off.
TEST(GridCtrl, TheTitleTipOutlastsTheLeaveItsOwnWindowCauses) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    ASSERT_TRUE(g.SetColWidth(2, 20));  // the phase column narrowed: "最小相位" is cut
    g.setFocus();
    CCellTitleTip* tip = g.TitleTip();
    const auto leave = [&] {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(g.viewport(), &e);
    };
    QCursor::setPos(g.viewport()->mapToGlobal(centre(g, 1, 2)));
    QTest::mouseMove(g.viewport(), centre(g, 1, 2));
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->ShownText(), QString::fromUtf8(" 最小相位 "));
    leave();
    EXPECT_TRUE(tip->isVisible());
    QCursor::setPos(g.viewport()->mapToGlobal(QPoint(g.viewport()->width() + 30, 5)));
    leave();
    EXPECT_FALSE(tip->isVisible());
}

// The pointer may leave the grid with no move over it: after the leave the tip's own window
// caused, nothing more reaches the grid. The tip still goes as soon as anything of the program
// hears where the pointer is: its window left, another widget entered; and when a box comes up
// over the grid's window.
TEST(GridCtrl, TheTitleTipHidesWhenThePointerLeavesWithoutMovingOverTheGrid) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    ASSERT_TRUE(g.SetColWidth(2, 20));  // "最小相位" is cut
    g.setFocus();
    CCellTitleTip* tip = g.TitleTip();
    const auto showTip = [&] {
        QCursor::setPos(g.viewport()->mapToGlobal(centre(g, 1, 2)));
        QTest::mouseMove(g.viewport(), centre(g, 1, 2));
        ASSERT_TRUE(tip->isVisible());
        // The tip's window coming up under the pointer tells the grid the pointer left.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(g.viewport(), &leave);
        ASSERT_TRUE(tip->isVisible());
    };
    const QPoint offGrid = h.dialog.mapToGlobal(QPoint(h.dialog.width() - 5, h.dialog.height() - 5));

    // Straight out of the dialog: only its window hears that the pointer left.
    showTip();
    QCursor::setPos(offGrid + QPoint(100, 100));
    QEvent windowLeave(QEvent::Leave);
    QApplication::sendEvent(&h.dialog, &windowLeave);
    EXPECT_FALSE(tip->isVisible());

    // Straight onto the edit beside the grid: the edit hears the pointer enter.
    showTip();
    const QPoint onEdit = h.first->rect().center();
    QCursor::setPos(h.first->mapToGlobal(onEdit));
    QEnterEvent enter(onEdit, onEdit, h.first->mapToGlobal(onEdit));
    QApplication::sendEvent(h.first, &enter);
    EXPECT_FALSE(tip->isVisible());

    // A box comes up over the dialog while the pointer rests on the cell.
    showTip();
    QWidget box;
    box.setWindowTitle(QStringLiteral("请填入不多于12个的字符"));
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_FALSE(tip->isVisible());
}

// A centred value too wide for its cell shows its beginning, as a left-aligned one does, not a
// piece of its middle; a value that fits stays centred; the title tip shows a cut one whole.
TEST(GridCtrl, ACutCentredTextShowsItsBeginningAndItsTip) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    constexpr std::uint32_t kOneLine = GridFormatVCenter | GridFormatSingleLine;
    const QString longText = QStringLiteral("1234567890123456");
    gridtest::setCell(g, 1, 3, longText, kOneLine | GridFormatCenter);
    gridtest::setCell(g, 2, 3, longText, kOneLine | GridFormatLeft);
    gridtest::setCell(g, 3, 3, QStringLiteral("1"), kOneLine | GridFormatCenter);
    g.SetFocusCell(1, 1);
    QTest::qWait(0);
    QRect centred, left, fits;
    ASSERT_TRUE(g.CellRect(1, 3, &centred));
    ASSERT_TRUE(g.CellRect(2, 3, &left));
    ASSERT_TRUE(g.CellRect(3, 3, &fits));
    ASSERT_GT(QFontMetrics(g.font()).horizontalAdvance(longText), centred.width()) << "meant to be cut";
    const QImage img = g.viewport()->grab().toImage();
    // A cell's inside, without its grid lines, as an image of its own.
    const auto inside = [&](const QRect& r) { return img.copy(r.adjusted(1, 1, -1, -1)); };
    EXPECT_EQ(inside(centred), inside(left));
    const auto firstInk = [&](const QRect& r) {
        for (int x = r.left() + 1; x < r.right(); ++x) {
            for (int y = r.top() + 1; y < r.bottom(); ++y) {
                if (pixel(img, x, y) != rgb(g.BackColour())) return x - r.left();
            }
        }
        return -1;
    };
    EXPECT_GT(firstInk(fits), fits.width() / 3) << "a text that fits stays centred";

    QTest::mouseMove(g.viewport(), centre(g, 1, 3));
    ASSERT_TRUE(g.TitleTip()->isVisible());
    EXPECT_EQ(g.TitleTip()->ShownText(), QStringLiteral(" 1234567890123456 "));
}

TEST(GridCtrl, ResizingDoesNotTakeTheFocusFromTheDialogsFirstControl) {
    DialogHost<> h;
    h.first->setFocus();
    ASSERT_TRUE(h.first->hasFocus());
    h.grid.resize(h.grid.width() - 30, h.grid.height() - 20);
    QTest::qWait(0);
    EXPECT_TRUE(h.first->hasFocus());
}

TEST(GridCtrl, CountsAndIndicesThroughTheWidget) {
    QWidget parent;  // declared first: the grid goes before its parent
    CGridCtrl g(3, 3, 1, 1);
    EXPECT_FALSE(g.IsCreated());
    EXPECT_FALSE(g.SetRows(-1));
    EXPECT_FALSE(g.SetFixedCols(-2));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.CellText(5, 5), QString());
    EXPECT_EQ(g.ColWidth(9), -1);
    EXPECT_FALSE(g.FitColumnWidth(1)) << "no fitting before the grid is created";
    EXPECT_FALSE(g.IsCellVisible(1, 1));
    CGridCtrl negative(-4, 2, -1, 1);
    EXPECT_EQ(negative.RowCount(), 0);
    EXPECT_EQ(negative.ColCount(), 2);
    EXPECT_TRUE(g.CreateGrid(QRect(0, 0, 100, 60), &parent, 7, GridStyleChild | GridStyleVisible));
    EXPECT_FALSE(g.CreateGrid(QRect(0, 0, 100, 60), &parent, 7)) << "created once";
    EXPECT_EQ(g.ControlId(), 7);
    EXPECT_EQ(g.focusPolicy(), Qt::ClickFocus) << "no tab stop asked for";
    EXPECT_EQ(g.RowHeight(0), g.DefaultRowHeight());
}

TEST(GridCtrl, CtrlTabLeavesTheGrid) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 1);
    QTest::keyClick(&g, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(g.hasFocus());
    EXPECT_EQ(g.FocusCell(), GridCellId(1, 1));
    g.SetHandleTabKey(false);
    click(g, 1, 1);
    QTest::keyClick(&g, Qt::Key_Tab);
    EXPECT_FALSE(g.hasFocus());
}

TEST(GridCtrl, FontAndPaletteChangesReachTheCells) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    g.SetCellFont(2, 2, QFont(QStringLiteral("DejaVu Serif"), 20));
    const int rowHeight = g.RowHeight(1);
    const int defaultHeight = g.DefaultRowHeight();
    QFont big = g.font();
    big.setPointSize(big.pointSize() * 2);
    g.setFont(big);
    EXPECT_EQ(g.CellFont(2, 2).pointSize(), big.pointSize()) << "every cell takes the grid font";
    EXPECT_EQ(g.CellFont(0, 0).family(), big.family());
    EXPECT_GT(g.DefaultRowHeight(), defaultHeight);
    EXPECT_EQ(g.RowHeight(1), rowHeight) << "existing rows keep their sizes";

    g.SetOutsideColour(QColor(10, 20, 30));  // the caller's own colour stays
    QPalette pal = g.palette();
    pal.setColor(QPalette::Base, QColor(250, 240, 200));
    pal.setColor(QPalette::Dark, QColor(90, 90, 90));
    g.setPalette(pal);
    EXPECT_EQ(g.BackColour(), QColor(250, 240, 200));
    EXPECT_EQ(g.OutsideColour(), QColor(10, 20, 30));
}

TEST(GridCtrl, ListModeHeaderClicksSort) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    g.SetListMode(true);
    const char* rates[] = {"500", "100", "50"};
    for (int r = 1; r < 4; ++r) g.SetCellText(r, 1, rates[r - 1]);
    click(g, 0, 1);
    EXPECT_EQ(QStringList({g.CellText(1, 1), g.CellText(2, 1), g.CellText(3, 1)}),
              QStringList({"100", "50", "500"}));
    click(g, 0, 1);  // the same column again: the other way round
    EXPECT_EQ(QStringList({g.CellText(1, 1), g.CellText(2, 1), g.CellText(3, 1)}),
              QStringList({"500", "50", "100"}));
    // A click on a cell selects its whole row.
    click(g, 2, 2);
    EXPECT_EQ(g.SelectedRange(), GridCellRange(2, 1, 2, 3));
}

}  // namespace
