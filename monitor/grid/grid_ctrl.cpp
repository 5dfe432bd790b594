// CGridCtrl: construction, creation over a placeholder, the calling interface, fonts, colours,
// fitting and the geometry wrappers. Painting, scrolling, input and editing are in the
// grid_ctrl_*.cpp files beside this one.
#include "monitor/grid/grid_ctrl.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>

#include "monitor/grid/cell_title_tip.h"
#include "monitor/grid/grid_painting.h"
#include "monitor/grid/in_place_edit.h"
#include "monitor/grid/in_place_list.h"

using namespace grid;

namespace {

// A wheel notch never asks for more than this many line steps, whatever the platform reports.
constexpr int kMaxWheelScrollLines = 100;

}  // namespace

// Everything here runs with created_ false, so model changes neither repaint nor emit, and the
// FontChange that setFont may send is ignored by changeEvent. That is why the model gets its
// default font by hand; margins and default sizes wait for applyFont in CreateGrid.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols) : QAbstractScrollArea(nullptr) {
    model_.setListener(this);
    // The platform's wheel setting stands in for the desktop's registry value; 0 means no wheel
    // scrolling, a negative value a page per notch.
    wheelScrollLines_ = std::min(QApplication::wheelScrollLines(), kMaxWheelScrollLines);
    // The grid's font is the application's (message) font, not the font of the dialog it lands
    // in: set it explicitly so that it does not follow the parent.
    setFont(QApplication::font());
    // The palette copies must be filled before the five colours are taken from them: changeEvent
    // later compares the two to tell a colour still at its default from one that was set.
    followPalette();
    textColour_ = paletteText_;
    backColour_ = paletteBase_;
    outsideColour_ = paletteDark_;
    fixedTextColour_ = paletteText_;
    fixedBackColour_ = paletteButton_;
    model_.setDefaultFont(fromQFont(font()));

    model_.setRows(std::max(0, rows));
    model_.setCols(std::max(0, cols));
    model_.setFixedRows(std::max(0, fixedRows));
    model_.setFixedCols(std::max(0, fixedCols));

    titleTip_ = new CCellTitleTip(this);

    // Qt no longer clears the viewport before a paint event, so painting has to cover every pixel
    // of the exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // With tracking on, move events also arrive while no button is held.
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // actionTriggered reports user actions on the bar and is emitted before the bar takes its new
    // value, so the handler can still choose the position. A plain setValue does not emit it.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(Qt::Vertical, action); });
    // Only the interval and the slot are set here; the timer is not started.
    autoScrollTimer_.setInterval(25);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &CGridCtrl::onAutoScroll);
}

// The members, model_ among them, are destroyed before the base class deletes the viewport and its
// children, so an open editor outlives the model it would write to. It therefore has to be
// detached here, while the grid is still whole.
CGridCtrl::~CGridCtrl() {
    // An editor still open is a child of the viewport and goes with it; it must not report back
    // to a grid that is half destroyed.
    for (QObject* child : viewport()->children()) {
        if (auto* e = qobject_cast<CInPlaceEdit*>(child)) e->DetachFromGrid();
        if (auto* l = qobject_cast<CInPlaceList*>(child)) l->DetachFromGrid();
    }
    autoScrollTimer_.stop();
    model_.setListener(nullptr);
}

