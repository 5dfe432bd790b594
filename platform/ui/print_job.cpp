/*
 * Runs a PrintSource on a QPrinter with one painter for the whole job, while a single PrintInfo
 * carries the page limits and the current page through the source's calls. The dialog and the
 * preview both end in printPages, so paper, PDF and preview take the same path. Once beginPrinting
 * has run, every way out calls endPrinting while the painter is still active.
 */
#include "platform/ui/print_job.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

namespace ui {

PrintResult printPages(QPrinter& printer, PrintSource& source) {
    if (!source.hasPages()) return PrintResult::NothingToPrint;
    QPainter dc;
    if (!dc.begin(&printer)) return PrintResult::Failed;
    PrintInfo info;
    source.beginPrinting(dc, info);
    // maxPage starts at 0, below minPage at 1, so a source that sets no page count ends here.
    if (info.maxPage < info.minPage) {
        source.endPrinting(dc, info);
        dc.end();
        return PrintResult::NothingToPrint;
    }
    // fromPage and toPage are 0 when the user chose no range.
    const int first = printer.fromPage() > 0 ? std::max(printer.fromPage(), info.minPage) : info.minPage;
    // Both ends are clamped to the document: with pages 1 to 5 and a chosen range of 4 to 9, pages
    // 4 and 5 print.
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), info.maxPage) : info.maxPage;
    bool printed = false;
    for (int page = first; page <= last; ++page) {
        // The painter starts on a fresh page, so a page break before the first one would leave a
        // blank sheet.
        if (printed && !printer.newPage()) {
            source.endPrinting(dc, info);
            dc.end();
            return PrintResult::Failed;
        }
        info.currentPage = page;
        dc.save();
        source.printPage(dc, info);
        dc.restore();
        printed = true;
    }
    source.endPrinting(dc, info);
    return dc.end() ? PrintResult::Printed : PrintResult::Failed;
}

PrintResult printWithDialog(QPrinter& printer, PrintSource& source, QWidget* parent) {
    if (!source.hasPages()) return PrintResult::NothingToPrint;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return PrintResult::Cancelled;
    return printPages(printer, source);
}

void showPrintPreview(QPrinter& printer, PrintSource& source, QWidget* parent) {
    QPrintPreviewDialog dialog(&printer, parent);
    // The preview can ask for painting again when its settings change, so the source must bear
    // several complete runs.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&source](QPrinter* p) { printPages(*p, source); });
    dialog.exec();
}

}  // namespace ui
