// Dialog 132 "MESSAGE": the modeless progress dialog of a transfer run, with the status text,
// the progress bar and the cancel button. The run (transfer_run.h) creates it, feeds it from its
// polls and closes it at the end.
//
// Cancel (the button, Esc or the close box) does nothing once the run's worker has finished;
// otherwise it asks string 154 and, on Yes, stops the run and closes the dialog. Enter does
// nothing: the dialog has no OK. GUI thread only.
#pragma once

#include <string_view>

#include "ftp-tool/engine/transfer_driver.h"
#include "ftp-tool/ui/text_progress_ctrl.h"
#include "platform/ui/dialog.h"

class CMessageDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 132;
    static constexpr int kStatusTextId = 1016;
    static constexpr int kProgressId = 1023;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CMessageDlg(ftptool::TransferDriver& driver, QWidget* parent = nullptr);

    void SetStatusText(std::string_view utf8);
    CTextProgressCtrl& progress() { return *progress_; }

  protected:
    void onOK() override;
    void onCancel() override;

  private:
    ftptool::TransferDriver& driver_;
    CTextProgressCtrl* progress_;
};