// Works once; later calls change nothing and return false. The order matters: created_ is set
// before ResetScrollBars, which does nothing on a grid not yet created, and applyFont runs before
// the sizes are reset, because it supplies the defaults they are reset to.
bool CGridCtrl::CreateGrid(const QRect& rect, QWidget* parent, int controlId, std::uint32_t style) {
    if (created_) return false;
    setParent(parent);
    setGeometry(rect);
    controlId_ = controlId;
    if (style & GridStyleBorder) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    // StrongFocus accepts both Tab and click; without the tab stop bit the grid can still be
    // focused by a click.
    setFocusPolicy((style & GridStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    created_ = true;
    // The viewport takes text dropped from this grid, other grids and other programs.
    viewport()->setAcceptDrops(true);
    applyFont(font());
    if (titleTipsEnabled_) titleTip_->Create(viewport());
    // Sizes set before creation are lost here, so fit or size rows and columns after CreateGrid.
    model_.resetSizesToDefaults();
    // setParent hides a widget, so the grid stays hidden unless the style asks for it to be shown.
    if (style & GridStyleVisible) show();
    ResetScrollBars();
    return true;
}

// ---------------------------------------------------------------- counts

bool CGridCtrl::SetRows(int n) {
    if (!model_.setRows(n)) return false;
    // With redraw off the model still changes, but the scroll bars keep their old ranges until
    // something calls ResetScrollBars.
    if (created_ && redrawEnabled_) {
        ResetScrollBars();
        viewport()->update();
    }
    return true;
}

bool CGridCtrl::SetCols(int n) {
    if (!model_.setCols(n)) return false;
    if (created_ && redrawEnabled_) {
        ResetScrollBars();
        viewport()->update();
    }
    return true;
}

bool CGridCtrl::SetFixedRows(int n) {
    // Asking for more fixed rows than there are rows grows the grid first: with 2 rows,
    // SetFixedRows(3) calls SetRows(3) and then fixes all three.
    if (n > model_.rowCount() && !SetRows(n)) return false;
    if (!model_.setFixedRows(n)) return false;
    if (created_ && redrawEnabled_) viewport()->update();
    return true;
}

bool CGridCtrl::SetFixedCols(int n) {
    if (n > model_.colCount() && !SetCols(n)) return false;
    if (!model_.setFixedCols(n)) return false;
    if (created_ && redrawEnabled_) viewport()->update();
    return true;
}

bool CGridCtrl::ClearAll() {
    model_.clearAll();
    ResetScrollBars();
    if (created_ && redrawEnabled_) viewport()->update();
    return true;
}

// ---------------------------------------------------------------- cells

bool CGridCtrl::FetchItem(GridItem& item) const {
    if (!model_.fetchItem(item)) return false;
    // The text is fetched again through the virtual CellText, so a subclass that supplies its own
    // texts is respected here as well as in painting code that calls it.
    if (item.mask & GridMaskText) item.text = CellText(item.row, item.col).toStdString();
    return true;
}

// The model holds UTF-8 and the interface speaks QString; this and SetCellText are the points
// where cell texts are converted.
QString CGridCtrl::CellText(int row, int col) const {
    return QString::fromStdString(model_.cellText(row, col));
}

bool CGridCtrl::SetCellText(int row, int col, const QString& text) {
    return model_.setCellText(row, col, text.toStdString());
}

bool CGridCtrl::SetCellFont(int row, int col, const QFont& font) {
    return model_.setCellFont(row, col, fromQFont(font));
}

QFont CGridCtrl::CellFont(int row, int col) const {
    return toQFont(model_.cellFont(row, col));
}

void CGridCtrl::NotifyParent(int row, int col, GridNotifyCode code) {
    if (created_) emit cellNotify(static_cast<int>(code), row, col);
}

// Called by the model through the listener interface. Qt merges pending updates, so a run of cell
// changes normally costs one paint.
void CGridCtrl::gridCellChanged(GridCellId) {
    // The focus cell's header cells change with it; repainting the client area is cheap enough
    // and never misses one.
    if (created_ && redrawEnabled_) viewport()->update();
}

void CGridCtrl::gridNotify(GridCellId c, GridNotifyCode code) {
    NotifyParent(c.row, c.col, code);
}

// ---------------------------------------------------------------- fonts and colours

const QFont& CGridCtrl::cachedFont(const GridFont& f) const {
    if (!fontCache_ || !(fontCache_->first == f)) fontCache_.emplace(f, toQFont(f));
    return fontCache_->second;
}

QFont CGridCtrl::paintFont(const GridFont& f) const {
    QFont q = cachedFont(f);
    // pixelSize() is -1 for a font given in points. QFontInfo supplies the screen size in pixels,
    // and the lower bound of 1 is there because setPixelSize needs a positive value.
    if (printing_ && q.pixelSize() <= 0) q.setPixelSize(std::max(1, QFontInfo(q).pixelSize()));
    return q;
}

// The grid font decides the padding and the size of new rows and columns; every cell takes it.
// Rows and columns that exist keep their sizes.
void CGridCtrl::applyFont(const QFont& f) {
    model_.setDefaultFont(fromQFont(f));
    const QFontMetrics fm(f);
    const int margin = fm.horizontalAdvance(QLatin1Char(' '));
    // With a space 4 wide, height 16, no leading and an average character width of 7, the margin
    // is 4, a new row 16 + 0 + 8 = 24 high and a new column 2 * (4 + 42) = 92 wide. Negative
    // leading, which some fonts report, counts as 0.
    model_.setFontMetrics(margin, fm.height() + std::max(0, fm.leading()) + 2 * margin,
                          2 * (margin + 6 * fm.averageCharWidth()));
    fontCache_.reset();
    viewport()->update();
}

// Refreshes only the palette copies. Whether the grid's own colours follow is decided by the
// caller, which must save the old copies first.
void CGridCtrl::followPalette() {
    const QPalette pal = palette();
    paletteText_ = pal.color(QPalette::Text);
    paletteBase_ = pal.color(QPalette::Base);
    paletteButton_ = pal.color(QPalette::Button);
    paletteDark_ = pal.color(QPalette::Dark);
}

void CGridCtrl::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange && created_) {
        applyFont(font());
    } else if (e->type() == QEvent::PaletteChange) {
        // Colours still equal to the palette colour they came from follow the new palette.
        const QColor oldText = paletteText_, oldBase = paletteBase_, oldButton = paletteButton_,
                     oldDark = paletteDark_;
        // From here paletteText_ and its companions hold the new colours, so the comparisons below
        // use the saved ones. A colour set by hand that happens to equal the old palette colour
        // follows too.
        followPalette();
        if (textColour_ == oldText) textColour_ = paletteText_;
        if (backColour_ == oldBase) backColour_ = paletteBase_;
        if (outsideColour_ == oldDark) outsideColour_ = paletteDark_;
        if (fixedTextColour_ == oldText) fixedTextColour_ = paletteText_;
        if (fixedBackColour_ == oldButton) fixedBackColour_ = paletteButton_;
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(e);
}

// ---------------------------------------------------------------- sizes

QSize CGridCtrl::CellExtent(int row, int col) const {
    QFont f = cachedFont(model_.cellFont(row, col));
    // Header cells are measured in the heavier weight, otherwise their text would be given too
    // little width. f is a copy, so the cached font keeps its weight.
    if (row < model_.fixedRowCount() || col < model_.fixedColCount()) f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const int m = model_.margin();
    QSize s(fm.horizontalAdvance(CellText(row, col)) + 4 * m, fm.height() + 2 * m);
    const int image = model_.cellImage(row, col);
    if (hasImage(image)) {
        const QPixmap& px = images_[static_cast<std::size_t>(image)];
        s.rwidth() += px.width();
        s.rheight() = std::max(s.height(), px.height());
    }
    return s;
}

// Measures every row, header rows included, through the virtual CellExtent, so the cost grows with
// the row count. To fit the whole grid use FitAllCells, which measures each cell once instead of
// once per direction.
bool CGridCtrl::FitColumnWidth(int col) {
    if (!created_ || col < 0 || col >= model_.colCount()) return false;
    int width = 0;
    for (int r = 0; r < model_.rowCount(); ++r) width = std::max(width, CellExtent(r, col).width());
    model_.setColWidth(col, width);
    ResetScrollBars();
    return true;
}

bool CGridCtrl::FitRowHeight(int row) {
    if (!created_ || row < 0 || row >= model_.rowCount()) return false;
    int height = 0;
    for (int c = 0; c < model_.colCount(); ++c) height = std::max(height, CellExtent(row, c).height());
    model_.setRowHeight(row, height);
    ResetScrollBars();
    return true;
}

void CGridCtrl::FitAllCells() {
    if (!created_) return;
    std::vector<int> widths(static_cast<std::size_t>(model_.colCount()), 0);
    std::vector<int> heights(static_cast<std::size_t>(model_.rowCount()), 0);
    for (int c = 0; c < model_.colCount(); ++c) {
        for (int r = 0; r < model_.rowCount(); ++r) {
            // One measurement feeds both the column's width and the row's height; the sizes are
            // stored only after all cells have been measured.
            const QSize s = CellExtent(r, c);
            widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], s.width());
            heights[static_cast<std::size_t>(r)] = std::max(heights[static_cast<std::size_t>(r)], s.height());
        }
    }
    for (int c = 0; c < model_.colCount(); ++c) model_.setColWidth(c, widths[static_cast<std::size_t>(c)]);
    for (int r = 0; r < model_.rowCount(); ++r) model_.setRowHeight(r, heights[static_cast<std::size_t>(r)]);
    // With redraw off the new sizes are stored but the scroll bars are left alone, and the caller
    // has to reset them later.
    if (redrawEnabled_) {
        ResetScrollBars();
        viewport()->update();
    }
}

