// CGridCtrl: the spreadsheet-like table window that the monitor's dialogs place over a
// placeholder control, fill with one header row, one header column and text cells, let the user
// edit in place, and read back when the dialog is confirmed.
//
// The rules (cells, counts, sizes, focus, selection, geometry, key navigation) live in
// grid::GridModel and the functions beside it; this class draws the model with QPainter, scrolls
// it in pixels, and turns mouse and keyboard input into model changes and in-place editors.
//
// Use from a dialog:
//   CGridCtrl grid;                                     // 0 rows, 0 columns: no window yet
//   grid.CreateGrid(placeholderRect, dialog, 104);     // visible, border, tab stop
//   grid.SetEditEnabled(true);
//   grid.ClearAll(); grid.SetRows(4); grid.SetCols(4); grid.SetFixedRows(1); grid.SetFixedCols(1);
//   GridItem item; item.mask = GridMaskText | GridMaskFormat; ... grid.PutItem(item);
//   grid.FitAllCells();
//   ... on OK: grid.CellText(row, col)
//
// Thread: GUI thread only. Ownership: the grid owns its cells, its title tip and any open
// in-place editor (a child of the viewport that deletes itself when it ends). Invalid indices
// never raise: setters return false, getters -1, 0 or an empty text. Pixels are viewport
// (client) coordinates; cell rectangles are inclusive.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "monitor/grid/grid_edit_notify.h"
#include "monitor/grid/grid_geometry.h"
#include "monitor/grid/grid_model.h"
#include "monitor/grid/grid_print_layout.h"

class CCellTitleTip;
class QMimeData;
class QPainter;

namespace ui {
class CommandRouter;
class CommandUi;
struct PrintInfo;
}  // namespace ui

// Window style bits for CGridCtrl::CreateGrid (the values of the dialog templates).
inline constexpr std::uint32_t GridStyleChild = 0x40000000;
inline constexpr std::uint32_t GridStyleVisible = 0x10000000;
inline constexpr std::uint32_t GridStyleBorder = 0x00800000;
inline constexpr std::uint32_t GridStyleTabStop = 0x00010000;
// What the dialogs pass: child, visible, border, tab stop.
inline constexpr std::uint32_t GridStyleDialog = 0x50810000;

// Control id of the editors the grid opens.
inline constexpr int GridEditorControlId = 8;

// The standard edit command ids the grid answers (CGridCtrl::AttachEditCommands).
inline constexpr int GridCommandCopy = 57634;
inline constexpr int GridCommandCut = 57635;
inline constexpr int GridCommandPaste = 57637;
inline constexpr int GridCommandSelectAll = 57642;

class CGridCtrl : public QAbstractScrollArea, private grid::GridModelListener {
    Q_OBJECT

  public:
    // The four counts; negative ones are ignored (left 0). No window is shown until CreateGrid.
    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    // ---- creation
    // Places the grid in `parent` at `rect` (parent client coordinates, e.g. a placeholder
    // control's geometry), with the style bits (border, tab stop, visible) and the control id it
    // reports in its notifications. Applies the grid font (margin, default sizes), sets every
    // row and column to the default size and sets up the scroll bars. False when the grid was
    // created already. `parent` may be null for a top-level grid.
    bool CreateGrid(const QRect& rect, QWidget* parent, int controlId, std::uint32_t style = GridStyleDialog);
    bool IsCreated() const { return created_; }
    int ControlId() const { return controlId_; }

    // ---- settings
    void SetEditEnabled(bool on) { model_.options().editEnabled = on; }
    bool EditEnabled() const { return model_.options().editEnabled; }
    // Dragging selected text out and dropping text in; also decides what a press on a selected
    // cell does (it arms a drag).
    void SetDragDropEnabled(bool on) { dragDropEnabled_ = on; }
    bool DragDropEnabled() const { return dragDropEnabled_; }
    void SetListMode(bool on) { model_.options().listMode = on; }
    bool ListMode() const { return model_.options().listMode; }
    bool SingleRowSelection() const { return model_.options().singleRowSelection; }
    // Off: cells are not drawn (the background still is), nothing is invalidated and the scroll
    // bars are not updated.
    bool RedrawEnabled() const { return redrawEnabled_; }
    void SetSelectionEnabled(bool on) { model_.options().selectionEnabled = on; }
    bool SelectionEnabled() const { return model_.options().selectionEnabled; }
    bool SortOnHeaderClick() const { return model_.options().sortOnHeaderClick; }
    void SetHandleTabKey(bool on) { model_.options().handleTabKey = on; }
    bool HandleTabKey() const { return model_.options().handleTabKey; }
    // Changes nothing here: Qt paints every widget through a back buffer already.
    bool DoubleBuffered() const { return doubleBuffered_; }
    bool TitleTipsEnabled() const { return titleTipsEnabled_; }
    bool RowResizeAllowed() const { return model_.options().rowResizeAllowed; }
    bool ColResizeAllowed() const { return model_.options().colResizeAllowed; }
    // 0 none, 1 horizontal only, 2 vertical only, 3 both.
    int GridLines() const { return gridLines_; }

