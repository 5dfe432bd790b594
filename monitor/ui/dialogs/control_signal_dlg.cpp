/*
 * Lets the user set the five control words of one sensor as a delay, a pulse width and a waveform
 * text each. Opening fills the sensor and model lists, creates the previews and loads sensor 0; a
 * later sensor or model change unpacks five words into groups_ and the previews, and
 * updateData(false) brings groups_ to the edits. The control id arrays, groups_ and previews_ are
 * all indexed by SignalAction, so their orders must agree. settingValues() builds the result from
 * groups_, which updateData(true) refreshes from the edits.
 */
#include "monitor/ui/dialogs/control_signal_dlg.h"

#include "monitor/ui/dialogs/signal_preview_wnd.h"
#include "platform/text/printf_format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_service.h"
#include "protocol/reply_payloads.h"

namespace {

using ui::ControlKind;
using Dlg = CControlSignalDlg;
using monitor::SignalAction;

// Each frame is 42 units high on a step of 46, which leaves 4 units between groups: group 0 starts
// at 26, group 4 at 26 + 4 * 46 = 210 and ends at 252.
constexpr int kGroupTop = 26;
constexpr int kGroupStep = 46;
// Must equal the number of entries in group(): a longer list does not compile, while a shorter one
// leaves blank controls at the end.
constexpr std::size_t kGroupControls = 11;

// One action's group: its frame, labels, edits, preview button and preview area, all below the
// frame's top line (which runs under the title) and above its bottom line.
constexpr std::array<ui::ControlTemplate, kGroupControls> group(int k, std::string_view title) {
    const int y = kGroupTop + k * kGroupStep;
    return {{
        {ui::kStaticId, ControlKind::GroupBox, title, {7, y, 370, 42}},
        {ui::kStaticId, ControlKind::Static, "启动延迟:", {13, y + 13, 36, 10}},
        {Dlg::kDelayIds[k], ControlKind::Edit, "", {50, y + 11, 24, 13}},
        {ui::kStaticId, ControlKind::Static, "(秒)", {76, y + 13, 18, 10}},
        {ui::kStaticId, ControlKind::Static, "脉冲宽度:", {96, y + 13, 36, 10}},
        {Dlg::kWidthIds[k], ControlKind::Edit, "", {133, y + 11, 24, 13}},
        {ui::kStaticId, ControlKind::Static, "(秒)", {159, y + 13, 18, 10}},
        {ui::kStaticId, ControlKind::Static, "波形定义:", {13, y + 28, 36, 10}},
        {Dlg::kWaveformIds[k], ControlKind::Edit, "", {50, y + 26, 60, 13}},
        {Dlg::kPreviewButtonIds[k], ControlKind::PushButton, "预览", {115, y + 26, 30, 13}},
        {Dlg::kPlaceholderIds[k], ControlKind::Placeholder, "", {185, y + 11, 185, 28}},
    }};
}

constexpr auto kUnlock = group(0, "开摆");
constexpr auto kLock = group(1, "锁摆");
constexpr auto kZero = group(2, "调零");
constexpr auto kCalibrate = group(3, "标定");
constexpr auto kStop = group(4, "停止标定");

// 4 controls above the groups, 55 in them and 2 buttons make 61. kControls is evaluated at compile
// time, so one control too many fails the build, but one too few leaves an empty entry: change the
// size together with the list.
constexpr std::array<ui::ControlTemplate, 4 + 5 * kGroupControls + 2> controls() {
    std::array<ui::ControlTemplate, 4 + 5 * kGroupControls + 2> all{};
    std::size_t n = 0;
    all[n++] = {ui::kStaticId, ControlKind::Static, "选择地震计:", {7, 9, 50, 10}};
    all[n++] = {Dlg::kSensorListId, ControlKind::DropList, "", {58, 7, 100, 80}};
    all[n++] = {ui::kStaticId, ControlKind::Static, "信号模型:", {170, 9, 40, 10}};
    all[n++] = {Dlg::kModelListId, ControlKind::DropList, "", {212, 7, 100, 90}};
    for (const auto* g : {&kUnlock, &kLock, &kZero, &kCalibrate, &kStop}) {
        for (std::size_t i = 0; i < kGroupControls; ++i) all[n++] = (*g)[i];
    }
    // The buttons start at 26 + 230 + 2 = 258 and end at 272, inside the template's height of 278.
    const int y = kGroupTop + 5 * kGroupStep + 2;
    all[n++] = {ui::IDOK, ControlKind::PushButton, "确定", {260, y, 50, 14}, ui::kDefault};
    all[n++] = {ui::IDCANCEL, ControlKind::PushButton, "取消", {320, y, 50, 14}};
    return all;
}

constexpr auto kControls = controls();
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置地震计控制信号", 384,
                                       kGroupTop + 5 * kGroupStep + 22, kControls};

