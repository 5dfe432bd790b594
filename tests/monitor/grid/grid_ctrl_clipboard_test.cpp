// Clipboard and drag and drop on real Qt widgets (offscreen): copy, cut and paste through the
// clipboard with the shortcuts and the edit commands, drops delivered to the viewport as the
// platform delivers them, and drags within a grid and between grids.
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <memory>

#include "platform/ui/command_router.h"
#include "platform/ui/edit_filter.h"
#include "tests/monitor/grid/grid_test_support.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using gridtest::centre;
using gridtest::DialogHost;

// The initializer is there for its side effect: it registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new gridtest::QtEnvironment);

// A table of `rows` x `cols` with one header row and one header column, data cells empty.
void makeTable(CGridCtrl& g, int rows, int cols) {
    ASSERT_TRUE(g.ClearAll());
    ASSERT_TRUE(g.SetRows(rows));
    ASSERT_TRUE(g.SetCols(cols));
    // The row and column counts include the headers. A 4 x 4 table therefore has data cells (1, 1)
    // to (3, 3), and table() reads it as "||/||/||" while it is empty.
    ASSERT_TRUE(g.SetFixedRows(1));
    ASSERT_TRUE(g.SetFixedCols(1));
    // Headers get texts of their own ("H1", "H2" across, "1", "2" down), so a test can tell when a
    // paste or drop has written over one.
    for (int c = 1; c < cols; ++c) gridtest::setCell(g, 0, c, QStringLiteral("H%1").arg(c), 0x11);
    for (int r = 1; r < rows; ++r) gridtest::setCell(g, r, 0, QString::number(r), 0x8026);
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper, not the test
// that called it; the same holds for the other void helpers.
void setText(CGridCtrl& g, int row, int col, const QString& text) {
    ASSERT_TRUE(g.SetCellText(row, col, text));
}

void setReadOnly(CGridCtrl& g, int row, int col) {
    // The flag is added to the state the cell already has, so a selected cell stays selected when
    // it becomes read-only.
    ASSERT_TRUE(g.SetCellState(row, col, g.CellState(row, col) | GridStateReadOnly));
}

void select(CGridCtrl& g, const std::vector<GridCellId>& cells) {
    // Starts from an empty selection and flags cell by cell, so the cells need not form a
    // rectangle as they do with SetSelectedRange.
    g.ResetSelection();
    for (const GridCellId c : cells)
        ASSERT_TRUE(g.SetCellState(c.row, c.col, g.CellState(c.row, c.col) | GridStateSelected));
}

QString clipboardText() {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // The placeholder keeps a clipboard without text apart from one that holds an empty string.
    return d && d->hasText() ? d->text() : QStringLiteral("<no text>");
}

void shortcut(CGridCtrl& g, Qt::Key key) {
    // The key goes to the grid itself, so these tests pass through its key handling, unlike those
    // that call OnEditCopy, OnEditCut or OnEditPaste directly.
    g.setFocus();
    QTest::keyClick(&g, key, Qt::ControlModifier);
}

// Every data cell's text, row by row, "|" between cells and "/" between rows, for comparing a
// whole table at once.
QString table(const CGridCtrl& g) {
    QStringList rows;
    // Starting at the fixed counts leaves the headers out, so tests that care about headers
    // compare them separately. In a 4 x 4 table with "a" at (1, 1) and "b" at (2, 3) the result is
    // "a||/||b/||".
    for (int r = g.FixedRowCount(); r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = g.FixedColCount(); c < g.ColCount(); ++c) cells << g.CellText(r, c);
        rows << cells.join('|');
    }
    return rows.join('/');
}