    // Colours. The first five follow palette changes while they still equal the palette colour
    // they were taken from; the grid-line colour does not.
    QColor BackColour() const { return backColour_; }
    void SetOutsideColour(const QColor& c) { outsideColour_ = c; }
    QColor OutsideColour() const { return outsideColour_; }
    void SetFixedBackColour(const QColor& c) { fixedBackColour_ = c; }
    QColor FixedBackColour() const { return fixedBackColour_; }
    QColor GridLineColour() const { return gridLineColour_; }

    // ---- counts: see grid::GridModel. Negative counts are refused.
    int RowCount() const { return model_.rowCount(); }
    int ColCount() const { return model_.colCount(); }
    int FixedRowCount() const { return model_.fixedRowCount(); }
    int FixedColCount() const { return model_.fixedColCount(); }
    bool SetRows(int n);
    bool SetCols(int n);
    bool SetFixedRows(int n);
    bool SetFixedCols(int n);
    bool ClearAll();

    // ---- cells
    bool PutItem(const GridItem& item) { return model_.putItem(item); }
    // Fills the masked fields; the text through CellText.
    bool FetchItem(GridItem& item) const;
    // The text shown in a cell; "" outside. Subclasses may supply texts of their own.
    virtual QString CellText(int row, int col) const;
    bool SetCellText(int row, int col, const QString& text);
    bool SetCellState(int row, int col, std::uint32_t state) { return model_.setCellState(row, col, state); }
    std::uint32_t CellState(int row, int col) const { return model_.cellState(row, col); }
    std::uint32_t CellFormat(int row, int col) const { return model_.cellFormat(row, col); }
    int CellImage(int row, int col) const { return model_.cellImage(row, col); }
    bool SetCellFont(int row, int col, const QFont& font);
    // The cell's font, or the default font when there is no such cell.
    QFont CellFont(int row, int col) const;
    bool IsValidCell(int row, int col) const { return model_.isValidCell(row, col); }
    bool IsValidCellId(GridCellId c) const { return model_.isValidCell(c); }
    bool IsValidRange(const GridCellRange& r) const { return model_.isValidRange(r); }
    bool IsCellEditable(int row, int col) const { return model_.isCellEditable(row, col); }
    bool IsCellIdEditable(GridCellId c) const { return model_.isCellEditable(c); }
    void SetModified(bool flag = true, int row = -1, int col = -1) { model_.setModified(flag, row, col); }
    bool IsModified(int row = -1, int col = -1) const { return model_.isModified(row, col); }
    // Emits cellNotify once the grid is created.
    void NotifyParent(int row, int col, GridNotifyCode code);

    // ---- sizes (pixels)
    int RowHeight(int row) const { return model_.rowHeight(row); }
    int ColWidth(int col) const { return model_.colWidth(col); }
    // Neither redraws nor updates the scroll bars.
    bool SetRowHeight(int row, int height) { return model_.setRowHeight(row, height); }
    bool SetColWidth(int col, int width) { return model_.setColWidth(col, width); }
    int TotalHeight() const { return model_.totalHeight(); }
    int TotalWidth() const { return model_.totalWidth(); }
    int FixedRowsHeight() const { return model_.fixedRowsHeight(); }
    int FixedColsWidth() const { return model_.fixedColsWidth(); }
    // Width (height) := the largest cell extent in that column (row). False before creation or
    // outside the grid.
    bool FitColumnWidth(int col);
    bool FitRowHeight(int row);
    // Every column and row fitted to its cells. Nothing before creation.
    void FitAllCells();
    // Width and height the cell's text needs (semi-bold in fixed cells) with the padding.
    virtual QSize CellExtent(int row, int col) const;
    // The font-dependent values: one space of the grid font, and the height of new rows.
    int Margin() const { return model_.margin(); }
    int DefaultRowHeight() const { return model_.defaultRowHeight(); }

    // ---- sorting (GBK byte order of the texts)
    bool SortByColumn(int col, bool ascending);
    bool SortRowRange(int col, bool ascending, int low, int high) {
        return model_.sortRowRange(col, ascending, low, high);
    }

