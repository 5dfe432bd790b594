/*
 * Edits whether events are recorded and the seconds kept before and after them. The values come
 * from the opener through the constructor, pass through doDataExchange in both directions, and
 * leave through settingValues.
 */
#include "monitor/ui/dialogs/event_record_dlg.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CEventRecordDlg::kRecordId, ControlKind::CheckBox, "记录", {7, 7, 76, 12}},
    {ui::kStaticId, ControlKind::Static, "事件前记录长度(秒)：", {6, 25, 78, 12}},
    {CEventRecordDlg::kPreSecondsId, ControlKind::Edit, "", {86, 25, 35, 12}},
    {ui::kStaticId, ControlKind::Static, "事件后记录长度(秒)：", {6, 49, 78, 12}},
    {CEventRecordDlg::kPostSecondsId, ControlKind::Edit, "", {86, 46, 35, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {136, 7, 44, 12}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {136, 20, 44, 12}},
};
constexpr ui::DialogTemplate kTemplate{CEventRecordDlg::kDialogId, "事件记录", 187, 72, kControls};

}  // namespace

const ui::DialogTemplate& CEventRecordDlg::dialogTemplateData() {
    return kTemplate;
}

// The base class gets no cache because the opener supplies all three starting values itself.
CEventRecordDlg::CEventRecordDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent),
      values_(monitor::eventRecordValuesFrom(given.enabled, given.preSeconds, given.postSeconds)) {}

// Both lengths are checked whether or not recording is ticked, so a value of 65536 is refused even
// with the box empty. Zero is accepted for either length.
void CEventRecordDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kPostSecondsId, values_.postSeconds);
    dx.uintRange(values_.postSeconds, 0, monitor::kMaxWireWord);
    dx.text(kPreSecondsId, values_.preSeconds);
    dx.uintRange(values_.preSeconds, 0, monitor::kMaxWireWord);
    dx.check(kRecordId, values_.recording);
}

monitor::setting::EventRecord CEventRecordDlg::settingValues() const {
    return values_;
}
