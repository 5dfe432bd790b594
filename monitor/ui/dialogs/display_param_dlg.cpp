/*
 * Edits the display range, unit and sensitivity of the channels on a private vector of copies, one
 * of which is on screen at a time. Data moves in two steps: updateData carries it between the
 * controls and the value members, and showCopy and storeShown carry it between those members and
 * copies_. current_ tells which copy the members belong to, so it may move only after the old
 * values are stored. runDisplayParamDialog returns the edited vector only when the dialog ended
 * with IDOK.
 */
#include "monitor/ui/dialogs/display_param_dlg.h"

#include <algorithm>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/sweep_labels.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;
using Dlg = CDisplayParamDlg;

// The two unit labels and the sensitivity label have ids because their text or visibility changes
// while the dialog is open; the fixed labels share -1.
constexpr ui::ControlTemplate kControls[] = {
    {Dlg::kChannelListId, ControlKind::DropList, "", {62, 10, 110, 90}},
    {-1, ControlKind::Static, "显示最大值：", {10, 34, 50, 9}},
    {Dlg::kMaxId, ControlKind::Edit, "", {62, 32, 70, 12}},
    {Dlg::kMaxUnitId, ControlKind::Static, "", {136, 34, 40, 9}},
    {-1, ControlKind::Static, "显示最小值：", {10, 52, 50, 9}},
    {Dlg::kMinId, ControlKind::Edit, "", {62, 50, 70, 12}},
    {Dlg::kMinUnitId, ControlKind::Static, "", {136, 52, 40, 9}},
    {-1, ControlKind::Static, "显示单位：", {10, 70, 50, 9}},
    {Dlg::kUnitListId, ControlKind::DropList, "", {62, 68, 70, 60}},
    {Dlg::kSensitivityLabelId, ControlKind::Static, "灵敏度(count/um/s):", {10, 88, 82, 9}},
    {Dlg::kSensitivityId, ControlKind::Edit, "", {94, 86, 60, 12}},
    {Dlg::kAllSameId, ControlKind::CheckBox, "全部相同", {10, 106, 60, 10}},
    {-1, ControlKind::Static, "扫描时间：", {10, 128, 50, 9}},
    {Dlg::kSweepId, ControlKind::Edit, "", {62, 126, 50, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {163, 130, 45, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {163, 150, 45, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "显示参数", 220, 172, kControls};

// Id 0 means there is no text for the unit, so the lookup is skipped and the label becomes empty.
std::string stringOrEmpty(int id) {
    return id != 0 ? std::string(monitor::monitorString(id)) : std::string();
}

}  // namespace

const ui::DialogTemplate& CDisplayParamDlg::dialogTemplateData() {
    return kTemplate;
}

CDisplayParamDlg::CDisplayParamDlg(std::vector<monitor::DisplayParamCopy> copies, std::uint32_t sweepSeconds,
                                   QWidget* parent)
    : ui::Dialog(kTemplate, parent), sweepSeconds_(sweepSeconds), copies_(std::move(copies)) {
    onNotify(kChannelListId, ui::Notify::SelChange, [this] { OnChannelChange(); });
    onCommand(kAllSameId, [this] { OnAllSame(); });
    onNotify(kUnitListId, ui::Notify::SelChange, [this] { OnUnitChange(); });
}

bool CDisplayParamDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Entry i must be unit i, because unitIndex_ is exchanged as a position in this list.
    for (int i = 0; i < monitor::kUnitListEntries; ++i) {
        addString(kUnitListId, monitor::monitorString(monitor::unitListString(i)));
    }
    // Rows follow the order of copies_, so a selected row is used directly as an index into the
    // vector. With no copies current_ stays 0, and the size tests in the other methods keep that
    // index from being used.
    for (const monitor::DisplayParamCopy& copy : copies_) addString(kChannelListId, copy.displayName);
    if (!copies_.empty()) {
        current_ = 0;
        setCurSel(kChannelListId, current_);
        showCopy(copies_[0]);
        updateData(false);
    }
    return true;
}

void CDisplayParamDlg::doDataExchange(ui::DataExchange& dx) {
    dx.check(kAllSameId, allSame_);
    dx.text(kSweepId, sweepSeconds_);
    dx.text(kMaxId, max_);
    dx.text(kMinId, min_);
    dx.text(kSensitivityLabelId, sensitivityLabel_);
    // The unit is exchanged before the sensitivity because the check below judges the number
    // together with the unit just read.
    dx.listIndex(kUnitListId, unitIndex_);
    dx.text(kSensitivityId, sensitivity_);
    // A sensitivity divides the samples: one that cannot scale a channel is refused here, before
    // any copy takes it.
    if (dx.saving() && !monitor::sensitivityAccepted(unitIndex_, sensitivity_))
        dx.failWith(ui::kMsgParseReal);
    dx.text(kMaxUnitId, maxUnit_);
    dx.text(kMinUnitId, minUnit_);
}

monitor::ShownDisplayValues CDisplayParamDlg::shownValues() const {
    return {max_, min_, unitIndex_, sensitivity_};
}

void CDisplayParamDlg::showCopy(const monitor::DisplayParamCopy& copy) {
    const monitor::ShownDisplayValues shown = monitor::showDisplayCopy(copy);
    max_ = shown.displayMax;
    min_ = shown.displayMin;
    unitIndex_ = shown.unitIndex;
    // For a unit without a sensitivity the member keeps its last number, which the hidden edit
    // goes on holding; doDataExchange still reads that edit.
    if (monitor::sensitivityShown(unitIndex_)) sensitivity_ = shown.sensitivity;
    showSensitivity();
    setRangeUnits();
}

void CDisplayParamDlg::storeInto(monitor::DisplayParamCopy& copy) const {
    monitor::storeDisplayCopy(copy, shownValues());
}

// With three copies and current_ 1, a checked box writes copies 0, 1 and 2, an unchecked one only
// copy 1. For an empty vector the test 0 < 0 fails and nothing is written.
void CDisplayParamDlg::storeShown() {
    if (allSame_ == ui::kChecked) {
        for (monitor::DisplayParamCopy& copy : copies_) storeInto(copy);
    } else if (current_ >= 0 && current_ < static_cast<int>(copies_.size())) {
        storeInto(copies_[static_cast<std::size_t>(current_)]);
    }
}

// Visibility changes at once, but the label text is only put in the member here and needs a later
// updateData(false) or setItemText to appear.
void CDisplayParamDlg::showSensitivity() {
    const bool shown = monitor::sensitivityShown(unitIndex_);
    if (shown) sensitivityLabel_ = stringOrEmpty(monitor::sensitivityLabelString(unitIndex_));
    showItem(kSensitivityLabelId, shown);
    showItem(kSensitivityId, shown);
}

void CDisplayParamDlg::setRangeUnits() {
    maxUnit_ = stringOrEmpty(monitor::rangeUnitString(unitIndex_));
    minUnit_ = maxUnit_;
}

void CDisplayParamDlg::refuseEqualBounds() {
    ui::showString(monitor::kEqualBoundsString);
    // When a channel change is refused the list already stands on the new row, so it is moved back
    // to agree with current_.
    setCurSel(kChannelListId, current_);
    if (current_ >= 0 && current_ < static_cast<int>(copies_.size())) {
        const monitor::DisplayParamCopy& copy = copies_[static_cast<std::size_t>(current_)];
        max_ = copy.displayMax;
        min_ = copy.displayMin;
    }
    updateData(false);
}

// The list has already moved when this runs, while the controls still hold the values of the old
// channel. storeShown must come before current_ changes, or those values would land in the new
// copy: going from row 0 to row 2 writes copies_[0], then loads copies_[2].
void CDisplayParamDlg::OnChannelChange() {
    if (!updateData(true)) {
        setCurSel(kChannelListId, current_);
        return;
    }
    if (max_ == min_) {
        refuseEqualBounds();
        return;
    }
    const int selected = curSel(kChannelListId);
    if (selected < 0 || selected >= static_cast<int>(copies_.size())) return;
    storeShown();
    current_ = selected;
    showCopy(copies_[static_cast<std::size_t>(current_)]);
    updateData(false);
}

void CDisplayParamDlg::OnUnitChange() {
    const int selected = curSel(kUnitListId);
    if (selected < 0) return;
    unitIndex_ = selected;
    showSensitivity();
    if (monitor::sensitivityShown(unitIndex_)) {
        const float factor = current_ >= 0 && current_ < static_cast<int>(copies_.size())
                                 ? copies_[static_cast<std::size_t>(current_)].factor
                                 : 1.0f;
        setItemText(kSensitivityId, monitor::formatText("%G", static_cast<double>(factor)));
        setItemText(kSensitivityLabelId, sensitivityLabel_);
    }
    setRangeUnits();
    // A unit without a default gives an empty optional, and sensitivity_ keeps its number.
    if (const std::optional<float> start = monitor::defaultSensitivity(unitIndex_)) sensitivity_ = *start;
    updateData(false);
}

void CDisplayParamDlg::OnAllSame() {
    if (updateData(true) && allSame_ == ui::kChecked) {
        for (monitor::DisplayParamCopy& copy : copies_) storeInto(copy);
    }
    // The box is asked directly, so the channel list follows it even when updateData(true) failed.
    // While it is checked one set of values serves all copies, and choosing a channel has no
    // purpose.
    enableItem(kChannelListId, isDlgButtonChecked(kAllSameId) != ui::kChecked);
}

void CDisplayParamDlg::onOK() {
    if (!updateData(true)) return;
    if (max_ == min_) {
        refuseEqualBounds();
        return;
    }
    storeShown();
    // Zero has a message of its own and is therefore tested before the general range, whose
    // message names both limits.
    if (sweepSeconds_ == 0) {
        ui::showString(monitor::kSweepZeroString);
        return;
    }
    if (!monitor::sweepSecondsAccepted(sweepSeconds_)) {
        ui::showFramework(ui::kMsgIntRange, {std::to_string(monitor::kMinSweepSeconds),
                                             std::to_string(monitor::kMaxSweepSeconds)});
        gotoDlgCtrl(kSweepId);
        // From 0 to -1 selects the whole text, so typing replaces the refused number.
        setEditSel(kSweepId, 0, -1);
        return;
    }
    endDialog(ui::IDOK);
}

std::optional<DisplayParamResult> runDisplayParamDialog(std::vector<monitor::DisplayParamCopy> copies,
                                                        int sweepSeconds, QWidget* parent) {
    // A negative value is raised to 0 before the cast, since -1 would otherwise become 4294967295
    // seconds. onOK then refuses the 0 until another time is entered.
    CDisplayParamDlg dlg(std::move(copies), static_cast<std::uint32_t>(std::max(sweepSeconds, 0)), parent);
    if (ui::runModal(dlg) != ui::IDOK) return std::nullopt;
    return DisplayParamResult{dlg.copies(), static_cast<int>(dlg.sweepSeconds())};
}
