// The print driver on Qt's printing (offscreen): the order of the protocol's calls, the page
// range, nothing to print, an output that cannot be opened, and the print and preview dialogs.
#include "platform/ui/print_job.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "support/pdf_text.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

// A document of `pages` pages, each showing its number; records the calls it gets.
class NumberedPages : public ui::PrintSource {
  public:
    explicit NumberedPages(int pages, bool has = true) : pages_(pages), has_(has) {}
    bool hasPages() const override { return has_; }
    void beginPrinting(QPainter& dc, ui::PrintInfo& info) override {
        calls += "begin";
        if (dc.isActive()) info.maxPage = pages_;
    }
    void printPage(QPainter& dc, ui::PrintInfo& info) override {
        calls += "," + std::to_string(info.currentPage);
        dc.drawText(QPointF(20, 40), QStringLiteral("page %1").arg(info.currentPage));
        // The next page starts from the painter's state as it was.
        dc.setWindow(0, 0, 10, 10);
        dc.setPen(Qt::red);
    }
    void endPrinting(QPainter&, ui::PrintInfo&) override { calls += ",end"; }

    std::string calls;

  private:
    int pages_;
    bool has_;
};

class PrintJob : public ::testing::Test {
  protected:
    std::unique_ptr<QPrinter> pdf(const char* name) {
        auto p = std::make_unique<QPrinter>();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString((dir_.path() / name).string()));
        return p;
    }
    testsupport::TempFolder dir_;
};

TEST_F(PrintJob, PrintsThePagesOfTheChosenRangeInOrderBetweenBeginAndEnd) {
    struct Case {
        int from, to;
        std::string calls;
        int pages;
    };
    const Case cases[] = {
        {0, 0, "begin,1,2,3,4,5,end", 5},
        {2, 3, "begin,2,3,end", 2},
        {4, 9, "begin,4,5,end", 2},
    };
    for (const Case& c : cases) {
        NumberedPages doc(5);
        auto printer = pdf("doc.pdf");
        if (c.from > 0) printer->setFromTo(c.from, c.to);
        EXPECT_EQ(ui::printPages(*printer, doc), ui::PrintResult::Printed) << c.calls;
        EXPECT_EQ(doc.calls, c.calls);
        EXPECT_EQ(testsupport::pdfPageCount(printer->outputFileName()), c.pages) << c.calls;
        const QString last = testsupport::pdfPageText(printer->outputFileName(), c.pages);
        EXPECT_TRUE(last.contains(QStringLiteral("page %1").arg(c.from > 0 ? std::min(c.to, 5) : 5)))
            << last.toStdString();
    }
}

TEST_F(PrintJob, NothingToPrintStartsNoJob) {
    NumberedPages none(5, false);
    auto printer = pdf("none.pdf");
    EXPECT_EQ(ui::printPages(*printer, none), ui::PrintResult::NothingToPrint);
    EXPECT_EQ(none.calls, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "none.pdf"));

    // A source that finds no page at the start ends at once.
    NumberedPages empty(0);
    EXPECT_EQ(ui::printPages(*pdf("empty.pdf"), empty), ui::PrintResult::NothingToPrint);
    EXPECT_EQ(empty.calls, "begin,end");
}

TEST_F(PrintJob, AnOutputThatCannotBeOpenedFails) {
    NumberedPages doc(2);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir_.path() / "missing" / "doc.pdf").string()));
    EXPECT_EQ(ui::printPages(printer, doc), ui::PrintResult::Failed);
    EXPECT_EQ(doc.calls, "");
}

// Runs `check` on the modal dialog of type D once it is up, then closes it.
template <typename D>
void whenModal(std::function<void(D&)> check) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        check(*d);
        d->reject();
    });
    poll->start(10);
}

TEST_F(PrintJob, ThePreviewShowsEveryPage) {
    NumberedPages doc(3);
    auto printer = pdf("preview.pdf");
    int shown = -1;
    whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& d) {
        auto* view = d.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(view, nullptr);
        shown = view->pageCount();
    });
    ui::showPrintPreview(*printer, doc, nullptr);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(doc.calls.substr(0, 15), "begin,1,2,3,end");  // the preview may ask again
}

TEST_F(PrintJob, ClosingThePrintDialogPrintsNothing) {
    NumberedPages doc(3);
    auto printer = pdf("cancelled.pdf");
    bool seen = false;
    whenModal<QPrintDialog>([&](QPrintDialog&) { seen = true; });
    EXPECT_EQ(ui::printWithDialog(*printer, doc, nullptr), ui::PrintResult::Cancelled);
    EXPECT_TRUE(seen);
    EXPECT_EQ(doc.calls, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "cancelled.pdf"));
}

}  // namespace
