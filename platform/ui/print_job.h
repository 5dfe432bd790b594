// The framework's print protocol on Qt's printing: a print source is told once that printing
// begins (it measures, sets the page count), once per page to print the current page, and once
// that printing ends. The driver runs the pages on a QPrinter, which may be a real printer, a
// PDF file (no printer needed) or a preview.
//
// GUI thread only. The painter handed to a source is active on the printer; its device's width
// and height are the printable area in device pixels. A source keeps the painter's state as it
// found it after each call.
#pragma once

#include <QRect>

class QPainter;
class QPrinter;
class QWidget;

namespace ui {

// What the driver and a source share during one print job.
struct PrintInfo {
    QRect drawRect;       // where the source draws a band; set by the source in its own units
    int minPage = 1;      // first page of the document
    int maxPage = 0;      // last page; set by beginPrinting, 0 while unknown (nothing to print)
    int currentPage = 1;  // the page printPage prints
};

class PrintSource {
  public:
    virtual ~PrintSource() = default;
    // False when there is nothing to print; the driver then starts no job at all.
    virtual bool hasPages() const { return true; }
    virtual void beginPrinting(QPainter& dc, PrintInfo& info) = 0;
    virtual void printPage(QPainter& dc, PrintInfo& info) = 0;
    virtual void endPrinting(QPainter& dc, PrintInfo& info) = 0;
};

enum class PrintResult {
    Printed,
    NothingToPrint,
    Cancelled,  // the user closed the print dialog
    Failed,     // the printer or the output file could not be opened
};

// Prints the printer's page range (all pages when none is chosen) of the source, in page order,
// a new sheet between pages.
PrintResult printPages(QPrinter& printer, PrintSource& source);

// The print dialog over `parent` for `printer`, then the pages.
PrintResult printWithDialog(QPrinter& printer, PrintSource& source, QWidget* parent);

// A modal print preview over `parent`; the user may print from it.
void showPrintPreview(QPrinter& printer, PrintSource& source, QWidget* parent);

}  // namespace ui
