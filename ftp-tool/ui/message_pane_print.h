// Printing the message pane through the print protocol of platform/ui/print_job.h (as the grid
// prints): every line of the pane, in order, in the pane's font, as many printed lines on a page
// as its height holds; a line wider than the page goes on over as many printed lines as it
// needs (broken at a space where it can be, anywhere else where it cannot), so that nothing of
// it is lost at the margin. A pane without lines has nothing to print. The lines are taken when
// printing begins. GUI thread only; the pane must outlive the job.
#pragma once

#include <QStringList>

#include "platform/ui/print_job.h"

class CPELTOFTPView;

namespace ftptool {

class MessagePanePrintJob : public ui::PrintSource {
  public:
    explicit MessagePanePrintJob(const CPELTOFTPView& pane) : pane_(pane) {}

    bool hasPages() const override;
    void beginPrinting(QPainter& dc, ui::PrintInfo& info) override;
    void printPage(QPainter& dc, ui::PrintInfo& info) override;
    void endPrinting(QPainter& dc, ui::PrintInfo& info) override;

  private:
    const CPELTOFTPView& pane_;
    QStringList lines_;  // the printed lines: the pane's lines, each wrapped to the page's width
    int linesPerPage_ = 1;
    int lineHeight_ = 1;
};

}  // namespace ftptool
