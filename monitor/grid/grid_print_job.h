// A grid as a print source: hands the print protocol's calls to CGridCtrl's printing operations,
// so that a grid prints through ui::printPages, ui::printWithDialog or ui::showPrintPreview.
//
//   GridPrintJob job(grid);
//   QPrinter printer;
//   printer.setOutputFileName("table.pdf");     // a PDF file, no printer needed
//   ui::printPages(printer, job);
//
// GUI thread only; the grid must outlive the job.
#pragma once

#include "monitor/grid/grid_ctrl.h"
#include "platform/ui/print_job.h"

class GridPrintJob : public ui::PrintSource {
  public:
    explicit GridPrintJob(CGridCtrl& grid) : grid_(grid) {}

    // A created grid with data rows.
    bool hasPages() const override { return grid_.IsCreated() && grid_.RowCount() > grid_.FixedRowCount(); }
    void beginPrinting(QPainter& dc, ui::PrintInfo& info) override { grid_.OnBeginPrinting(&dc, &info); }
    void printPage(QPainter& dc, ui::PrintInfo& info) override { grid_.OnPrint(&dc, &info); }
    void endPrinting(QPainter& dc, ui::PrintInfo& info) override { grid_.OnEndPrinting(&dc, &info); }

  private:
    CGridCtrl& grid_;
};