// Delivers a drag of `data` to `target` at `p` as the platform does (enter, then move and drop
// only while the target takes it) and returns the action the drop ended with, IgnoreAction when
// the target refused it.
Qt::DropAction deliverDropTo(QWidget* target, const QMimeData* data, QPoint p, Qt::KeyboardModifiers mods) {
    // Both actions are offered, so it is the target that settles on copy or move, with the
    // modifiers to guide it.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(p, offered, data, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the delivery: the target sees neither a move nor a drop.
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(p, offered, data, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(p), offered, data, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &drop);
    // The event carries a proposed action even when nobody accepts it, so acceptance is checked
    // first. DeliveringGrid hands this result back to the grid that started the drag: a move
    // empties the source cells, IgnoreAction leaves them.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The same onto a grid's viewport.
Qt::DropAction deliverDrop(CGridCtrl& target, const QMimeData* data, QPoint p, Qt::KeyboardModifiers mods) {
    // The viewport receives the events, and the point is in its coordinates, the same ones
    // dragFrom uses for its mouse events.
    return deliverDropTo(target.viewport(), data, p, mods);
}

// The caller owns the data. Passing textData("z").get() straight into a call works because the
// temporary lives until the end of that full expression.
std::unique_ptr<QMimeData> textData(const QString& text) {
    auto d = std::make_unique<QMimeData>();
    d->setText(text);
    return d;
}

TEST(GridClipboard, CopyAndPasteRoundTripsByTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<GridCellId, QString>> texts;
        std::vector<GridCellId> selected;
        QString copied;
        GridCellId pasteAt;
        QString after;  // the whole table after the paste
    };
    // A selected empty cell is copied as one space and comes back empty: "x\t \tz" pasted at (3,
    // 1) replaces "old" with nothing. Cells inside the bounding range that are not selected are
    // copied as no text at all, hence "p\t\t\n\t\tq". In the last case (6, 4) is the last cell of
    // the 7 x 5 table, so of the four copied texts just "a" finds room.
    const Case cases[] = {
        {"a row of three with an empty middle cell",
         {{{1, 1}, "x"}, {{1, 3}, "z"}, {{3, 2}, "old"}},
         {{1, 1}, {1, 2}, {1, 3}},
         "x\t \tz",
         {3, 1},
         "x||z|/|||/x||z|/|||/|||/|||"},
        {"two separate cells: the bounding range, pasted a row apart",
         {{{1, 1}, "p"}, {{2, 3}, "q"}},
         {{1, 1}, {2, 3}},
         "p\t\t\n\t\tq",
         {4, 1},
         "p|||/||q|/|||/p|||/q|||/|||"},
        {"a two by two block pasted at the bottom right, cut to the grid",
         {{{1, 1}, "a"}, {{1, 2}, "b"}, {{2, 1}, "c"}, {{2, 2}, "d"}},
         {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
         "a\tb\nc\td",
         {6, 4},
         "a|b||/c|d||/|||/|||/|||/|||a"},
    };
    for (const Case& c : cases) {
        // A new dialog and grid for each case, so no text, selection or modified flag carries over
        // from the one before.
        DialogHost<> h;
        CGridCtrl& g = h.grid;
        makeTable(g, 7, 5);
        for (const auto& [cell, text] : c.texts) setText(g, cell.row, cell.col, text);
        select(g, c.selected);
        shortcut(g, Qt::Key_C);
        EXPECT_EQ(clipboardText(), c.copied) << c.name;

        g.ResetSelection();
        // The paste starts at the focus cell, so it is moved away from the copied cells first.
        g.SetFocusCellId(c.pasteAt);
        // Created after the copy, so that the first and last entries belong to the paste.
        QSignalSpy notes(&g, &CGridCtrl::cellNotify);
        shortcut(g, Qt::Key_V);
        EXPECT_EQ(table(g), c.after) << c.name;
        EXPECT_TRUE(g.IsModified()) << c.name;
        EXPECT_TRUE(g.IsModified(c.pasteAt.row, c.pasteAt.col)) << c.name;
        // Each written cell is announced before and after.
        ASSERT_GE(notes.size(), 2) << c.name;
        // The signal's first argument is the notification code; row and column follow it.
        EXPECT_EQ(notes.front().at(0).toInt(), int(GridNotifyCode::BeginLabelEdit)) << c.name;
        EXPECT_EQ(notes.back().at(0).toInt(), int(GridNotifyCode::EndLabelEdit)) << c.name;
    }
}

TEST(GridClipboard, PastedTextFromAnotherProgramIsCutIntoCells) {
    struct Case {
        const char* name;
        QString text;
        QString after;
    };
    // The grid has three data rows of four columns, with "old" at (2, 1) and "was" at (3, 1). Two
    // lines of text leave the third row alone, so "was" survives the first case. In the second,
    // the empty line clears "old" and "b" replaces "was". In the third, columns 5 and 6 and the
    // lines "14" and "15" fall outside. The NUL case passes its length of 5, since the conversion
    // would otherwise stop at the NUL and the grid would never see the "c".
    const Case cases[] = {
        {"comma separated lines with CR LF", "1,2\r\n3,4", "1|2||/3|4||/was|||"},
        {"an empty line empties the first cell of its row", "a\n\nb", "a|||/|||/b|||"},
        {"more rows and columns than the grid: the rest is dropped",
         "1\t2\t3\t4\t5\t6\n7\t8\t9\t10\t11\t12\n13\n14\n15", "1|2|3|4/7|8|9|10/13|||"},
        {"text after a NUL is ignored", QString::fromLatin1("a\tb\0c", 5), "a|b||/old|||/was|||"},
    };
    for (const Case& c : cases) {
        DialogHost<> h;
        CGridCtrl& g = h.grid;
        makeTable(g, 4, 5);
        setText(g, 2, 1, "old");
        setText(g, 3, 1, "was");
        QGuiApplication::clipboard()->setText(c.text);
        g.SetFocusCell(1, 1);
        shortcut(g, Qt::Key_V);
        EXPECT_EQ(table(g), c.after) << c.name;
    }
}

TEST(GridClipboard, PasteNeverWritesReadOnlyOrHeaderCells) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    setText(g, 1, 2, "keep");
    setReadOnly(g, 1, 2);
    // Pasted at (1, 1), "b" falls on the read-only cell (1, 2). It is dropped, not shifted along:
    // "c" still lands in (1, 3), and the call reports success because other cells were written.
    auto data = textData("a\tb\tc\nd\te\tf");

    EXPECT_TRUE(g.PasteFromDataObject({1, 1}, data.get()));
    EXPECT_EQ(table(g), "a|keep|c/d|e|f/||");
    EXPECT_FALSE(g.IsModified(1, 2));

    // A read-only or header start cell takes nothing at all.
    EXPECT_FALSE(g.PasteFromDataObject({1, 2}, textData("z").get()));
    EXPECT_FALSE(g.PasteFromDataObject({0, 1}, textData("z").get()));
    EXPECT_FALSE(g.PasteFromDataObject({1, 0}, textData("z").get()));
    // This cell lies outside the 4 x 4 table.
    EXPECT_FALSE(g.PasteFromDataObject({9, 9}, textData("z").get()));
    // table() covers data cells only, so the headers aimed at above are checked by themselves.
    EXPECT_EQ(g.CellText(0, 1), "H1");
    EXPECT_EQ(g.CellText(1, 0), "1");
    EXPECT_EQ(table(g), "a|keep|c/d|e|f/||");

    // Without text, or with editing off, nothing is pasted.
    QMimeData image;
    // Data that holds an image and no text.
    image.setData("image/png", QByteArray("\x89PNG", 4));
    EXPECT_FALSE(g.PasteFromDataObject({3, 1}, &image));
    EXPECT_FALSE(g.PasteFromDataObject({3, 1}, nullptr));
    // (3, 1) is writable and the data has text, so the switch alone is what refuses this paste.
    g.SetEditEnabled(false);
    EXPECT_FALSE(g.PasteFromDataObject({3, 1}, textData("z").get()));
    EXPECT_EQ(table(g), "a|keep|c/d|e|f/||");
}