    // ---- geometry
    GridCellId TopLeftNonFixedCell() const;
    // `covered` receives the part of the client area the cells cover, from (0, 0).
    GridCellRange VisibleNonFixedRange(QRect* covered = nullptr) const;
    GridCellRange FullyVisibleNonFixedRange() const;
    GridCellId CellAtPoint(const QPoint& p, bool allowFixed = true) const;
    bool CellOrigin(int row, int col, QPoint* origin) const;
    bool CellIdOrigin(GridCellId c, QPoint* origin) const { return CellOrigin(c.row, c.col, origin); }
    bool CellRect(int row, int col, QRect* rect) const;
    bool CellIdRect(GridCellId c, QRect* rect) const { return CellRect(c.row, c.col, rect); }
    // The cell rectangle less the image, where the text goes.
    bool CellTextRect(int row, int col, QRect* rect) const;
    bool IsCellVisible(int row, int col) const;
    bool InvalidateCellId(GridCellId c);
    bool RedrawCell(int row, int col);
    bool RedrawCellId(GridCellId c) { return RedrawCell(c.row, c.col); }
    // Scrolls line by line until the cell shows; (-1, -1) scrolls to the first non-fixed cell.
    void EnsureVisible(int row, int col);
    void EnsureVisible(GridCellId c) { EnsureVisible(c.row, c.col); }

    // ---- scrolling
    int ScrollPos(Qt::Orientation o) const;
    void SetScrollPosition(Qt::Orientation o, int pos);
    // Scroll ranges and pages from the sizes and the client area (nothing without redraw or
    // before creation, and nothing when there is no non-fixed row or column).
    void ResetScrollBars();
    int VertScrollMax() const { return vMax_; }
    // Wheel notch in lines (negative: a page per notch), read from the platform at construction.
    int WheelScrollLines() const { return wheelScrollLines_; }
    // A selection drag past the client edge scrolls a cell per tick of the auto-scroll timer
    // (every 25 ms). Runs one tick while that timer runs and returns false when it does not;
    // tests fire it instead of waiting for it.
    bool fireAutoScrollTimer();

