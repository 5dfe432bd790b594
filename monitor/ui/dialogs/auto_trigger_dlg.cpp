/*
 * Everything this dialog edits passes through values_. A cached trigger, a preset file or the
 * controls fill it, updateData moves it between members and controls by way of doDataExchange, and
 * settingValues hands it out. Opening the dialog fills the lists and loads the first cached
 * trigger; picking another line matches it against the presets and reloads the fields. Method and
 * level changes touch only part of the controls, so typed text elsewhere survives. The three
 * action buttons meet in SendTriggerAction, which reads and checks the controls before the dialog
 * may end.
 */
#include "monitor/ui/dialogs/auto_trigger_dlg.h"

#include "monitor/core/config/channel_names.h"
#include "platform/text/printf_format.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;
using Dlg = CAutoTriggerDlg;

// Captions that never change share kStaticId. The threshold and channel captions have ids of their
// own and start empty, because doDataExchange writes their text from the label members.
constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "触发器：", {7, 10, 50, 10}},
    {Dlg::kTriggerListId, ControlKind::ListBox, "", {7, 25, 115, 301}},
    {ui::kStaticId, ControlKind::Static, "触发方式：", {132, 10, 50, 10}},
    {Dlg::kMethodListId, ControlKind::DropList, "", {185, 8, 110, 80}},
    {ui::kStaticId, ControlKind::Static, "检测级别：", {132, 28, 50, 10}},
    {Dlg::kLevelListId, ControlKind::DropList, "", {185, 26, 110, 80}},
    {ui::kStaticId, ControlKind::Static, "滤波器：", {132, 46, 50, 10}},
    {Dlg::kFilterListId, ControlKind::DropList, "", {185, 44, 110, 100}},
    {ui::kStaticId, ControlKind::GroupBox, "参数", {128, 62, 279, 30}},
    {ui::kStaticId, ControlKind::Static, "最大事件长度(秒)：", {136, 75, 78, 10}},
    {Dlg::kMaxEventId, ControlKind::Edit, "", {216, 73, 50, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "STA/LTA STA-LTA", {128, 96, 279, 84}},
    {ui::kStaticId, ControlKind::Static, "长窗长度(秒)：", {136, 110, 70, 10}},
    {Dlg::kLongWindowId, ControlKind::Edit, "", {208, 108, 50, 13}},
    {ui::kStaticId, ControlKind::Static, "短窗长度(秒)：", {268, 110, 75, 10}},
    {Dlg::kShortWindowId, ControlKind::Edit, "", {345, 108, 50, 13}},
    {ui::kStaticId, ControlKind::Static, "验证窗长度(秒)：", {136, 128, 70, 10}},
    {Dlg::kVerifyWindowId, ControlKind::Edit, "", {208, 126, 50, 13}},
    {ui::kStaticId, ControlKind::Static, "结束窗长度(秒)：", {268, 128, 75, 10}},
    {Dlg::kEndWindowId, ControlKind::Edit, "", {345, 126, 50, 13}},
    {Dlg::kTriggerLabelId, ControlKind::Static, "", {136, 146, 70, 10}},
    {Dlg::kTriggerThresholdId, ControlKind::Edit, "", {208, 144, 50, 13}},
    {Dlg::kVerifyLabelId, ControlKind::Static, "", {268, 146, 75, 10}},
    {Dlg::kVerifyThresholdId, ControlKind::Edit, "", {345, 144, 50, 13}},
    {Dlg::kEndLabelId, ControlKind::Static, "", {136, 164, 70, 10}},
    {Dlg::kEndThresholdId, ControlKind::Edit, "", {208, 162, 50, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "电平触发", {128, 184, 279, 50}},
    {ui::kStaticId, ControlKind::Static, "触发阈值(gal)：", {136, 198, 70, 10}},
    {Dlg::kLevelTriggerId, ControlKind::Edit, "", {208, 196, 50, 13}},
    {ui::kStaticId, ControlKind::Static, "结束阈值(gal)：", {268, 198, 75, 10}},
    {Dlg::kLevelEndId, ControlKind::Edit, "", {345, 196, 50, 13}},
    {ui::kStaticId, ControlKind::Static, "结束窗长度(秒)：", {136, 216, 70, 10}},
    {Dlg::kLevelEndWindowId, ControlKind::Edit, "", {208, 214, 50, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "投票", {128, 238, 279, 52}},
    {Dlg::kVerticalLabelId, ControlKind::Static, "", {136, 252, 70, 10}},
    {Dlg::kVerticalVotesId, ControlKind::Edit, "", {208, 250, 50, 13}},
    {Dlg::kEastWestLabelId, ControlKind::Static, "", {268, 252, 75, 10}},
    {Dlg::kEastWestVotesId, ControlKind::Edit, "", {345, 250, 50, 13}},
    {Dlg::kNorthSouthLabelId, ControlKind::Static, "", {136, 270, 70, 10}},
    {Dlg::kNorthSouthVotesId, ControlKind::Edit, "", {208, 268, 50, 13}},
    {ui::kStaticId, ControlKind::Static, "总票数:", {268, 270, 75, 10}},
    {Dlg::kTotalVotesId, ControlKind::Edit, "", {345, 268, 50, 13}},
    {Dlg::kAddId, ControlKind::PushButton, "增加", {88, 341, 50, 14}},
    {Dlg::kModifyId, ControlKind::PushButton, "修改", {147, 341, 50, 14}},
    {Dlg::kDeleteId, ControlKind::PushButton, "删除", {208, 341, 50, 14}},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {267, 341, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置自动触发参数", 414, 362, kControls};

// List entries, in list order.
constexpr int kMethodStrings[] = {204, 203, 334, 468};  // level, STA/LTA, both, STA-LTA
// The position in this array is the level number: it is stored in values_.level and passed to
// ReadPreset, so reordering the entries would pair a name with another level's file.
constexpr int kLevelStrings[] = {225, 226, 227, 228, 300};
// The list position is stored as values_.filter, which SendTriggerAction accepts only from 0 to
// kFilterCount - 1.
constexpr int kFilterStrings[] = {271, 272, 273, 274, 511, 512, 513, 514};
constexpr int kTriggerLineString = 259;  // "触发器%d"
constexpr int kOpenFailedString = 219;   // "打开文件失败！"

// A float member's range check: the framework's range message with both bounds.
void floatRange(ui::DataExchange& dx, float value, float low, float high) {
    // Members are checked only while the controls are being read. After a first failure the later
    // checks stay quiet, so the user hears about one field at a time.
    if (!dx.saving() || dx.failed()) return;
    // Both bounds are allowed: with low 0, an entry of 0 passes. Written as a negated "inside"
    // test so that NaN, for which each comparison is false, is refused too.
    if (!(value >= low && value <= high))
        dx.failWith(ui::kMsgIntRange, ui::formatDialogNumber(low), ui::formatDialogNumber(high));
}

}  // namespace

const ui::DialogTemplate& CAutoTriggerDlg::dialogTemplateData() {
    return kTemplate;
}

// The handlers are only registered here; the cache and the channel names are first read in
// onInitDialog.
CAutoTriggerDlg::CAutoTriggerDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent), appFolder_(given.appFolder) {
    onNotify(kTriggerListId, ui::Notify::SelChange, [this] { OnSelectTrigger(); });
    onNotify(kMethodListId, ui::Notify::SelChange, [this] { OnMethodChanged(); });
    onNotify(kLevelListId, ui::Notify::SelChange, [this] { OnLevelChanged(); });
    onCommand(kAddId, [this] { OnAddTrigger(); });
    onCommand(kModifyId, [this] { OnModifyTrigger(); });
    onCommand(kDeleteId, [this] { OnDeleteTrigger(); });
}

// The lists and channel captions have to be ready before FillTriggerList, because its
// updateData(false) selects list entries by position and writes the captions.
bool CAutoTriggerDlg::onInitDialog() {
    for (const int id : kLevelStrings) addString(kLevelListId, ui::stringText(id));
    for (const int id : kFilterStrings) addString(kFilterListId, ui::stringText(id));
    for (const int id : kMethodStrings) addString(kMethodListId, ui::stringText(id));
    // The three names are used in the order vertical, east-west, north-south.
    const std::vector<monitor::ChannelNameEntry> names = monitor::ReadChannelNames(appFolder_, 3);
    verticalLabel_ = names[0].name + "：";
    eastWestLabel_ = names[1].name + "：";
    northSouthLabel_ = names[2].name + "：";
    // Matches cachedTriggerCount and cachedTrigger, which read sensor 0 as well.
    sensorIndex_ = 0;
    FillTriggerList();
    return true;
}

// Runs in both directions: updateData(false) shows the members, updateData(true) reads the
// controls back and applies the range checks.
void CAutoTriggerDlg::doDataExchange(ui::DataExchange& dx) {
    // The lists first: the checks below follow what the method's frame carries.
    dx.listIndex(kMethodListId, values_.method);
    dx.listIndex(kLevelListId, values_.level);
    dx.listIndex(kFilterListId, values_.filter);
    // Reading takes the highlighted line into selected_, and writing sets the highlight from it.
    // Code that changes the selection must therefore update selected_ before calling
    // updateData(false).
    dx.listIndex(kTriggerListId, selected_);
    // Taken after the method list has been exchanged, so when reading, the conditional checks
    // below follow the method now on screen and not the one that was loaded.
    const int checked = values_.method;

    dx.text(kMaxEventId, values_.maxEventSeconds);
    dx.uintRange(values_.maxEventSeconds, monitor::kMinEventSeconds, monitor::kMaxEventSeconds);
    dx.text(kEndWindowId, values_.endWindow);
    floatRange(dx, values_.endWindow, monitor::kMinEndWindowSeconds, monitor::kMaxWindowSeconds);
    dx.text(kLongWindowId, values_.longWindow);
    floatRange(dx, values_.longWindow, 0.0F, monitor::kMaxWindowSeconds);
    dx.text(kShortWindowId, values_.shortWindow);
    floatRange(dx, values_.shortWindow, 0.0F, monitor::kMaxWindowSeconds);
    dx.text(kVerifyWindowId, values_.verifyWindow);
    floatRange(dx, values_.verifyWindow, 0.0F, monitor::kMaxWindowSeconds);

    dx.text(kTotalVotesId, values_.totalVotes);
    dx.uintRange(values_.totalVotes, 0, monitor::kMaxVotes);
    dx.text(kVerticalVotesId, values_.verticalVotes);
    dx.uintRange(values_.verticalVotes, 0, monitor::kMaxVotes);
    dx.text(kNorthSouthVotesId, values_.northSouthVotes);
    dx.uintRange(values_.northSouthVotes, 0, monitor::kMaxVotes);
    dx.text(kEastWestVotesId, values_.eastWestVotes);
    dx.uintRange(values_.eastWestVotes, 0, monitor::kMaxVotes);

    dx.text(kLevelTriggerId, values_.levelTriggerGal);
    // The level thresholds are exchanged for each method but range-checked only for methods that
    // use them, so a leftover value out of range does not block the others.
    if (monitor::usesLevelThresholds(checked))
        dx.uintRange(values_.levelTriggerGal, 0, monitor::kMaxLevelGal);
    dx.text(kLevelEndId, values_.levelEndGal);
    if (monitor::usesLevelThresholds(checked)) dx.uintRange(values_.levelEndGal, 0, monitor::kMaxLevelGal);

    dx.text(kVerticalLabelId, verticalLabel_);
    dx.text(kEastWestLabelId, eastWestLabel_);
    dx.text(kNorthSouthLabelId, northSouthLabel_);
    dx.text(kTriggerLabelId, triggerLabel_);
    dx.text(kEndLabelId, endLabel_);
    dx.text(kVerifyLabelId, verifyLabel_);

    dx.text(kLevelEndWindowId, values_.levelEndWindow);
    // Narrower than the condition on the two level thresholds: this window is checked for the pure
    // level method alone.
    if (checked == monitor::kMethodLevel)
        floatRange(dx, values_.levelEndWindow, 0.0F, monitor::kMaxWindowSeconds);
    const bool thresholds = monitor::usesStaLtaFields(checked);
    // The three threshold edits are shared between methods, and their upper bound changes with the
    // method chosen.
    const float highest = monitor::maxThreshold(checked);
    dx.text(kVerifyThresholdId, values_.verifyThreshold);
    if (thresholds) floatRange(dx, values_.verifyThreshold, 0.0F, highest);
    dx.text(kEndThresholdId, values_.endThreshold);
    if (thresholds) floatRange(dx, values_.endThreshold, 0.0F, highest);
    dx.text(kTriggerThresholdId, values_.triggerThreshold);
    if (thresholds) floatRange(dx, values_.triggerThreshold, 0.0F, highest);
}

void CAutoTriggerDlg::onOK() {}

// Gives 0 when there is no cache or no sensor 0. Staying below this count is thus also what guards
// the unchecked pointers in cachedTrigger.
int CAutoTriggerDlg::cachedTriggerCount() const {
    const monitor::SensorParamRecord* sensor = cache() != nullptr ? cache()->sensor(0) : nullptr;
    return sensor != nullptr ? sensor->storedTriggerCount() : 0;
}

// Requires 0 <= k < cachedTriggerCount(); nothing is checked here. The result refers into the
// cache and is no copy.
const monitor::TriggerEntry& CAutoTriggerDlg::cachedTrigger(int k) const {
    return cache()->sensor(0)->triggers[static_cast<std::size_t>(k)];
}

// Line k of the list stands for entry k of the cache. OnSelectTrigger and settingValues use the
// line as a cache index, so the entries must be added in cache order and without gaps.
void CAutoTriggerDlg::FillTriggerList() {
    resetContent(kTriggerListId);
    // The labels of the ratio thresholds, also while the first trigger is a level trigger,
    // whose method leaves the labels as they are.
    setThresholdLabels(monitor::kNoTriggerLabels);
    const int count = cachedTriggerCount();
    // With no cached trigger the fields still have to be written once, or the captions would stay
    // empty. The enabling is left as the template made it.
    if (count == 0) {
        updateData(false);
        return;
    }
    for (int k = 0; k < count; ++k) {
        // The line shows the trigger's own number, not its position: a first entry numbered 3
        // reads "触发器3", or just "3" if the format string cannot be applied.
        const std::int16_t number = cachedTrigger(k).triggerNumber;
        addString(kTriggerListId, text::formatPrintf(ui::stringText(kTriggerLineString), {number})
                                      .value_or(std::to_string(number)));
    }
    // The first trigger's values are shown without selecting its line: selected_ is not set here,
    // so modify and delete do nothing until a line is picked.
    MatchPreset(0);
    LoadTrigger(0);
}

// MatchPreset has to run first: the level it leaves in values_ is shown by updateData and decides
// in EnableTriggerControls which fields are locked.
void CAutoTriggerDlg::LoadTrigger(int k) {
    monitor::loadTrigger(cachedTrigger(k), values_);
    // The captions are set before updateData(false), which writes them to the controls. A method
    // without captions of its own keeps the present ones.
    if (const auto labels = monitor::thresholdLabels(values_.method)) setThresholdLabels(*labels);
    updateData(false);
    EnableTriggerControls();
}

// Sets only values_.level; showing it is left to LoadTrigger.
void CAutoTriggerDlg::MatchPreset(int k) {
    const monitor::TriggerEntry& entry = cachedTrigger(k);
    // Presets are compared only with entries that use ratio thresholds. For other kinds
    // values_.level keeps the value it had.
    if (!monitor::usesRatioThresholds(entry.kind)) return;
    for (int level = 0; level < monitor::kPresetLevelCount; ++level) {
        // A level whose file cannot be used is reported by ReadPreset and skipped, so one call can
        // show several messages. The first match wins: if levels 1 and 2 held equal presets, 1
        // would be shown.
        const monitor::PresetFile file = ReadPreset(level);
        if (file.status == monitor::PresetStatus::Read && monitor::presetMatches(file.preset, entry)) {
            values_.level = level;
            return;
        }
    }
    values_.level = monitor::kCustomLevel;
}

// The result is returned even after the message, so callers must test the status before using the
// preset.
monitor::PresetFile CAutoTriggerDlg::ReadPreset(int level) {
    const monitor::PresetFile file = monitor::readTriggerPreset(appFolder_, level);
    if (file.status != monitor::PresetStatus::Read) {
        ui::messageBox(std::string(ui::stringText(kOpenFailedString)) + "\n" +
                           monitor::triggerPresetPath(appFolder_, level).string(),
                       ui::MessageButtons::Ok, ui::MessageIcon::Default, kOpenFailedString);
    }
    return file;
}

// Applies the locking that follows from method and level together, so both must be up to date in
// values_. When the rules give no answer for the pair, each control keeps its state.
void CAutoTriggerDlg::EnableTriggerControls() {
    const std::optional<monitor::TriggerEnabling> e = monitor::triggerEnabling(values_.method, values_.level);
    if (!e) return;
    for (const int id : kStaLtaIds) enableItem(id, e->staLtaFields);
    enableItem(kFilterListId, e->filterAndMaxLength);
    enableItem(kMaxEventId, e->filterAndMaxLength);
    enableItem(kLevelListId, e->levelList);
    enableItem(kLevelTriggerId, e->levelThresholds);
    enableItem(kLevelEndId, e->levelThresholds);
    enableItem(kLevelEndWindowId, e->levelEndWindow);
}

// The part of the locking that a level change affects. The level thresholds, their end window and
// the level list itself are not touched.
void CAutoTriggerDlg::enableStaLtaFields(bool enable) {
    for (const int id : kStaLtaIds) enableItem(id, enable);
    enableItem(kFilterListId, enable);
    enableItem(kMaxEventId, enable);
}

// Changes the members only. The caller has to bring them to the screen, LoadTrigger through
// updateData and OnMethodChanged through setItemText.
void CAutoTriggerDlg::setThresholdLabels(const monitor::ThresholdLabels& labels) {
    triggerLabel_ = ui::stringText(labels.trigger);
    endLabel_ = ui::stringText(labels.end);
    verifyLabel_ = ui::stringText(labels.verify);
}

// Loading the line replaces what was typed for the previous one; those edits are not kept.
void CAutoTriggerDlg::OnSelectTrigger() {
    const int line = curSel(kTriggerListId);
    if (line < 0 || line >= cachedTriggerCount()) return;
    // Must come before LoadTrigger: its updateData(false) sets the list from selected_, and an old
    // value would move the highlight back to the previous line.
    selected_ = line;
    MatchPreset(line);
    LoadTrigger(line);
}

void CAutoTriggerDlg::OnMethodChanged() {
    const int method = curSel(kMethodListId);
    if (method < 0) return;
    // Stored before EnableTriggerControls, which takes the method from values_ and not from the
    // list.
    values_.method = method;
    // Only the labels and the enabling change: what the user typed into the fields stays.
    if (const auto labels = monitor::thresholdLabels(method)) {
        setThresholdLabels(*labels);
        setItemText(kTriggerLabelId, triggerLabel_);
        setItemText(kEndLabelId, endLabel_);
        setItemText(kVerifyLabelId, verifyLabel_);
    }
    EnableTriggerControls();
}

void CAutoTriggerDlg::OnLevelChanged() {
    const int level = curSel(kLevelListId);
    if (level < 0) return;
    if (level < monitor::kPresetLevelCount) {
        const monitor::PresetFile file = ReadPreset(level);
        if (file.status != monitor::PresetStatus::Read) {
            // Nothing of a file that cannot be used: the previous level stays chosen.
            setCurSel(kLevelListId, values_.level);
            return;
        }
        // Stored only once the file has been read, so that the failure path above still has the
        // previous level to go back to.
        values_.level = level;
        monitor::applyPreset(file.preset, values_);
        // Show the preset's fields; the others keep what the user typed.
        ui::DataExchange dx(*this, false);
        dx.text(kMaxEventId, values_.maxEventSeconds);
        dx.text(kEndWindowId, values_.endWindow);
        dx.text(kLongWindowId, values_.longWindow);
        dx.text(kShortWindowId, values_.shortWindow);
        dx.text(kVerifyWindowId, values_.verifyWindow);
        dx.text(kTriggerThresholdId, values_.triggerThreshold);
        dx.text(kVerifyThresholdId, values_.verifyThreshold);
        dx.text(kEndThresholdId, values_.endThreshold);
        dx.listIndex(kFilterListId, values_.filter);
        // The fields now show a named preset, so they are locked; editing them would make the
        // level's name untrue.
        enableStaLtaFields(false);
    } else {
        // The custom level reads no file. The fields keep their present contents, for example
        // those of the preset chosen before, and are opened for editing.
        values_.level = level;
        enableStaLtaFields(true);
    }
}

void CAutoTriggerDlg::OnAddTrigger() {
    SendTriggerAction(monitor::TriggerActionSetting::kAdd);
}

void CAutoTriggerDlg::OnModifyTrigger() {
    SendTriggerAction(monitor::TriggerActionSetting::kModify);
}

void CAutoTriggerDlg::OnDeleteTrigger() {
    SendTriggerAction(monitor::TriggerActionSetting::kDelete);
}

// The common path of the three buttons. Each early return leaves the dialog open and action_
// unchanged.
void CAutoTriggerDlg::SendTriggerAction(std::int16_t action) {
    // Refreshes values_ and selected_ from the controls, so the tests below judge what is on
    // screen; a failed check stops here.
    if (!updateData(true)) return;
    const bool selected = selected_ >= 0 && selected_ < cachedTriggerCount();
    // Adding needs no existing trigger, while modifying and deleting must name one.
    if (action != monitor::TriggerActionSetting::kAdd && !selected) return;
    // No kind or filter outside the wire's meaning is sent: the user chooses one first.
    if (values_.method < 0 || values_.method >= monitor::kTriggerMethodCount) {
        gotoDlgCtrl(kMethodListId);
        return;
    }
    if (values_.filter < 0 || values_.filter >= monitor::kFilterCount) {
        gotoDlgCtrl(kFilterListId);
        return;
    }
    // Set before the dialog ends, because settingValues builds its result from action_.
    action_ = action;
    endWithValues();
}

monitor::setting::TriggerAction CAutoTriggerDlg::settingValues() const {
    const bool selected = selected_ >= 0 && selected_ < cachedTriggerCount();
    const std::int16_t number = selected ? cachedTrigger(selected_).triggerNumber : 0;
    return {sensorIndex_, action_, number, values_};
}