TEST(GridClipboard, PastedCellsLeaveTheSelection) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    // Selects six cells, of which the paste writes (1, 1) and (1, 2). Those two lose the flag, and
    // the rest of the range keeps it.
    g.SetSelectedRange(1, 1, 2, 3);
    EXPECT_TRUE(g.PasteFromDataObject({1, 1}, textData("a\tb").get()));
    EXPECT_FALSE(g.CellState(1, 1) & GridStateSelected);
    EXPECT_FALSE(g.CellState(1, 2) & GridStateSelected);
    EXPECT_TRUE(g.CellState(1, 3) & GridStateSelected);
    EXPECT_TRUE(g.CellState(2, 1) & GridStateSelected);
}

TEST(GridClipboard, PasteWithoutAFocusCellStartsAtTheTopLeftDataCell) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    g.ResetSelection();
    // The test means something only without a focus cell, so this is asserted before the paste.
    ASSERT_FALSE(g.IsValidCellId(g.FocusCell()));
    QGuiApplication::clipboard()->setText("top\tleft");
    // The operation falls back to (1, 1) here, although the paste command is shown as disabled
    // when there is no focus cell.
    g.OnEditPaste();
    EXPECT_EQ(table(g), "top|left|/||/||");
}

TEST(GridClipboard, CutCopiesThenEmptiesTheSelectedCellsThatMayBeEdited) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    setText(g, 1, 1, "a");
    setText(g, 1, 2, "b");
    setText(g, 2, 1, "c");
    setText(g, 2, 2, "d");
    setReadOnly(g, 2, 2);
    g.SetSelectedRange(1, 1, 2, 2);
    QSignalSpy notes(&g, &CGridCtrl::cellNotify);
    shortcut(g, Qt::Key_X);
    // The copy half takes the whole selection, the read-only "d" included; being read-only
    // protects a cell from the emptying half.
    EXPECT_EQ(clipboardText(), "a\tb\nc\td");
    EXPECT_EQ(table(g), "||/|d|/||");
    EXPECT_TRUE(g.IsModified(1, 1));
    EXPECT_FALSE(g.IsModified(2, 2));
    EXPECT_FALSE(g.CellState(1, 1) & GridStateSelected);
    // Only emptied cells leave the selection, so the read-only one stays selected.
    EXPECT_TRUE(g.CellState(2, 2) & GridStateSelected);
    EXPECT_EQ(notes.size(), 6);  // begin and end for each of the three emptied cells

    // With editing off a cut copies nothing and empties nothing; a copy still works.
    setText(g, 1, 1, "e");
    g.SetSelectedRange(1, 1, 1, 1);
    g.SetEditEnabled(false);
    // A known text on the clipboard shows whether the cut touched it.
    QGuiApplication::clipboard()->setText("before");
    g.OnEditCut();
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_EQ(g.CellText(1, 1), "e");
    g.OnEditCopy();
    EXPECT_EQ(clipboardText(), "e");
}

