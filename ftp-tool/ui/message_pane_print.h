// Printing the message pane through the print protocol of platform/ui/print_job.h (as the grid
// prints): every line of the pane, in order, one per printed line in the pane's font, as many
// lines on a page as its height holds; a pane without lines has nothing to print. The lines are
// taken when printing begins. GUI thread only; the pane must outlive the job.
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
    QStringList lines_;
    int linesPerPage_ = 1;
    int lineHeight_ = 1;
};

}  // namespace ftptool
