// Printing a grid on real Qt widgets (offscreen): to PDF files in a temporary folder, read back
// with poppler's pdfinfo and pdftotext, and onto an image for the colours of printed cells.
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "monitor/grid/grid_print_job.h"
#include "platform/ui/message_service.h"
#include "platform/ui/print_job.h"
#include "support/pdf_text.h"
#include "support/temp_folder.h"
#include "tests/monitor/grid/grid_test_support.h"

// Checks what a grid puts on paper, page by page, by printing small tables and reading the result
// back. Most tests fill a grid, run it through GridPrintJob and ui::printPages into a PDF, then
// compare page counts and page text with figures worked out from PrintPageLayout. That layout is
// valid only once printing has begun, so it is read after a run or a probe. Other tests call
// OnBeginPrinting, OnPrint and OnEndPrinting themselves, in that order, to choose the page number
// or paint onto an image. PrintTo lets GoogleTest show a QString as readable text in failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using gridtest::DialogHost;

// The initialiser is what matters: it registers the Qt environment before the tests start.
// GoogleTest owns the object and deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new gridtest::QtEnvironment);

// The text must stay equal to kTitle, which the page test looks for on each page, and the id must
// match the one passed in SetUp.
constexpr text::StringEntry kStrings[] = {{57344, "快速数据服务"}};
constexpr text::StringTable kTable(kStrings);

const QString kCaption = QStringLiteral("Sensor table");
const QString kTitle = QString::fromUtf8("快速数据服务");

// Zero padding gives labels up to 999 the same length, so label(7) is "R007" and no label is found
// inside another. The searches and counts in page text depend on this.
QString label(int dataRow) {
    return QStringLiteral("R%1").arg(dataRow, 3, 10, QLatin1Char('0'));
}

// A table with one header row and a row-number column: data row i (from 1) holds label(i).
void fillRows(CGridCtrl& g, int dataRows, int rowHeight) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(g.ClearAll());
    // The extra row is the header, so dataRows = 0 gives a grid with nothing but its header row.
    ASSERT_TRUE(g.SetRows(dataRows + 1));
    ASSERT_TRUE(g.SetCols(3));
    ASSERT_TRUE(g.SetFixedRows(1));
    ASSERT_TRUE(g.SetFixedCols(1));
    gridtest::setCell(g, 0, 0, QStringLiteral("No."), 0x11);
    gridtest::setCell(g, 0, 1, QStringLiteral("Label"), 0x11);
    gridtest::setCell(g, 0, 2, QStringLiteral("Unit"), 0x11);
    for (int r = 1; r <= dataRows; ++r) {
        gridtest::setCell(g, r, 0, QString::number(r), 0x8026);
        gridtest::setCell(g, r, 1, label(r), 0x8025);
        gridtest::setCell(g, r, 2, QStringLiteral("gal"), 0x8025);
    }
    // Fitting has to come before the explicit sizes, or it would overwrite them. Row 0 keeps its
    // fitted height, since the loop below starts at row 1.
    g.FitAllCells();
    // Wide enough that the footer's two texts do not overlap on the page.
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(g.SetColWidth(c, 160));
    for (int r = 1; r <= dataRows; ++r) ASSERT_TRUE(g.SetRowHeight(r, rowHeight));
}

// A PDF printer writing into the folder.
std::unique_ptr<QPrinter> pdfPrinter(const testsupport::TempFolder& dir, const char* name) {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString((dir.path() / name).string()));
    return p;
}