TEST(GridClipboard, NothingSelectedCopiesNothing) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 3, 3);
    g.ResetSelection();
    // With no cells selected there is no data object, and the two commands below must then leave
    // the clipboard as it is instead of clearing it.
    EXPECT_EQ(g.CopySelectionToDataSource(), nullptr);
    QGuiApplication::clipboard()->setText("unchanged");
    g.OnEditCopy();
    g.OnEditCut();
    EXPECT_EQ(clipboardText(), "unchanged");
}

TEST(GridClipboard, EditCommandsAreEnabledAsTheGridAllowsAndRunTheGridsOperations) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 3, 3);
    ui::CommandRouter router;
    g.AttachEditCommands(router);
    const auto enabled = [&](int id) {
        // The action is refreshed before it is read, so that the answer reflects the grid as it is
        // now and not as it was at an earlier check.
        router.refresh(id);
        return router.action(id)->isEnabled();
    };

    g.ResetSelection();
    QGuiApplication::clipboard()->setText("t");
    EXPECT_FALSE(enabled(GridCommandCopy));
    EXPECT_FALSE(enabled(GridCommandCut));
    EXPECT_FALSE(enabled(GridCommandPaste));  // no focus cell
    EXPECT_TRUE(enabled(GridCommandSelectAll));

    g.SetFocusCell(1, 1);
    g.SetSelectedRange(1, 1, 1, 1);
    EXPECT_TRUE(enabled(GridCommandCopy));
    EXPECT_TRUE(enabled(GridCommandCut));
    EXPECT_TRUE(enabled(GridCommandPaste));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(enabled(GridCommandPaste));  // nothing to paste
    QGuiApplication::clipboard()->setText("t");
    setReadOnly(g, 1, 1);
    EXPECT_FALSE(enabled(GridCommandPaste));  // read-only focus cell
    g.SetEditEnabled(false);
    // Copying needs a selection but no right to edit, so it stays enabled where cutting does not.
    EXPECT_TRUE(enabled(GridCommandCopy));
    EXPECT_FALSE(enabled(GridCommandCut));
    g.SetSelectionEnabled(false);
    EXPECT_FALSE(enabled(GridCommandSelectAll));

    g.SetSelectionEnabled(true);
    g.SetEditEnabled(true);
    setText(g, 2, 2, "all");
    EXPECT_TRUE(router.execute(GridCommandSelectAll));
    EXPECT_TRUE(router.execute(GridCommandCopy));
    // Select all takes the four data cells without the headers. The three empty ones are each
    // copied as a space: " \t \n \tall".
    EXPECT_EQ(clipboardText(), " \t \n \tall");
}