// Places each cached word by its SignalAction, so that the result has the index order of groups_
// and can be compared directly with a template file's words.
monitor::SignalWords cachedWords(const monitor::SensorParamRecord& s) {
    monitor::SignalWords words{};
    words[static_cast<std::size_t>(SignalAction::Unlock)] = s.unlockSignal;
    words[static_cast<std::size_t>(SignalAction::Lock)] = s.lockSignal;
    words[static_cast<std::size_t>(SignalAction::Zero)] = s.zeroSignal;
    words[static_cast<std::size_t>(SignalAction::Calibrate)] = s.calibrationSignal;
    words[static_cast<std::size_t>(SignalAction::StopCalibrating)] = s.stopCalibrationSignal;
    return words;
}

}  // namespace

const ui::DialogTemplate& CControlSignalDlg::dialogTemplateData() {
    return kTemplate;
}

CControlSignalDlg::CControlSignalDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent), appFolder_(given.appFolder) {
    onNotify(kSensorListId, ui::Notify::SelChange, [this] { OnSensorChange(); });
    onNotify(kModelListId, ui::Notify::SelChange, [this] { OnModelChange(); });
    // k is captured by value, so each button keeps its own action after the loop has ended.
    for (int k = 0; k < monitor::kSignalActionCount; ++k)
        onCommand(kPreviewButtonIds[k], [this, k] { OnPreview(static_cast<SignalAction>(k)); });
}

// Bounds the accesses to cache()->sensor() in this class: without a cache it is 0, so neither the
// loop in onInitDialog nor LoadSignals reaches the null pointer.
int CControlSignalDlg::sensorLines() const {
    return cache() != nullptr ? cache()->clampedSensorCount() : 0;
}

bool CControlSignalDlg::onInitDialog() {
    const std::string_view lineFormat = ui::stringText(kSensorLineString);
    for (int s = 0; s < sensorLines(); ++s) {
        const monitor::SensorParamRecord& sensor = *cache()->sensor(s);
        // The last component's channel only when the count names one of the three slots.
        const std::int32_t count = sensor.accelerometerComponentCount();
        // With a count of 3 the line shows the channels of slots 0 and 2; with a count of 0 or one
        // above the slots it shows the first channel twice.
        const std::int32_t first = sensor.accelerometerChannel(0);
        const std::int32_t last = count >= 1 && count <= monitor::kAccelerometerComponents
                                      ? sensor.accelerometerChannel(count - 1)
                                      : first;
        // A format that cannot be applied is shown as it stands, so the list still gets one line
        // per sensor and a line's index stays the sensor number.
        addString(kSensorListId,
                  text::formatPrintf(lineFormat, {first, last}).value_or(std::string(lineFormat)));
    }
    for (const int id : monitor::kSignalModelStrings) addString(kModelListId, ui::stringText(id));
    // The previews must exist before LoadSignals, because UnpackWord hands them their patterns
    // without a null check. The lists are filled earlier too, so that the selections written by
    // LoadSignals have lines to land on.
    CreatePreviews();
    sensorSelection_ = 0;
    LoadSignals(sensorSelection_);
    return true;
}

void CControlSignalDlg::CreatePreviews() {
    for (std::size_t k = 0; k < previews_.size(); ++k) {
        // The dialog is the preview's Qt parent and deletes it, so previews_ holds plain pointers.
        auto* preview = new CSignalPreviewWnd(this);
        preview->setObjectName(QString::number(kPreviewWindowIds[k]));
        preview->setGeometry(itemRect(kPlaceholderIds[k]));
        preview->show();
        previews_[k] = preview;
    }
}

// Replaces whatever the groups held with one sensor's cached words. The caller sets
// sensorSelection_ first, since updateData(false) also writes it back to the sensor list.
void CControlSignalDlg::LoadSignals(int sensorNumber) {
    const monitor::SensorParamRecord* sensor =
        sensorNumber >= 0 && sensorNumber < sensorLines() ? cache()->sensor(sensorNumber) : nullptr;
    if (sensor == nullptr) {
        // No sensor: the groups stay empty and OK sends nothing.
        sensorSelection_ = -1;
        updateData(false);
        return;
    }
    const monitor::SignalWords words = cachedWords(*sensor);
    // The control mode alone settles the model in some cases; a negative result means that the
    // five words have to be compared with the template files.
    modelSelection_ = monitor::signalModelOfMode(sensor->controlMode);
    if (modelSelection_ < 0) modelSelection_ = IdentifyTemplate(words);
    UnpackWords(words);
    updateData(false);
}