// A fixed local time, so that the footer's date is known.
std::time_t fixedTime() {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so tm_mon 2 is March. With tm_isdst at -1,
    // mktime works out itself whether summer time applies.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The window title is set because the tests expect kCaption in the page header. The grid gets the
// function, not a time, so the clock is read when it is needed.
struct PrintHost : DialogHost<> {
    PrintHost() {
        dialog.setWindowTitle(kCaption);
        grid.SetPrintClock(fixedTime);
    }
};

class GridPrint : public ::testing::Test {
  protected:
    void SetUp() override { ui::setAppStrings(kTable, 57344); }
    // GoogleTest builds a new fixture for each test, so two tests can both write "probe.pdf"
    // without meeting.
    testsupport::TempFolder dir_;
};

// The usable height for data rows on a page of `printer`, as the grid measures it.
int usableHeight(CGridCtrl& g, QPrinter& printer) {
    // Starting a painter on the printer begins a document, so callers pass a probe printer and
    // print the real output through another one set up the same way. No page needs to be drawn:
    // the begin call alone fills in the layout.
    QPainter dc(&printer);
    ui::PrintInfo info;
    g.OnBeginPrinting(&dc, &info);
    g.OnEndPrinting(&dc, &info);
    return g.PrintPageLayout().usablePageHeight;
}

TEST_F(GridPrint, TwoHundredRowsPrintOnWholePagesEachWithHeaderTitlesAndFooter) {
    PrintHost h;
    fillRows(h.grid, 200, 20);
    auto printer = pdfPrinter(dir_, "table.pdf");
    GridPrintJob job(h.grid);
    ASSERT_EQ(ui::printPages(*printer, job), ui::PrintResult::Printed);

    // All data rows are 20 high, so the whole-number quotient is the count of rows that fit on a
    // page.
    const int perPage = h.grid.PrintPageLayout().usablePageHeight / 20;
    // These bounds make sure that the table really spans several pages and that each full page
    // holds more than one row.
    ASSERT_GE(perPage, 2);
    ASSERT_LT(perPage, 200);
    // Rounds up: with 45 rows per page, (200 + 44) / 45 gives 5 pages, the last holding rows 181
    // to 200.
    const int pages = (200 + perPage - 1) / perPage;
    const QString pdf = printer->outputFileName();
    ASSERT_EQ(testsupport::pdfPageCount(pdf), pages) << "rows per page " << perPage;

    QString all;
    for (int p = 1; p <= pages; ++p) {
        const QString text = testsupport::pdfPageText(pdf, p);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(kTitle)) << "page " << p;
        EXPECT_TRUE(text.contains(kCaption)) << "page " << p;
        EXPECT_TRUE(text.contains("Label") && text.contains("Unit")) << "page " << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages))) << "page " << p;
        EXPECT_TRUE(text.contains("2024")) << "page " << p;
        const int first = (p - 1) * perPage + 1, last = std::min(200, p * perPage);
        EXPECT_TRUE(text.contains(label(first))) << "page " << p;
        EXPECT_TRUE(text.contains(label(last))) << "page " << p;
        // The last page has no following row to look for.
        if (last < 200) {
            EXPECT_FALSE(text.contains(label(last + 1))) << "page " << p;
        }
        all += text;
    }
    // Every row is printed, and only once.
    for (int r = 1; r <= 200; ++r) EXPECT_EQ(all.count(label(r)), 1) << label(r).toStdString();
}

TEST_F(GridPrint, RowsThatFillThePageExactlyStayOnOnePageAndOnePixelMoreMovesTheLastOn) {
    PrintHost h;
    fillRows(h.grid, 4, 20);
    auto probe = pdfPrinter(dir_, "probe.pdf");
    const int usable = usableHeight(h.grid, *probe);
    ASSERT_GT(usable, 40);
    // The division may leave a remainder, which row 4 takes so that the sum is exact: a usable
    // height of 1003 gives 250, 250, 250 and 253.
    const int each = usable / 4;
    for (int r = 1; r <= 3; ++r) ASSERT_TRUE(h.grid.SetRowHeight(r, each));
    ASSERT_TRUE(h.grid.SetRowHeight(4, usable - 3 * each));

    // The same job prints both files, so its second run has to pick up the changed height of row
    // 4.
    GridPrintJob job(h.grid);
    auto exact = pdfPrinter(dir_, "exact.pdf");
    ASSERT_EQ(ui::printPages(*exact, job), ui::PrintResult::Printed);
    ASSERT_EQ(testsupport::pdfPageCount(exact->outputFileName()), 1);
    const QString one = testsupport::pdfPageText(exact->outputFileName(), 1);
    for (int r = 1; r <= 4; ++r) EXPECT_TRUE(one.contains(label(r))) << label(r).toStdString();
    EXPECT_TRUE(one.contains("Page 1 of 1"));

    ASSERT_TRUE(h.grid.SetRowHeight(4, usable - 3 * each + 1));
    auto over = pdfPrinter(dir_, "over.pdf");
    ASSERT_EQ(ui::printPages(*over, job), ui::PrintResult::Printed);
    ASSERT_EQ(testsupport::pdfPageCount(over->outputFileName()), 2);
    const QString first = testsupport::pdfPageText(over->outputFileName(), 1);
    const QString second = testsupport::pdfPageText(over->outputFileName(), 2);
    EXPECT_TRUE(first.contains(label(3)));
    EXPECT_FALSE(first.contains(label(4)));
    EXPECT_TRUE(second.contains(label(4)));
    EXPECT_FALSE(second.contains(label(3)));
    EXPECT_TRUE(second.contains("Page 2 of 2"));
    EXPECT_TRUE(second.contains("Label"));  // the column titles repeat
}