// ---------------------------------------------------------------- drops

TEST(GridDrop, DropWritesAtTheCellUnderThePointer) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    auto data = textData("a\tb");
    // Without a modifier the drop counts as a move, with Ctrl as a copy. What is written is the
    // same; the action tells the source whether to empty its cells.
    EXPECT_EQ(deliverDrop(g, data.get(), centre(g, 2, 2), Qt::NoModifier), Qt::MoveAction);
    EXPECT_EQ(table(g), "||/|a|b/||");
    // Hovering highlights the target cell, and the drop has to take that highlight away again.
    EXPECT_FALSE(g.CellState(2, 2) & GridStateDropHighlight);
    EXPECT_EQ(g.MouseMode(), GridMouseMode::None);
    EXPECT_EQ(deliverDrop(g, data.get(), centre(g, 1, 1), Qt::ControlModifier), Qt::CopyAction);
    // The first drop's texts are still there, since nothing cleared the table between the two.
    EXPECT_EQ(table(g), "a|b|/|a|b/||");
}

TEST(GridDrop, ADropOnReadOnlyOrHeaderCellsChangesNothing) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c) setReadOnly(g, r, c);
    // SetCellText writes to a read-only cell: the flag holds back pastes, cuts, drops and the
    // like, not a call from the program.
    setText(g, 2, 2, "keep");
    const QString before = table(g);
    auto data = textData("x\ty\nz");
    // Two read-only data cells, then a column header and a row header.
    const GridCellId targets[] = {{2, 2}, {1, 1}, {0, 2}, {2, 0}};
    for (const GridCellId t : targets) {
        EXPECT_EQ(deliverDrop(g, data.get(), centre(g, t.row, t.col), Qt::NoModifier), Qt::IgnoreAction)
            << t.row << "," << t.col;
        EXPECT_EQ(table(g), before);
        EXPECT_EQ(g.CellText(0, 2), "H2");
        EXPECT_EQ(g.CellText(2, 0), "2");
    }
    // This also relies on SetCellText leaving the modified flag alone, as "keep" was set with it.
    EXPECT_FALSE(g.IsModified());
}

TEST(GridDrop, ADropFromOtherProgramsWithoutTextOrWithDragAndDropOffIsRefused) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    QMimeData image;
    image.setData("image/png", QByteArray("\x89PNG", 4));
    EXPECT_EQ(deliverDrop(g, &image, centre(g, 1, 1), Qt::NoModifier), Qt::IgnoreAction);
    g.SetDragDropEnabled(false);
    // The text and the cell would both be acceptable, so the refusal comes from the switch.
    EXPECT_EQ(deliverDrop(g, textData("t").get(), centre(g, 1, 1), Qt::NoModifier), Qt::IgnoreAction);
    EXPECT_EQ(table(g), "||/||/||");
}