bool CGridCtrl::SortByColumn(int col, bool ascending) {
    const bool ok = model_.sortByColumn(col, ascending);
    if (created_ && redrawEnabled_) viewport()->update();
    return ok;
}

// ---------------------------------------------------------------- geometry

GridView CGridCtrl::view() const {
    return GridView{horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                    viewport()->height()};
}

GridCellId CGridCtrl::TopLeftNonFixedCell() const {
    return topLeftNonFixedCell(model_, view());
}

GridCellRange CGridCtrl::VisibleNonFixedRange(QRect* covered) const {
    GridPoint end;
    const GridCellRange r = visibleNonFixedRange(model_, view(), &end);
    // end is measured from the client origin, so its x and y serve directly as width and height.
    if (covered) *covered = QRect(0, 0, end.x, end.y);
    return r;
}

GridCellRange CGridCtrl::FullyVisibleNonFixedRange() const {
    return fullyVisibleNonFixedRange(model_, view());
}

GridCellId CGridCtrl::CellAtPoint(const QPoint& p, bool allowFixed) const {
    return cellAtPoint(model_, view(), {p.x(), p.y()}, allowFixed);
}

// The out pointer may be null when the caller only wants to know whether the cell has an origin;
// on failure it is left untouched. CellRect and CellTextRect do the same.
bool CGridCtrl::CellOrigin(int row, int col, QPoint* origin) const {
    const auto o = cellOrigin(model_, view(), row, col);
    if (!o) return false;
    if (origin) *origin = QPoint(o->x, o->y);
    return true;
}