TEST_F(GridPrint, ARowTallerThanAPageIsPrintedOnItsOwnPage) {
    PrintHost h;
    fillRows(h.grid, 3, 20);
    auto probe = pdfPrinter(dir_, "probe.pdf");
    const int usable = usableHeight(h.grid, *probe);
    // Row 2 can share a page with neither neighbour, so three rows need three pages.
    ASSERT_TRUE(h.grid.SetRowHeight(2, 2 * usable));
    // Top-aligned text, so that it lies in the part of the row that fits on the page.
    for (int c = 0; c < 3; ++c) {
        GridItem item;
        item.row = 2;
        item.col = c;
        // The mask limits the change to the format, so the cell keeps the label that is looked for
        // below.
        item.mask = GridMaskFormat;
        item.format = 0;
        ASSERT_TRUE(h.grid.PutItem(item));
    }
    GridPrintJob job(h.grid);
    auto printer = pdfPrinter(dir_, "tall.pdf");
    ASSERT_EQ(ui::printPages(*printer, job), ui::PrintResult::Printed);
    ASSERT_EQ(testsupport::pdfPageCount(printer->outputFileName()), 3);
    const QString page2 = testsupport::pdfPageText(printer->outputFileName(), 2);
    EXPECT_TRUE(page2.contains(label(2)));
    EXPECT_FALSE(page2.contains(label(1)));
    EXPECT_FALSE(page2.contains(label(3)));
    EXPECT_TRUE(page2.contains("Page 2 of 3"));  // the footer is not covered by the row
    EXPECT_TRUE(testsupport::pdfPageText(printer->outputFileName(), 3).contains(label(3)));
}

TEST_F(GridPrint, APageBeyondTheLastHasHeaderAndTitlesButNoRowsAndNoFooter) {
    PrintHost h;
    fillRows(h.grid, 5, 20);
    auto printer = pdfPrinter(dir_, "beyond.pdf");
    {
        // The painter's scope ends the document, which must be complete before pdfinfo and
        // pdftotext read it.
        QPainter dc(printer.get());
        ui::PrintInfo info;
        h.grid.OnBeginPrinting(&dc, &info);
        ASSERT_EQ(info.maxPage, 1);
        // Page 2 is asked for although maxPage is 1. It is the only page drawn, so it is page 1 of
        // the PDF.
        info.currentPage = 2;
        h.grid.OnPrint(&dc, &info);
        h.grid.OnEndPrinting(&dc, &info);
    }
    const QString text = testsupport::pdfPageText(printer->outputFileName(), 1);
    EXPECT_TRUE(text.contains(kCaption)) << text.toStdString();
    EXPECT_TRUE(text.contains("Label")) << text.toStdString();
    // "R00" is the start of all five labels, R001 to R005.
    EXPECT_FALSE(text.contains("R00")) << text.toStdString();
    EXPECT_FALSE(text.contains("Page")) << text.toStdString();
}