TEST(GridDrop, HoveringOverAReadOnlyCellGivesNoneAndLeavesTheHighlight) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 4, 4);
    setReadOnly(g, 2, 2);
    auto data = textData("t");
    const auto highlighted = [&](int r, int c) { return (g.CellState(r, c) & GridStateDropHighlight) != 0; };

    // The handlers are called directly here to see the action and the highlight after each step,
    // which deliverDrop would run through in one go.
    EXPECT_EQ(g.HandleDragEnter(data.get(), Qt::NoModifier, centre(g, 1, 1)), Qt::MoveAction);
    EXPECT_TRUE(highlighted(1, 1));
    EXPECT_EQ(g.HandleDragOver(data.get(), Qt::ControlModifier, centre(g, 1, 2)), Qt::CopyAction);
    EXPECT_FALSE(highlighted(1, 1));
    EXPECT_TRUE(highlighted(1, 2));
    // Over a read-only cell the action is none, yet the highlight and the drop target stay at (1,
    // 2), the last cell that could take the data.
    EXPECT_EQ(g.HandleDragOver(data.get(), Qt::NoModifier, centre(g, 2, 2)), Qt::IgnoreAction);
    EXPECT_TRUE(highlighted(1, 2));
    EXPECT_FALSE(highlighted(2, 2));
    EXPECT_EQ(g.DropTargetCell(), GridCellId(1, 2));

    // Off the cells (over a header) the highlight goes, and so does the drop target.
    EXPECT_EQ(g.HandleDragOver(data.get(), Qt::NoModifier, centre(g, 0, 2)), Qt::IgnoreAction);
    EXPECT_FALSE(highlighted(1, 2));
    EXPECT_FALSE(g.IsValidCellId(g.DropTargetCell()));

    // A drag that enters and leaves again takes its highlight with it.
    QDragEnterEvent enter(centre(g, 3, 3), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(highlighted(3, 3));
    QDragLeaveEvent leave;
    QApplication::sendEvent(g.viewport(), &leave);
    EXPECT_FALSE(highlighted(3, 3));
}

// ---------------------------------------------------------------- drags

// A grid whose drags are delivered straight to a drop target (this grid or another) as the
// platform would deliver them, with the modifiers a user holds.
class DeliveringGrid : public CGridCtrl {
  public:
    // Neither target is owned; whichever is set must outlive the drag.
    CGridCtrl* dropOn = this;
    QWidget* dropOnWidget = nullptr;  // another window's control instead of a grid
    // In the coordinates of the widget that gets the drop: the target grid's viewport, or
    // dropOnWidget itself.
    QPoint dropAt;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    GridMouseMode modeDuringDrag = GridMouseMode::None;
    QString draggedText;

  protected:
    Qt::DropAction RunDrag(std::unique_ptr<QMimeData> data) override {
        // Recorded here because the mode is back to None once the drag has ended. The text is
        // copied for a similar reason: the data is destroyed when this function returns.
        modeDuringDrag = MouseMode();
        draggedText = data->text();
        // The widget wins over dropOn when both are set, as dropOn points to a grid from the
        // start.
        if (dropOnWidget != nullptr) return deliverDropTo(dropOnWidget, data.get(), dropAt, held);
        return deliverDrop(*dropOn, data.get(), dropAt, held);
    }
};

// Whether a drag was announced with this cell, the top-left one of the selection.
bool announcedDrag(const QSignalSpy& notes, int row, int col) {
    // Searches the whole list, since the mouse press may bring other notifications along with the
    // drag's.
    for (const auto& n : notes)
        if (n.at(0).toInt() == int(GridNotifyCode::BeginDrag) && n.at(1).toInt() == row &&
            n.at(2).toInt() == col)
            return true;
    return false;
}

