/*
 * Shows a transfer's status and progress, and turns a confirmed cancel into a stop of the driver.
 * The dialog does not follow the run by itself: its text and bar change only when a caller sets
 * them. The bar replaces a placeholder from the template and runs from 0 to 100.
 */
#include "ftp-tool/ui/message_dlg.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/text/control_escape.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CMessageDlg::kStatusTextId, ControlKind::Static, "", {38, 23, 226, 16}},
    {CMessageDlg::kProgressId, ControlKind::Placeholder, "", {16, 49, 229, 12}},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {248, 49, 38, 14}},
};
constexpr ui::DialogTemplate kTemplate{CMessageDlg::kDialogId, "MESSAGE", 328, 78, kControls,
                                       "MS Shell Dlg",         8};

}  // namespace

const ui::DialogTemplate& CMessageDlg::dialogTemplateData() {
    return kTemplate;
}

CMessageDlg::CMessageDlg(ftptool::TransferDriver& driver, QWidget* parent)
    : ui::Dialog(kTemplate, parent), driver_(driver), progress_(new CTextProgressCtrl) {
    replaceItem(kProgressId, progress_);
    progress_->SetRange(0, 100);
}

void CMessageDlg::SetStatusText(std::string_view utf8) {
    // The run's words around a remote name: the name shown escaped.
    const std::string shown = text::escapeControlsKeepingLines(utf8);
    // Repeated updates with the same text leave the control untouched. The comparison uses the
    // escaped form, since that is what the control holds.
    if (itemText(kStatusTextId) != shown) setItemText(kStatusTextId, shown);
}

void CMessageDlg::onOK() {}

void CMessageDlg::onCancel() {
    if (!driver_.canCancel()) return;
    if (!ui::askYesNo(ftptool::kCancelQuestionString)) return;
    // The run may have ended while the question was open.
    if (!driver_.canCancel()) return;
    driver_.cancel();
    endDialog(ui::IDCANCEL);
}