TEST_F(GridPrint, AGridWithOnlyHeaderRowsPrintsNothing) {
    PrintHost h;
    fillRows(h.grid, 0, 20);
    auto printer = pdfPrinter(dir_, "empty.pdf");
    {
        QPainter dc(printer.get());
        ui::PrintInfo info;
        // Arbitrary values that differ from each other, so the checks below show that
        // OnBeginPrinting left both fields alone.
        info.maxPage = 7;
        info.currentPage = 3;
        h.grid.OnBeginPrinting(&dc, &info);
        EXPECT_EQ(info.maxPage, 7);
        EXPECT_EQ(info.currentPage, 3);
    }
    // A printer of its own is needed, because the painter above has already started a document on
    // the first one. The missing file shows that no document was begun here.
    auto second = pdfPrinter(dir_, "nothing.pdf");
    GridPrintJob job(h.grid);
    EXPECT_EQ(ui::printPages(*second, job), ui::PrintResult::NothingToPrint);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "nothing.pdf"));
}

// Logical (grid) coordinates of the data-row area to the device pixel they land on.
QPoint devicePoint(const grid::PrintLayout& l, int fixedRowsHeight, int x, int y) {
    // Scales each axis from layout units to pixels, in double to keep the fraction. The data area
    // starts 4 character widths in and 3 text lines plus the fixed rows down. With a scale of 2
    // and charWidth 8, x = 3 lands on (3 + 32) * 2 = 70.
    const double sx = double(l.deviceWidth) / l.pageWidth, sy = double(l.deviceHeight) / l.pageHeight;
    return QPoint(int(std::lround((x + 4 * l.charWidth) * sx)),
                  int(std::lround((y + 3 * l.lineHeight + fixedRowsHeight) * sy)));
}

TEST_F(GridPrint, PrintedCellsShowTheirBackColourButNoFocusSelectionOrDropMarks) {
    PrintHost h;
    CGridCtrl& g = h.grid;
    fillRows(g, 3, 24);
    // A strong green, so that a header fill, if one were printed, could not pass for the white
    // expected at the end.
    g.SetFixedBackColour(QColor(0, 200, 0));
    GridItem red;
    red.row = 3;
    red.col = 2;
    red.mask = GridMaskBackColour;
    red.backColour = 0xFF0000;
    ASSERT_TRUE(g.PutItem(red));
    // Selection, focus and drop mark go on three different cells, so each can be checked by
    // itself.
    g.SetSelectedRange(1, 1, 1, 2);
    g.SetFocusCell(2, 1);
    ASSERT_TRUE(g.SetCellState(2, 2, g.CellState(2, 2) | GridStateDropHighlight));

    QImage page(1200, 1600, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the checks read unpainted places as white.
    page.fill(Qt::white);
    {
        QPainter dc(&page);
        ui::PrintInfo info;
        g.OnBeginPrinting(&dc, &info);
        ASSERT_EQ(info.maxPage, 1);
        g.OnPrint(&dc, &info);
        g.OnEndPrinting(&dc, &info);
    }
    const grid::PrintLayout& l = g.PrintPageLayout();
    const int fh = g.FixedRowsHeight();
    // Near the top-left corner of each cell, inside its edges and away from its text.
    const auto at = [&](int row, int col) {
        int x = 0, y = 0;
        for (int c = 0; c < col; ++c) x += g.ColWidth(c);
        for (int r = 1; r < row; ++r) y += g.RowHeight(r);
        return page.pixel(devicePoint(l, fh, x + 3, y + 3)) & 0xFFFFFF;
    };
    const QRgb white = 0xFFFFFF;
    const QRgb highlight = g.palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
    EXPECT_EQ(at(3, 2), 0xFF0000u);
    EXPECT_EQ(at(1, 1), white);  // selected
    EXPECT_NE(at(1, 1), highlight);
    EXPECT_EQ(at(2, 1), white);  // the focus cell: no frame
    EXPECT_EQ(at(2, 2), white);  // drop target: no frame

    // A header cell gets no background fill.
    const double sx = double(l.deviceWidth) / l.pageWidth, sy = double(l.deviceHeight) / l.pageHeight;
    // A point 3 units inside header cell (0, 1). The fixed rows' height is left out, since the
    // header lies directly below the three text lines.
    const QPoint header(int((g.ColWidth(0) + 3 + 4 * l.charWidth) * sx), int((3 * l.lineHeight + 3) * sy));
    EXPECT_EQ(page.pixel(header) & 0xFFFFFF, white);

    // The page holds the grid's whole width: the last column ends 4 character widths from the right.
    EXPECT_EQ(l.pageWidth, g.TotalWidth() + 8 * l.charWidth);
}

}  // namespace