// Presses on a selected cell of a grid that has the focus, and moves: the drag starts.
void dragFrom(CGridCtrl& g, int row, int col) {
    // Setting the focus takes effect only in an active window, and the press must find the grid
    // focused.
    g.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.window()));
    g.setFocus();
    const QPoint p = centre(g, row, col);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, p);
    QTest::mouseMove(g.viewport(), p + QPoint(4, 4));
    // With DeliveringGrid the drop has already been delivered by now, as RunDrag does not return
    // before it is done.
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, p + QPoint(4, 4));
}

TEST(GridDrag, WithinAGridCtrlCopiesAndWithoutCtrlMovesExceptWhereTheTextLanded) {
    struct Case {
        const char* name;
        GridCellId dropOn;
        Qt::KeyboardModifiers held;
        QString after;
    };
    // "a" and "b" start at (1, 1) and (1, 2). A move to (2, 2) empties both. A move to (1, 2)
    // writes "a" there and "b" in (1, 3), so only (1, 1) may be emptied; clearing the whole source
    // would wipe out the "a" just dropped.
    const Case cases[] = {
        {"copy with Ctrl", {2, 2}, Qt::ControlModifier, "a|b|/|a|b/||"},
        {"move", {2, 2}, Qt::NoModifier, "||/|a|b/||"},
        {"move onto itself one cell on: the cell landed on keeps its text",
         {1, 2},
         Qt::NoModifier,
         "|a|b/||/||"},
    };
    for (const Case& c : cases) {
        DialogHost<DeliveringGrid> h;
        DeliveringGrid& g = h.grid;
        makeTable(g, 4, 4);
        setText(g, 1, 1, "a");
        setText(g, 1, 2, "b");
        g.SetSelectedRange(1, 1, 1, 2);
        g.dropAt = centre(g, c.dropOn.row, c.dropOn.col);
        g.held = c.held;
        QSignalSpy notes(&g, &CGridCtrl::cellNotify);
        // The drag is picked up at the second cell, but the announcement names (1, 1), and the
        // text lands with its first cell under the pointer, whichever cell was grabbed.
        dragFrom(g, 1, 2);
        EXPECT_EQ(g.draggedText, "a\tb") << c.name;
        EXPECT_EQ(g.modeDuringDrag, GridMouseMode::Dragging) << c.name;
        EXPECT_EQ(g.MouseMode(), GridMouseMode::None) << c.name;
        EXPECT_EQ(table(g), c.after) << c.name;
        EXPECT_TRUE(announcedDrag(notes, 1, 1)) << c.name;
    }
}

TEST(GridDrag, MovingToAnotherGridEmptiesTheSource) {
    DialogHost<DeliveringGrid> source;
    DialogHost<> target;
    makeTable(source.grid, 3, 3);
    makeTable(target.grid, 3, 3);
    setText(source.grid, 2, 1, "m");
    source.grid.SetSelectedRange(2, 1, 2, 1);
    source.grid.dropOn = &target.grid;
    source.grid.dropAt = centre(target.grid, 1, 2);
    dragFrom(source.grid, 2, 1);
    EXPECT_EQ(table(target.grid), "|m/|");
    EXPECT_EQ(table(source.grid), "|/|");

    // A drop the target refuses leaves the source alone.
    setText(source.grid, 2, 1, "n");
    source.grid.SetSelectedRange(2, 1, 2, 1);
    setReadOnly(target.grid, 2, 2);
    source.grid.dropAt = centre(target.grid, 2, 2);
    dragFrom(source.grid, 2, 1);
    EXPECT_EQ(table(source.grid), "|/n|");
    EXPECT_EQ(table(target.grid), "|m/|");
}

