/*
 * Lets the user pick a baud rate by its position in kBaudRates. The list is filled in array order,
 * the exchange keeps index_ equal to the selection, and checkValues judges that position before
 * settingValues returns it.
 */
#include "monitor/ui/dialogs/baud_rate_dlg.h"

#include <string>

#include "monitor/core/settings/communication_rules.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "波特率：", {10, 12, 34, 10}},
    {CBaudRateDlg::kRateListId, ControlKind::DropList, "", {46, 10, 70, 80}},
    {ui::IDOK, ControlKind::PushButton, "确定", {128, 9, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {128, 28, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CBaudRateDlg::kDialogId, "设置串口通信参数", 186, 50, kControls};

}  // namespace

const ui::DialogTemplate& CBaudRateDlg::dialogTemplateData() {
    return kTemplate;
}

// The base gets no cache, since the starting position and the load are passed in ready-made.
CBaudRateDlg::CBaudRateDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent), index_(given.index), loadTotal_(given.loadTotal) {}

bool CBaudRateDlg::onInitDialog() {
    for (const std::int32_t rate : monitor::kBaudRates) addString(kRateListId, std::to_string(rate));
    return ui::Dialog::onInitDialog();
}

void CBaudRateDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kRateListId, index_);
}

// Returning false keeps the dialog open. The range test must precede the array access, as index_
// is negative without a selection.
bool CBaudRateDlg::checkValues() {
    // The list has no entry for "none": nothing is sent until a rate is chosen.
    if (index_ < 0 || index_ >= static_cast<int>(monitor::kBaudRates.size())) return false;
    const std::int32_t rate = monitor::kBaudRates[static_cast<std::size_t>(index_)];
    if (monitor::baudRateMayBeTooSlow(rate, loadTotal_)) {
        return ui::showString(kSlowRateQuestion, ui::MessageButtons::YesNo) == ui::IDYES;
    }
    return true;
}

monitor::setting::BaudRate CBaudRateDlg::settingValues() const {
    // The position is handed over, not the rate: the first entry gives 0.
    return {index_};
}