bool CGridCtrl::CellRect(int row, int col, QRect* rect) const {
    const auto r = cellRect(model_, view(), row, col);
    if (!r) return false;
    // The two-point constructor treats both corners as inside: left 10 and right 59 make a width
    // of 50.
    if (rect) *rect = QRect(QPoint(r->left, r->top), QPoint(r->right, r->bottom));
    return true;
}

// Only the left edge moves: with left 100, margin 4 and an image 16 wide, the text starts at 121.
// Without an image this is the plain cell rectangle.
bool CGridCtrl::CellTextRect(int row, int col, QRect* rect) const {
    QRect r;
    if (!CellRect(row, col, &r)) return false;
    const int image = model_.cellImage(row, col);
    if (hasImage(image))
        r.setLeft(r.left() + model_.margin() + images_[static_cast<std::size_t>(image)].width() + 1);
    if (rect) *rect = r;
    return true;
}

bool CGridCtrl::IsCellVisible(int row, int col) const {
    return created_ && isCellVisible(model_, view(), row, col);
}

bool CGridCtrl::InvalidateCellId(GridCellId c) {
    QRect r;
    if (!created_ || !redrawEnabled_ || !IsCellVisible(c.row, c.col) || !CellRect(c.row, c.col, &r))
        return false;
    // Reaches one pixel past the right and bottom edges, so a 50 x 20 cell updates 51 x 21. The
    // paint is queued, not done at once.
    viewport()->update(r.adjusted(0, 0, 1, 1));
    return true;
}

// Needs no check of created_ of its own, since IsCellVisible is false before creation. False means
// that no repaint was queued.
bool CGridCtrl::RedrawCell(int row, int col) {
    QRect r;
    if (!redrawEnabled_ || !IsCellVisible(row, col) || !CellRect(row, col, &r)) return false;
    viewport()->update(r.adjusted(0, 0, 1, 1));
    return true;
}

// The hit tolerance is resizeCaptureDistance_ pixels, shared with IsOverRowDivider.
bool CGridCtrl::IsOverColDivider(const QPoint& p) const {
    return isOverColDivider(model_, view(), {p.x(), p.y()}, resizeCaptureDistance_);
}

bool CGridCtrl::IsOverRowDivider(const QPoint& p) const {
    return isOverRowDivider(model_, view(), {p.x(), p.y()}, resizeCaptureDistance_);
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool /*redrawNow*/) {
    // The model applies the selection; any repaint comes back through gridCellChanged, not from
    // here.
    model_.setSelectedRange({minRow, minCol, maxRow, maxCol});
}