// A dialog's number edit (as a dialog template makes it) takes digits only: cells dropped on it
// that it cannot take stay where they were; a drop it takes moves them.
TEST(GridDrag, AMoveOntoAnEditThatRefusesTheTextLeavesTheSource) {
    DialogHost<DeliveringGrid> source;
    makeTable(source.grid, 3, 3);
    QLineEdit number;
    // The edit is the filter's parent and deletes it.
    number.setValidator(new ui::EditFilter(ui::EditLimits{0, ui::TextCount::GbkBytes, true, true}, &number));
    ui::refuseInvalidDrops(&number);
    number.setText(QStringLiteral("5"));
    number.resize(80, 20);
    number.show();
    source.grid.dropOnWidget = &number;
    source.grid.dropAt = QPoint(40, 10);
    // Shift asks the edit for a move: without the platform's drag running, an edit's proposed
    // action would otherwise be a copy.
    source.grid.held = Qt::ShiftModifier;

    // A drop is taken or refused as a whole: "12\t3" fails on its tab, so the edit keeps "5" and
    // both cells keep their texts. "7" is taken, lands behind the "5" to give "57", and its source
    // cell is emptied.
    const struct {
        const char* name;
        std::vector<std::pair<GridCellId, QString>> texts;
        GridCellRange selected;
        QString edit;    // the edit's text after the drop
        QString source;  // the source table after the drop
    } cases[] = {
        {"two cells: a tab is no digit", {{{1, 1}, "12"}, {{1, 2}, "3"}}, {1, 1, 1, 2}, "5", "12|3/|"},
        {"letters", {{{2, 1}, "x"}}, {2, 1, 2, 1}, "5", "|/x|"},
        {"digits", {{{2, 2}, "7"}}, {2, 2, 2, 2}, "57", "|/|"},
    };
    for (const auto& c : cases) {
        // Puts the case's name on failures inside the helpers too, which know nothing of the case.
        SCOPED_TRACE(c.name);
        // All cases share one grid and one edit, so both are reset before each drag.
        makeTable(source.grid, 3, 3);
        for (const auto& [cell, text] : c.texts) setText(source.grid, cell.row, cell.col, text);
        source.grid.SetSelectedRange(c.selected.minRow, c.selected.minCol, c.selected.maxRow,
                                     c.selected.maxCol);
        number.setText(QStringLiteral("5"));
        dragFrom(source.grid, c.selected.minRow, c.selected.minCol);
        EXPECT_EQ(number.text(), c.edit);
        EXPECT_EQ(table(source.grid), c.source);
    }
}

TEST(GridDrag, ADragThatNobodyTakesChangesNothing) {
    // The platform's own drag: on the offscreen platform no window takes it.
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 3, 3);
    setText(g, 1, 1, "s");
    g.SetSelectedRange(1, 1, 1, 2);
    QSignalSpy notes(&g, &CGridCtrl::cellNotify);
    // This is a plain grid, so its own RunDrag is used and not the delivering one.
    dragFrom(g, 1, 2);
    EXPECT_TRUE(announcedDrag(notes, 1, 1));  // the drag did start
    // No move took place, so the source cell keeps its text.
    EXPECT_EQ(table(g), "s|/|");
    EXPECT_EQ(g.MouseMode(), GridMouseMode::None);
}

TEST(GridDrag, TheDragImageIsTheFocusCellAsDrawn) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    makeTable(g, 3, 3);
    QSize size;
    g.ResetSelection();
    // Without a focus cell there is nothing to draw, and the image is null.
    EXPECT_TRUE(g.MakeDragImage(&size).isNull());
    g.SetFocusCell(1, 1);
    setText(g, 1, 1, "img");
    QRect r;
    ASSERT_TRUE(g.CellRect(1, 1, &r));
    const QPixmap image = g.MakeDragImage(&size);
    ASSERT_FALSE(image.isNull());
    // QRect's right() is left + width - 1, so the image is one pixel smaller than the cell each
    // way: a cell at x = 10 that is 50 wide has its right edge at 59 and gives a width of 49.
    EXPECT_EQ(size, QSize(r.right() - r.left(), r.bottom() - r.top()));
    EXPECT_EQ(image.size(), size);
}

}  // namespace
