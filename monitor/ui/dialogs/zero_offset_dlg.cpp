/*
 * The means given to the constructor wait in means_ until onInitDialog copies them into offsets_
 * and fetches the label texts. doDataExchange then moves offsets_ both ways but labels_ only
 * towards the controls, and settingValues returns whatever offsets_ holds at that moment.
 */
#include "monitor/ui/dialogs/zero_offset_dlg.h"

#include "monitor/core/config/channel_names.h"
#include "platform/ui/data_exchange.h"
#include "protocol/reply_payloads.h"

namespace {

using ui::ControlKind;
using Dlg = CZeroOffsetDlg;

constexpr ui::ControlTemplate kControls[] = {
    {Dlg::kLabelIds[0], ControlKind::Static, "垂直(count)：", {7, 9, 70, 10}},
    {Dlg::kOffsetIds[0], ControlKind::Edit, "", {80, 7, 70, 13}},
    {Dlg::kLabelIds[1], ControlKind::Static, "东西(count)：", {7, 27, 70, 10}},
    {Dlg::kOffsetIds[1], ControlKind::Edit, "", {80, 25, 70, 13}},
    {Dlg::kLabelIds[2], ControlKind::Static, "北南(count)：", {7, 45, 70, 10}},
    {Dlg::kOffsetIds[2], ControlKind::Edit, "", {80, 43, 70, 13}},
    {ui::IDOK, ControlKind::PushButton, "确定", {162, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {162, 25, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "零点修正值", 220, 64, kControls};

}  // namespace

const ui::DialogTemplate& CZeroOffsetDlg::dialogTemplateData() {
    return kTemplate;
}

CZeroOffsetDlg::CZeroOffsetDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent), appFolder_(given.appFolder), means_(given.currentMeans) {}

bool CZeroOffsetDlg::onInitDialog() {
    // means_ has three entries for each sensor record; only the first three, those of sensor 0,
    // are taken.
    for (std::size_t c = 0; c < offsets_.size(); ++c) offsets_[c] = means_[c];
    sensorNumber_ = 0;
    const std::vector<monitor::ChannelNameEntry> names = monitor::ReadChannelNames(appFolder_, 3);
    // Bounded by both sizes: if only two names came back, labels_[2] would stay empty and the
    // third label would keep its template text.
    for (std::size_t c = 0; c < labels_.size() && c < names.size(); ++c)
        labels_[c] = names[c].name + "(count):";
    // Must come after the fields are filled, since this call is what puts them into the controls.
    updateData(false);
    return true;
}

void CZeroOffsetDlg::doDataExchange(ui::DataExchange& dx) {
    // Edits 1103, 1104, 1102 in the template's exchange order.
    dx.text(kOffsetIds[1], offsets_[1]);
    dx.text(kOffsetIds[2], offsets_[2]);
    dx.text(kOffsetIds[0], offsets_[0]);
    for (std::size_t c = 0; c < labels_.size(); ++c) {
        // Labels are output only, so a save pass skips them. An empty text is skipped as well, or
        // it would blank the template's caption.
        if (!dx.saving() && !labels_[c].empty()) dx.text(kLabelIds[c], labels_[c]);
    }
}

monitor::setting::ZeroOffset CZeroOffsetDlg::settingValues() const {
    return {sensorNumber_, offsets_};
}
