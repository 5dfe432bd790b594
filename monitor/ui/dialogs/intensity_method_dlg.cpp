/*
 * Chooses how intensity is calculated and, for the second method, which kind of peak is used. The
 * method is kept in method_ by the radio handlers, while the peak kind goes through doDataExchange
 * as a list position. settingValues joins the two.
 */
#include "monitor/ui/dialogs/intensity_method_dlg.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/message_service.h"
#include "protocol/reply_payloads.h"

namespace {

using ui::ControlKind;
using Dlg = CIntensityMethodDlg;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::GroupBox, "计算方法", {7, 7, 120, 42}},
    {Dlg::kEmpiricalId, ControlKind::RadioButton, "袁氏方法", {16, 20, 90, 10}, ui::kGroupStart},
    {Dlg::kStandardId, ControlKind::RadioButton, "烈度规范", {16, 34, 90, 10}},
    {ui::kStaticId, ControlKind::Static, "峰值计算：", {7, 58, 44, 10}},
    {Dlg::kPeakListId, ControlKind::DropList, "", {52, 56, 75, 60}},
    {ui::IDOK, ControlKind::PushButton, "确定", {138, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {138, 25, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "烈度计算方法", 196, 78, kControls};

}  // namespace

const ui::DialogTemplate& CIntensityMethodDlg::dialogTemplateData() {
    return kTemplate;
}

CIntensityMethodDlg::CIntensityMethodDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent), method_(given.method), peakKind_(given.peakKind) {
    onCommand(kEmpiricalId, [this] { OnMethod(0); });
    onCommand(kStandardId, [this] { OnMethod(1); });
}

bool CIntensityMethodDlg::onInitDialog() {
    // The texts must be in the list before updateData(false) selects the entry at peakKind_, and
    // their order gives each peak kind its number.
    for (int id : kPeakStrings) addString(kPeakListId, ui::stringText(id));
    // A method other than 0 or 1 checks neither radio and stays in method_ until one is clicked.
    if (method_ == 0) checkDlgButton(kEmpiricalId, ui::kChecked);
    if (method_ == 1) checkDlgButton(kStandardId, ui::kChecked);
    updateData(false);
    return true;
}

void CIntensityMethodDlg::OnMethod(std::int32_t method) {
    method_ = method;
    // The empirical formula does not use the peak kind.
    enableItem(kPeakListId, method == 1);
}

void CIntensityMethodDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kPeakListId, peakKind_);
}

// The peak kind is returned with either method, also when the list is disabled for method 0.
monitor::setting::IntensityMethod CIntensityMethodDlg::settingValues() const {
    return {method_, peakKind_};
}