// The preview gets its pattern at once, but the edits change only with the next updateData(false),
// which the callers run after all five words are unpacked.
void CControlSignalDlg::UnpackWord(std::uint32_t word, SignalAction action) {
    const monitor::SignalGroupValues v = monitor::unpackControlWord(word);
    Group& g = groups_[static_cast<std::size_t>(action)];
    g.startDelay = v.startDelay;
    g.pulseWidth = v.pulseWidth;
    g.waveform = monitor::waveformText(v.pattern);
    previews_[static_cast<std::size_t>(action)]->SetPattern(v.pattern);
}

void CControlSignalDlg::UnpackWords(const monitor::SignalWords& words) {
    for (int k = 0; k < monitor::kSignalActionCount; ++k)
        UnpackWord(words[static_cast<std::size_t>(k)], static_cast<SignalAction>(k));
}

// File n stands for model kCustomSignalModel + n, and reading stops at the first match; file 0 is
// not compared. A file that cannot be read is reported by ReadSignalTemplate and passed over, and
// without a match the model is the custom one.
int CControlSignalDlg::IdentifyTemplate(const monitor::SignalWords& cached) {
    // The first of the makers' files holding exactly these words.
    for (int file = 1; file < monitor::kSignalTemplateCount; ++file) {
        const std::optional<monitor::SignalWords> words = ReadSignalTemplate(file);
        if (words && *words == cached) return file + monitor::kCustomSignalModel;
    }
    return monitor::kCustomSignalModel;
}

// Shows the failure message itself, so a caller just tests for an empty result and needs no
// message of its own.
std::optional<monitor::SignalWords> CControlSignalDlg::ReadSignalTemplate(int file) {
    const std::filesystem::path path = monitor::signalTemplatePath(appFolder_, file);
    const monitor::SignalTemplateResult read = monitor::readSignalTemplate(path);
    if (read.status == monitor::SignalTemplateStatus::Read) return read.words;
    ui::messageBox(std::string(ui::stringText(kBadFileString)) + "\n" + path.string(), ui::MessageButtons::Ok,
                   ui::MessageIcon::Default, kBadFileString);
    return std::nullopt;
}

// Reads the list directly and not through updateData(true): an out-of-range number typed for the
// previous sensor then cannot block the change, and the new sensor's words overwrite it.
void CControlSignalDlg::OnSensorChange() {
    sensorSelection_ = curSel(kSensorListId);
    if (sensorSelection_ >= 0 && sensorSelection_ < monitor::kSensorRecordCount)
        LoadSignals(sensorSelection_);
}

// updateData(true) fetches the chosen model together with the edits typed so far. A model without
// a template file, or a file that cannot be read, leaves those values in place; otherwise all five
// groups are replaced.
void CControlSignalDlg::OnModelChange() {
    if (!updateData(true)) return;
    const int file = monitor::signalTemplateOfModel(modelSelection_);
    if (file < 0) return;
    const std::optional<monitor::SignalWords> words = ReadSignalTemplate(file);
    if (!words) return;
    UnpackWords(*words);
    updateData(false);
}

// The exchange first brings the typed text into groups_. It checks every group, so an out-of-range
// number in any of them stops the preview.
void CControlSignalDlg::OnPreview(SignalAction action) {
    if (!updateData(true)) return;
    const std::size_t k = static_cast<std::size_t>(action);
    previews_[k]->SetPattern(monitor::parseWaveform(groups_[k].waveform));
}

// Serves both directions: updateData(false) fills the controls and updateData(true) reads them.
// Each range check follows the exchange of its own edit so that it tests the fresh value; a start
// delay of 128, for example, is refused.
void CControlSignalDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kSensorListId, sensorSelection_);
    dx.listIndex(kModelListId, modelSelection_);
    for (std::size_t k = 0; k < groups_.size(); ++k) {
        Group& g = groups_[k];
        dx.text(kDelayIds[k], g.startDelay);
        dx.intRange(g.startDelay, 0, monitor::kMaxStartDelay);
        dx.text(kWidthIds[k], g.pulseWidth);
        dx.intRange(g.pulseWidth, 0, monitor::kMaxPulseWidth);
        dx.text(kWaveformIds[k], g.waveform);
        dx.maxChars(g.waveform, monitor::kWaveformSteps);
    }
}

// LoadSignals sets sensorSelection_ to -1 when it finds no record, and that value fails here.
bool CControlSignalDlg::checkValues() {
    // Without a sensor there is nothing to set.
    return sensorSelection_ >= 0 && sensorSelection_ < sensorLines();
}

// Parses the waveform text again instead of taking the preview's pattern, so text that was not
// previewed is handed over too.
monitor::setting::ControlSignal CControlSignalDlg::settingValues() const {
    monitor::setting::ControlSignal v;
    v.sensor = sensorSelection_;
    v.model = modelSelection_;
    for (std::size_t k = 0; k < groups_.size(); ++k) {
        const Group& g = groups_[k];
        v.groups[k] = {g.startDelay, g.pulseWidth, monitor::parseWaveform(g.waveform)};
    }
    return v;
}