    // ---- focus and selection
    GridCellId FocusCell() const { return model_.focusCell(); }
    GridCellId SetFocusCell(int row, int col) { return model_.setFocusCell({row, col}); }
    GridCellId SetFocusCellId(GridCellId c) { return model_.setFocusCell(c); }
    // `redrawNow` is kept for callers; changed cells are repainted on the next paint.
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool redrawNow = false);
    void SelectAllCells() { model_.selectAllCells(); }
    void SelectColumns(GridCellId k) { model_.selectColumns(k); }
    void SelectRows(GridCellId k) { model_.selectRows(k); }
    void SelectCells(GridCellId k) { model_.selectCells(k); }
    void SelectByMouseMode(GridCellId k) { model_.selectByMouseMode(mouseMode_, k); }
    GridCellRange SelectedRange() const { return model_.selectedRange(); }
    void ResetSelection() { model_.resetSelection(); }
    bool IsOverColDivider(const QPoint& p) const;
    bool IsOverRowDivider(const QPoint& p) const;
    GridMouseMode MouseMode() const { return mouseMode_; }

    // ---- editing
    // Scrolls the cell into view and, when it is valid, editable and visible, opens an editor
    // over it (BeginLabelEdit first) through CreateInPlaceEdit.
    virtual void OnCellEditStart(int row, int col, const GridFirstKey& firstKey);
    // Opens the editor: by default a CInPlaceEdit. `rect` is the inclusive cell rectangle;
    // `style` 0 left, 1 centred, 2 right-aligned. Subclasses offer other editors per column.
    virtual void CreateInPlaceEdit(const QRect& rect, std::uint32_t style, int controlId, int row, int col,
                                   const QString& text, const GridFirstKey& firstKey);
    // Called by an editor when it ends: stores the text (OnCellEditEnd), sends EndLabelEdit and,
    // when Tab or a navigation key ended it, moves the focus as that key does and opens the
    // next cell.
    void OnInPlaceEditEnd(const GridEditNotify& n);
    // Ends an open in-place editor (edit box or list), storing its text in the cell, as a click
    // elsewhere would. A dialog calls it before it reads the cells.
    void EndEditing();
    // Stores an edited text when it differs from the cell's, marking the cell modified.
    virtual void OnCellEditEnd(int row, int col, const QString& text);

    // ---- painting (also used by printing)
    virtual void DrawGrid(QPainter& p, const QRect& clip);
    virtual bool DrawFixedCell(QPainter& p, int row, int col, QRect rect);
    virtual bool DrawCell(QPainter& p, int row, int col, QRect rect);
    void EraseBackground(QPainter& p, const QRect& clip);

    // ---- clipboard and drag and drop: plain text (text/plain, Unicode, no terminating NUL) in
    // the layout of grid_clipboard_text.h. Paste and drop write only cells that are editable and
    // not fixed; tokens that land outside the grid or on such cells are dropped.
    //
    // The selection as text, or null when nothing is selected. The caller owns the result.
    virtual std::unique_ptr<QMimeData> CopySelectionToDataSource() const;
    // Writes the text of `data` from `cell` on (each write: BeginLabelEdit, the text, the
    // modified mark, EndLabelEdit, the cell leaves the selection). False when the cell is not
    // valid, fixed or editable, or `data` holds no text.
    virtual bool PasteFromDataObject(GridCellId cell, const QMimeData* data);
    // Empties every selected cell that may be edited (text "", state 0), marking it modified.
    virtual void CutSelection();
    virtual void OnEditCut();
    virtual void OnEditCopy();
    // Pastes the clipboard at the focus cell, or at the top-left data cell when there is none.
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    // Command states: copy with a selection, cut with a selection and editing on, paste on an
    // editable focus cell while the clipboard holds text, select all with selection on.
    void OnUpdateEditCopy(ui::CommandUi& cmd) const;
    void OnUpdateEditCut(ui::CommandUi& cmd) const;
    void OnUpdateEditPaste(ui::CommandUi& cmd) const;
    void OnUpdateEditSelectAll(ui::CommandUi& cmd) const;
    // Routes the four standard edit commands of `router` to this grid. The router must not run
    // them after the grid is gone.
    void AttachEditCommands(ui::CommandRouter& router);

    // A drag entering the viewport: the cell under `p` (no header) becomes the drop target and is
    // highlighted. Copy with Ctrl held, otherwise move; IgnoreAction ("none") without drag and
    // drop, without text, or off an editable cell.
    Qt::DropAction HandleDragEnter(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& p);
    // A drag moving: the highlight follows onto editable cells; over a cell that is not editable
    // the result is IgnoreAction and the highlight stays where it was; off the cells it goes.
    Qt::DropAction HandleDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& p);
    // The drop: pastes at the drop-target cell. False without drag and drop or when that cell is
    // not editable.
    bool HandleDrop(const QMimeData* data, Qt::DropAction action, const QPoint& p);
    // Takes the highlight off the drop-target cell (which stays the drop target); false when
    // there is none or it is not visible.
    bool ClearDropHighlight();
    GridCellId DropTargetCell() const { return dropTargetCell_; }
    // An image of the focus cell as it is drawn, with the back colour transparent, and its size;
    // a null pixmap without a focus cell.
    virtual QPixmap MakeDragImage(QSize* size);

    // ---- printing, through the print protocol of platform/ui/print_job.h (GridPrintJob adapts
    // it). The grid's width plus margins is scaled to the printable width; the data rows are cut
    // into pages (grid_print_layout.h); every page repeats the fixed rows between a header band
    // (the application's title, the caption of the window above the grid) and a footer band
    // ("Page %d of %d", the local date and time). Printing reads the grid; it changes nothing.
    //
    // Measures the printer font, sets the layout and info's page count and current page (1).
    // Nothing without a painter, info, a created grid or data rows.
    virtual void OnBeginPrinting(QPainter* dc, ui::PrintInfo* info);
    // Prints info's current page. A page beyond the last has the header band and the column
    // titles only.
    virtual void OnPrint(QPainter* dc, ui::PrintInfo* info);
    virtual void OnEndPrinting(QPainter* dc, ui::PrintInfo* info);
    // The fixed rows, in the page mapping with the origin at their top-left.
    virtual void PrintColumnTitles(QPainter* dc, ui::PrintInfo* info);
    // The bands, in info's draw rectangle.
    virtual void PrintPageHeader(QPainter* dc, ui::PrintInfo* info);
    virtual void PrintPageFooter(QPainter* dc, ui::PrintInfo* info);
    // The layout measured by the last OnBeginPrinting (kept after the job ends).
    const grid::PrintLayout& PrintPageLayout() const { return printLayout_; }
    // The clock the footer shows (the system's by default).
    void SetPrintClock(std::function<std::time_t()> clock) { printClock_ = std::move(clock); }

    // ---- keyboard: what a key press does to the focus cell (public for the editors' hand-over).
    void OnKeyDown(GridKey key, bool shift);

    const grid::GridModel& Model() const { return model_; }
    CCellTitleTip* TitleTip() const { return titleTip_; }

  signals:
    // A notification about a cell (GridNotifyCode as int).
    void cellNotify(int code, int row, int col);
    // A button-up after a button-down on a cell.
    void clicked();

  protected:
    virtual void OnFixedRowClick(GridCellId k);
    virtual void OnFixedColClick(GridCellId k);
    // Drags the selection out as text (BeginDrag first); a move empties the cells afterwards
    // that the drop did not land on.
    virtual void StartDrag();
    // Runs the platform's drag of `data` with copy and move allowed and returns the action the
    // target chose (IgnoreAction when it refused).
    virtual Qt::DropAction RunDrag(std::unique_ptr<QMimeData> data);

    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

    // True while the printing support draws cells: no focus frame, selection or drop marks, no
    // header fill.
    bool printing_ = false;

  private:
    friend class CInPlaceEdit;
    friend class CInPlaceList;

    void gridCellChanged(GridCellId c) override;
    void gridNotify(GridCellId c, GridNotifyCode code) override;

    grid::GridView view() const;
    QScrollBar* bar(Qt::Orientation o) const;
    // Applies a scroll rule; true when the position changed.
    bool scrollBy(Qt::Orientation o, grid::ScrollAction a);
    void onScrollAction(Qt::Orientation o, int action);
    void onViewportResized();
    void endEditorKeepingFocus();
    void applyFont(const QFont& f);
    void followPalette();
    void updateHover(const QPoint& p, bool showTip);
    void setMouseMode(GridMouseMode m);
    void onAutoScroll();
    void startTypedEdit(const QString& text);
    const QFont& cachedFont(const GridFont& f) const;
    // The font a cell is drawn with: while printing, sizes in points become the pixels they
    // have on screen, so that text scales with the page mapping like every other size.
    QFont paintFont(const GridFont& f) const;
    // Paste, drop and cut write only cells that the user may edit: editable and not fixed.
    bool isUserWritable(int row, int col) const;
    void setDropHighlight(GridCellId c, bool on);
    void setPrintOrigin(QPainter* dc, int x, int y) const;
    void printGridLines(QPainter* dc, int row, int col, const QRect& cell, bool extendUp) const;
    // Prints row `row` from x 0 down from `top`, cell after cell with its grid lines (through
    // DrawFixedCell when `fixedCells`); returns the row's bottom.
    int printRow(QPainter* dc, int row, int top, bool fixedCells, bool extendUp);
    bool hasImage(int image) const { return image >= 0 && static_cast<std::size_t>(image) < images_.size(); }

    grid::GridModel model_;
    bool created_ = false;
    int controlId_ = 0;
    bool dragDropEnabled_ = false;
    bool redrawEnabled_ = true;
    bool doubleBuffered_ = true;
    bool titleTipsEnabled_ = true;
    int gridLines_ = 3;
    int hMax_ = 0;
    int vMax_ = 0;
    int wheelScrollLines_ = 3;
    int wheelAccumulator_ = 0;  // wheel delta x lines not yet turned into whole steps
    int resizeCaptureDistance_ = 3;

    QColor textColour_, backColour_, outsideColour_, fixedTextColour_, fixedBackColour_;
    QColor gridLineColour_{192, 192, 192};
    // Palette colours the five colours above were taken from.
    QColor paletteText_, paletteBase_, paletteButton_, paletteDark_;

    std::vector<QPixmap> images_;
    CCellTitleTip* titleTip_ = nullptr;  // child of the grid

    // Mouse state.
    GridMouseMode mouseMode_ = GridMouseMode::None;
    QPoint buttonDownPoint_;
    QPoint lastMousePoint_;
    QPoint pointerPos_;  // last pointer position seen, also outside the client area
    GridCellId buttonDownCell_;
    bool focusedByThisClick_ = false;
    bool bandVisible_ = false;
    int bandPos_ = 0;       // x of the column sizing band, y of the row sizing band
    int sizingOrigin_ = 0;  // left (top) of the column (row) being sized
    QTimer autoScrollTimer_;

    bool inScrollReset_ = false;
    bool scrollResetPending_ = false;

    mutable std::optional<std::pair<GridFont, QFont>> fontCache_;

    GridCellId dropTargetCell_;

    grid::PrintLayout printLayout_;
    std::optional<QFont> printerFont_;  // from begin to end printing
    std::function<std::time_t()> printClock_;
};
