/*
 * Edits the four numbers of a network data service in one dialog that serves several service
 * kinds. The constructor copies the cached numbers into unsigned fields, the exchange moves them
 * to and from the edits and checks each range, and settingValues puts them together with the kind.
 * The kind has no control: it passes through from the opener unchanged.
 */
#include "monitor/ui/dialogs/net_data_service_dlg.h"

#include <algorithm>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/settings/forwarding_rules.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "控制端口：", {10, 12, 60, 10}},
    {CNetDataServiceDlg::kControlPortId, ControlKind::Edit, "", {74, 10, 50, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "起始数据端口：", {10, 30, 60, 10}},
    {CNetDataServiceDlg::kFirstDataPortId, ControlKind::Edit, "", {74, 28, 50, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "最大连接数：", {10, 48, 60, 10}},
    {CNetDataServiceDlg::kMaxConnectionsId, ControlKind::Edit, "", {74, 46, 50, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "超时控制： ", {10, 66, 60, 10}},
    {CNetDataServiceDlg::kTimeoutId, ControlKind::Edit, "", {74, 64, 50, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "（秒）", {128, 66, 30, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {30, 88, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {94, 88, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CNetDataServiceDlg::kDialogId, "设置实时网络数据服务", 174, 110,
                                       kControls};

// Raises a negative cached number to 0 before the cast: -1 is shown as 0, where the cast alone
// would give 4294967295. A value such as 5000 stays as it is.
std::uint32_t shown(std::int32_t cached) {
    return static_cast<std::uint32_t>(std::max<std::int32_t>(cached, 0));
}

}  // namespace

const ui::DialogTemplate& CNetDataServiceDlg::dialogTemplateData() {
    return kTemplate;
}

// The base class gets no cache because all the values come from `given`. Each field is set here,
// so the defaults in the class declaration do not apply.
CNetDataServiceDlg::CNetDataServiceDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent),
      kind_(given.kind),
      maxConnections_(shown(given.service.maxConnections)),
      controlPort_(shown(given.service.controlPort)),
      timeout_(shown(given.service.timeoutSeconds)),
      firstDataPort_(shown(given.service.firstDataPort)) {
    // The same template serves both services; the opener's caption says which one is set.
    const std::string_view caption = monitor::monitorString(given.captionString);
    if (!caption.empty()) setWindowTitle(ui::qs(caption));
}

// Each range check follows the exchange of its own field, so it tests the number just read. The
// maximum connections are checked first, although their edit is third on screen.
void CNetDataServiceDlg::doDataExchange(ui::DataExchange& dx) {
    using namespace monitor;
    dx.text(kMaxConnectionsId, maxConnections_);
    dx.uintRange(maxConnections_, kMaxConnectionsRange.low, kMaxConnectionsRange.high);
    dx.text(kControlPortId, controlPort_);
    dx.uintRange(controlPort_, kControlPortRange.low, kControlPortRange.high);
    dx.text(kTimeoutId, timeout_);
    dx.uintRange(timeout_, kServiceTimeoutRange.low, kServiceTimeoutRange.high);
    dx.text(kFirstDataPortId, firstDataPort_);
    dx.uintRange(firstDataPort_, kFirstDataPortRange.low, kFirstDataPortRange.high);
}

// Filled by position, in another order than the fields are declared. The four numbers share one
// type, so the compiler may not notice a swapped pair.
monitor::setting::NetDataService CNetDataServiceDlg::settingValues() const {
    return {kind_, controlPort_, firstDataPort_, timeout_, maxConnections_};
}
