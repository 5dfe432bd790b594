// A small window for the view's tests, standing in for the FTP tool's frame: the file-list view
// in the upper pane of a vertical splitter and a one-line message pane below, fed by the
// interface thread's user interface. It hosts the view exactly as the frame does: it makes the
// session, the driver and the view, routes the message pane, hands the view the command line.
#pragma once

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "ftp-tool/ui/ftp_mag_view.h"
#include "ftp-tool/ui/qt_transfer_ui.h"

namespace ftptest {

class ViewHarness : public QWidget {
  public:
    ViewHarness(ftptool::CFtpSession& session, ftptool::TransferDriver& driver, ftptool::QtTransferUi& gui,
                const std::filesystem::path& programFolder) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* splitter = new QSplitter(Qt::Vertical, this);
        view_ = new ftptool::CFtpMagView(session, driver, programFolder, splitter);
        pane_ = new QLabel(splitter);
        splitter->addWidget(view_);
        splitter->addWidget(pane_);
        layout->addWidget(splitter);
        gui.setLogSink([this](const std::string& line) { pane_->setText(QString::fromStdString(line)); });
        resize(view_->dialogPixelSize() + QSize(0, 30));
    }

    ftptool::CFtpMagView& view() { return *view_; }
    QString paneText() const { return pane_->text(); }

  private:
    ftptool::CFtpMagView* view_ = nullptr;
    QLabel* pane_ = nullptr;
};

}  // namespace ftptest
