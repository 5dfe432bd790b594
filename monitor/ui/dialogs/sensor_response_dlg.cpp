/*
 * Edits the response parameters of one sensor, taken from the cache or from a template file, and
 * either hands them to the settings or saves them to a file. All sources fill response_; the edits
 * show it through doDataExchange and the two grids through FillPoleZeroGrid. Reading back needs an
 * order: the exchange first, because it delivers the pole and zero counts, then the grids, whose
 * rows are read up to those counts. Copies of what was last shown let untouched fields keep their
 * exact values instead of the rounded text.
 */
#include "monitor/ui/dialogs/sensor_response_dlg.h"

#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/config_files.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/settings/sensor_response_file.h"
#include "monitor/ui/dialogs/dialog_grid.h"
#include "platform/text/printf_format.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;
using Dlg = CSensorResponseDlg;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "参数模版：", {7, 9, 44, 10}},
    {Dlg::kTemplateId, ControlKind::DropList, "", {52, 7, 90, 120}},
    {ui::kStaticId, ControlKind::GroupBox, "灵敏度(cnt/gal)", {7, 26, 128, 62}},
    {Dlg::kLabelIds[0][0], ControlKind::Static, "垂直向：", {13, 40, 56, 10}},
    {Dlg::kSensitivityIds[0], ControlKind::Edit, "", {72, 38, 56, 13}},
    {Dlg::kLabelIds[1][0], ControlKind::Static, "东西向：", {13, 56, 56, 10}},
    {Dlg::kSensitivityIds[1], ControlKind::Edit, "", {72, 54, 56, 13}},
    {Dlg::kLabelIds[2][0], ControlKind::Static, "北南向：", {13, 72, 56, 10}},
    {Dlg::kSensitivityIds[2], ControlKind::Edit, "", {72, 70, 56, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "阻尼", {141, 26, 128, 62}},
    {Dlg::kLabelIds[0][1], ControlKind::Static, "垂直向：", {147, 40, 56, 10}},
    {Dlg::kDampingIds[0], ControlKind::Edit, "", {206, 38, 56, 13}},
    {Dlg::kLabelIds[1][1], ControlKind::Static, "东西向：", {147, 56, 56, 10}},
    {Dlg::kDampingIds[1], ControlKind::Edit, "", {206, 54, 56, 13}},
    {Dlg::kLabelIds[2][1], ControlKind::Static, "北南向：", {147, 72, 56, 10}},
    {Dlg::kDampingIds[2], ControlKind::Edit, "", {206, 70, 56, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "自振频率(Hz)", {275, 26, 128, 62}},
    {Dlg::kLabelIds[0][2], ControlKind::Static, "垂直向：", {281, 40, 56, 10}},
    {Dlg::kFrequencyIds[0], ControlKind::Edit, "", {340, 38, 56, 13}},
    {Dlg::kLabelIds[1][2], ControlKind::Static, "东西向：", {281, 56, 56, 10}},
    {Dlg::kFrequencyIds[1], ControlKind::Edit, "", {340, 54, 56, 13}},
    {Dlg::kLabelIds[2][2], ControlKind::Static, "北南向：", {281, 72, 56, 10}},
    {Dlg::kFrequencyIds[2], ControlKind::Edit, "", {340, 70, 56, 13}},
    {ui::kStaticId, ControlKind::Static, "归一化值:", {160, 9, 44, 10}},
    {Dlg::kNormalisationId, ControlKind::Edit, "", {206, 7, 90, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "极点", {7, 94, 196, 150}},
    {ui::kStaticId, ControlKind::Static, "总数：", {13, 108, 30, 10}},
    {Dlg::kPoleCountId, ControlKind::Edit, "", {44, 106, 30, 13}, ui::kNumber},
    {Dlg::kPolePlaceholderId, ControlKind::Placeholder, "", {13, 124, 184, 114}},
    {ui::kStaticId, ControlKind::GroupBox, "零点", {207, 94, 196, 150}},
    {ui::kStaticId, ControlKind::Static, "总数：", {213, 108, 30, 10}},
    {Dlg::kZeroCountId, ControlKind::Edit, "", {244, 106, 30, 13}, ui::kNumber},
    {Dlg::kZeroPlaceholderId, ControlKind::Placeholder, "", {213, 124, 184, 114}},
    {ui::IDOK, ControlKind::PushButton, "发送", {200, 252, 50, 14}, ui::kDefault},
    {Dlg::kSaveId, ControlKind::PushButton, "保存", {270, 252, 50, 14}},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {340, 252, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "地震计仪器响应参数", 410, 274, kControls};

// One header row plus one row for each slot: 25 slots give 26 rows.
constexpr int kGridRows = monitor::kMaxResponsePolesZeros + 1;
constexpr int kRowHeaderString = 215;   // "序号"
constexpr int kRealHeaderString = 398;  // "实部"
constexpr int kImagHeaderString = 399;  // "虚部"

}  // namespace

const ui::DialogTemplate& CSensorResponseDlg::dialogTemplateData() {
    return kTemplate;
}

CSensorResponseDlg::CSensorResponseDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent), appFolder_(given.appFolder) {
    onNotify(kTemplateId, ui::Notify::SelChange, [this] { OnTemplateChange(); });
    onCommand(kSaveId, [this] { OnSave(); });
}

bool CSensorResponseDlg::onInitDialog() {
    // Added in template order, so the list index can be used directly as the template number in
    // OnTemplateChange.
    for (int n = 0; n < monitor::kResponseTemplateCount; ++n)
        addString(kTemplateId, monitor::responseTemplate(n).text);
    const std::vector<monitor::ChannelNameEntry> names = monitor::ReadChannelNames(appFolder_, 3);
    // labels_ holds three groups of three: sensitivity, damping and frequency, each with the same
    // channel names. Component 2 of group 1 lands at index 1 * 3 + 2 = 5. If fewer than three
    // names are read, the remaining labels stay empty and the template's own texts remain on
    // screen.
    for (std::size_t component = 0; component < 3 && component < names.size(); ++component) {
        for (std::size_t group = 0; group < 3; ++group)
            labels_[group * 3 + component] = names[component].name;
    }
    sensorNumber_ = 0;
    // The grids must exist before LoadCachedResponse fills them.
    CreateGrids();
    LoadCachedResponse();
    return true;
}

// Puts each grid over the rectangle of its placeholder control. A failed creation ends the setup
// at once, so the editing options and the tab order are set only when both grids exist.
void CSensorResponseDlg::CreateGrids() {
    if (!poles_.CreateGrid(itemRect(kPolePlaceholderId), this, kPoleGridId)) return;
    if (!zeros_.CreateGrid(itemRect(kZeroPlaceholderId), this, kZeroGridId)) return;
    for (CGridCtrl* grid : {&poles_, &zeros_}) {
        grid->SetEditEnabled(true);
        grid->SetDragDropEnabled(true);
    }
    // Each grid comes directly after its placeholder in the tab order, so the keyboard reaches it
    // where the template put the placeholder.
    QWidget::setTabOrder(item(kPolePlaceholderId), &poles_);
    QWidget::setTabOrder(item(kZeroPlaceholderId), &zeros_);
}

// Without a cache or a record for the sensor, response_ and the template selection keep their
// current values, and the grids and edits are still filled from them. With a record, the template
// is only preselected from the model and rate; the numbers come from the cache, not from the
// template file.
void CSensorResponseDlg::LoadCachedResponse() {
    if (cache() != nullptr) {
        if (const monitor::SensorParamRecord* sensor = cache()->sensor(sensorNumber_)) {
            templateSelection_ =
                monitor::responseTemplateFor(sensor->accelerometerModel(), sensor->currentRate);
            response_ = monitor::responseFromCache(*sensor);
        }
    }
    FillPoleZeroGrid(poles_, response_.poles, response_.poleCount);
    FillPoleZeroGrid(zeros_, response_.zeros, response_.zeroCount);
    updateData(false);
}

// Stores the whole list as the shown copy for this grid before any text is made, since
// ReadPoleZeroGrid later compares the cells against it. Row 0 holds the headers, so row r shows
// entry r - 1: row 3 shows values[2], with the real part in column 1 and the imaginary part in
// column 2.
void CSensorResponseDlg::FillPoleZeroGrid(CGridCtrl& grid, const monitor::PoleZeroList& values, int count) {
    (&grid == &poles_ ? shownPoles_ : shownZeros_) = values;
    const int rows = monitor::clampCount(count, monitor::kMaxResponsePolesZeros);
    const std::vector<std::string> headers = {std::string(monitor::monitorString(kRowHeaderString)),
                                              std::string(monitor::monitorString(kRealHeaderString)),
                                              std::string(monitor::monitorString(kImagHeaderString))};
    if (!dialog_grid::resetNumberedTable(grid, kGridRows, headers, rows)) return;
    for (int row = 1; row <= rows; ++row) {
        const monitor::PoleZero& pz = values[static_cast<std::size_t>(row - 1)];
        dialog_grid::putCell(grid, row, 1, monitor::poleZeroText(pz[0]));
        dialog_grid::putCell(grid, row, 2, monitor::poleZeroText(pz[1]));
    }
    dialog_grid::spreadValueColumns(grid);
}

// Rebuilds the list from the first `count` rows, so the count must already have come in through
// the exchange. Entries past it stay zero: lowering the count from 3 to 2 drops the third entry,
// and raising it to 4 reads row 4 as well.
void CSensorResponseDlg::ReadPoleZeroGrid(CGridCtrl& grid, monitor::PoleZeroList& values, int count) {
    // Ends a cell edit still in progress before the cells are read, so the loop does not run
    // beside an open editor.
    dialog_grid::endEditing(grid);
    // A separate copy, not the target list: `values` is cleared just below, and the earlier
    // numbers must survive that for the comparison.
    const monitor::PoleZeroList& shown = &grid == &poles_ ? shownPoles_ : shownZeros_;
    values = {};
    const int rows = monitor::clampCount(count, monitor::kMaxResponsePolesZeros);
    for (int row = 1; row <= rows; ++row) {
        monitor::PoleZero& pz = values[static_cast<std::size_t>(row - 1)];
        for (int col = 1; col <= 2; ++col) {
            const std::size_t part = static_cast<std::size_t>(col - 1);
            const float before = shown[static_cast<std::size_t>(row - 1)][part];
            const std::string text = dialog_grid::cellText(grid, row, col);
            // A cell left as it was shown keeps the value behind it, whatever its text reads as.
            pz[part] = text == monitor::poleZeroText(before)
                           ? before
                           : monitor::toSingle(monitor::leadingNumber(text));
        }
    }
}

void CSensorResponseDlg::doDataExchange(ui::DataExchange& dx) {
    // Taken only when showing, so during a save it still holds the numbers behind the texts the
    // user saw. Refreshing it on a save as well would lose that reference.
    if (!dx.saving()) shown_ = response_;
    // Handles both counts. The limit is tested only on a save that has not failed yet: 25 passes,
    // 26 is refused.
    const auto count = [&dx](int id, int& value) {
        dx.text(id, value);
        // Only 25 slots exist; 0 and below are left to the completeness check (silent).
        if (dx.saving() && !dx.failed() && value > monitor::kMaxResponsePolesZeros)
            dx.failWith(ui::kMsgIntRange, "1", std::to_string(monitor::kMaxResponsePolesZeros));
    };
    // An edit the user left as it was shown keeps the value behind it: six digits do not hold
    // every float, and an unchanged OK sends back what the instrument reported.
    const auto value = [this, &dx](int id, float& member, float shown) {
        dx.text(id, member);
        // dx.text has already put the rounded number into the member, and this puts the full one
        // back. With six digits 1234.5678 shows as 1234.57; if that text is unchanged, the member
        // becomes 1234.5678 again. The test compares texts, so retyping the same digits also
        // restores the old value.
        if (dx.saving() && !dx.failed() && itemText(id) == ui::formatDialogNumber(shown)) member = shown;
    };
    dx.listIndex(kTemplateId, templateSelection_);
    value(kSensitivityIds[1], response_.sensitivity[1], shown_.sensitivity[1]);
    value(kSensitivityIds[2], response_.sensitivity[2], shown_.sensitivity[2]);
    count(kPoleCountId, response_.poleCount);
    value(kSensitivityIds[0], response_.sensitivity[0], shown_.sensitivity[0]);
    count(kZeroCountId, response_.zeroCount);
    dx.text(kNormalisationId, response_.normalisation);
    value(kDampingIds[2], response_.damping[2], shown_.damping[2]);
    value(kDampingIds[0], response_.damping[0], shown_.damping[0]);
    value(kDampingIds[1], response_.damping[1], shown_.damping[1]);
    value(kFrequencyIds[1], response_.naturalFrequency[1], shown_.naturalFrequency[1]);
    value(kFrequencyIds[2], response_.naturalFrequency[2], shown_.naturalFrequency[2]);
    value(kFrequencyIds[0], response_.naturalFrequency[0], shown_.naturalFrequency[0]);
    for (std::size_t group = 0; group < 3; ++group) {
        for (std::size_t component = 0; component < 3; ++component) {
            std::string& label = labels_[group * 3 + component];
            // Statics show the channel names; reading them back changes nothing.
            if (!dx.saving() && !label.empty()) dx.text(kLabelIds[component][group], label);
        }
    }
}

// Shared by OK and by saving to a file, so both demand the same completeness. Call it only after a
// successful saving exchange, since the counts in response_ decide how many rows are read. It
// shows no message itself; the caller just gets false.
bool CSensorResponseDlg::readGridsAndCheck() {
    ReadPoleZeroGrid(poles_, response_.poles, response_.poleCount);
    ReadPoleZeroGrid(zeros_, response_.zeros, response_.zeroCount);
    return monitor::responseComplete(response_);
}

void CSensorResponseDlg::OnTemplateChange() {
    // Fetches the new list index along with all the other edits. If any field is refused, the
    // template is not loaded and the user can correct that field first.
    if (!updateData(true)) return;
    if (templateSelection_ < 0 || templateSelection_ >= monitor::kResponseTemplateCount) return;
    const std::filesystem::path file =
        monitor::configFolder(appFolder_) / std::string(monitor::responseTemplate(templateSelection_).file);
    const monitor::ResponseFileResult read = monitor::readSensorResponseFile(file);
    // A missing file is passed over without a message: the numbers on screen stay, although the
    // list already shows the new template.
    if (read.status == monitor::ResponseFileStatus::Missing) return;
    if (read.status == monitor::ResponseFileStatus::Malformed) {
        // Nothing of a broken template is taken.
        ui::showString(kBadFileString);
        return;
    }
    // Replaces the whole response, including whatever the exchange above has just read; cell edits
    // in the grids are overwritten too. response_ has to be set before the grids are filled and
    // before updateData(false), because both take their shown copies from it.
    response_ = read.response;
    FillPoleZeroGrid(poles_, response_.poles, response_.poleCount);
    FillPoleZeroGrid(zeros_, response_.zeros, response_.zeroCount);
    updateData(false);
}

// Saves what is on screen, not what was last loaded: the edits are read first, then the grids with
// the new counts. A refused field or an incomplete response ends it before the file chooser opens.
void CSensorResponseDlg::OnSave() {
    if (!updateData(true)) return;
    if (!readGridsAndCheck()) return;
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.filter = std::string(monitor::monitorString(kAllFilesFilterString));
    // Suggests a name in the program folder built from the sensor number; for sensor 0 it is
    // sens_0.cfg.
    request.defaultName = (appFolder_ / ("sens_" + std::to_string(sensorNumber_) + ".cfg")).string();
    const std::optional<std::string> path = ui::fileChooser().choose(this, request);
    if (!path) return;
    if (!monitor::writeSensorResponseFile(std::filesystem::path(*path), response_))
        ui::showFormatted(kCannotCreateString, {*path});
}

// Also has a side effect: it brings the grid contents into response_, which settingValues relies
// on.
bool CSensorResponseDlg::checkValues() {
    return readGridsAndCheck();
}

// Returns response_ as it stands and reads no control. Edits and cells are included only after a
// saving exchange and checkValues have run.
monitor::setting::Response CSensorResponseDlg::settingValues() const {
    return {response_};
}
