/*
 * Edits a calibration schedule together with a grid of sine points, which can also be imported
 * from or saved to a file. The points start in points_, from the cache or an imported file, and
 * FillPointGrid writes them into the grid. From then on the grid text is what counts: edits are
 * not copied back to points_, and both OK and saving parse the cells through readPointRows. OK
 * stores the parsed rows in sentPoints_, which settingValues hands over, so checkValues has to
 * succeed first.
 */
#include "monitor/ui/dialogs/sine_calib_dlg.h"

#include <algorithm>

#include "monitor/core/config/config_files.h"
#include "monitor/core/config/monitor_strings.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::ControlKind;
using Dlg = CSineCalibDlg;

constexpr ui::ControlTemplate kControls[] = {
    {Dlg::kEnabledId, ControlKind::CheckBox, "定时标定", {7, 5, 47, 9}},
    {ui::kStaticId, ControlKind::Static, "定时方式：", {7, 20, 44, 14}},
    {Dlg::kModeId, ControlKind::DropList, "", {55, 19, 60, 103}},
    {ui::kStaticId, ControlKind::Static, "月：", {7, 39, 30, 11}},
    {Dlg::kMonthId, ControlKind::DropList, "", {55, 38, 60, 103}},
    {Dlg::kDayLabelId, ControlKind::Static, "日：", {120, 37, 24, 15}},
    {Dlg::kDayId, ControlKind::DropList, "", {145, 38, 60, 103}},
    {ui::kStaticId, ControlKind::Static, "时：", {7, 55, 34, 16}},
    {Dlg::kHourId, ControlKind::DropList, "", {55, 57, 60, 103}},
    {ui::kStaticId, ControlKind::Static, "分：", {120, 56, 22, 15}},
    {Dlg::kMinuteId, ControlKind::DropList, "", {145, 57, 60, 103}},
    {ui::kStaticId, ControlKind::GroupBox, "正弦波组标定信号参数", {7, 79, 196, 172}},
    {ui::kStaticId, ControlKind::Static, "频点数：", {15, 96, 37, 11}},
    {Dlg::kPointCountId, ControlKind::Edit, "", {55, 93, 39, 15}, ui::kNumber},
    {Dlg::kImportId, ControlKind::PushButton, "导入", {100, 93, 39, 14}},
    {Dlg::kSaveId, ControlKind::PushButton, "保存", {149, 93, 39, 14}},
    {Dlg::kAttenuationId, ControlKind::RadioButton, "衰减因子", {17, 116, 46, 10}},
    {Dlg::kAmplitudeId, ControlKind::RadioButton, "正弦波单峰幅值(uA)", {84, 116, 84, 10}},
    {Dlg::kGridPlaceholderId, ControlKind::Placeholder, "", {15, 135, 172, 109}},
    {ui::IDOK, ControlKind::PushButton, "确定", {210, 6, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {210, 25, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置正弦标定", 267, 283, kControls};

constexpr ScheduleControlIds kScheduleIds = scheduleIdsOf<Dlg>();

constexpr int kNumberHeaderString = 215;  // "序号"; 216 "周期数", 217 "频率" follow
constexpr int kFilterString = 218;
constexpr int kOpenFailedString = 219;
constexpr int kCountNotPositiveString = 220;
constexpr int kCannotCreateString = 146;
constexpr int kAttenuationHeaderString = 32775;
constexpr int kAmplitudeHeaderString = 32777;
constexpr int kXmlFilter = 1;  // the second pair of filter 218

constexpr std::uint32_t kHeaderFormat = GridFormatCenter | GridFormatWordBreak;
constexpr std::uint32_t kCellFormat = GridFormatCenter | GridFormatVCenter | GridFormatSingleLine;

// Points into the cache without copying, and null is passed on, so callers test the result before
// use.
const monitor::SineCalibration* cachedSine(const monitor::DeviceParamCache* cache) {
    return cache != nullptr ? &cache->sensors[0].sineCalibration : nullptr;
}

}  // namespace

const ui::DialogTemplate& CSineCalibDlg::dialogTemplateData() {
    return kTemplate;
}

CSineCalibDlg::CSineCalibDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, kScheduleIds, cachedSine(given.cache), false, parent),
      appFolder_(given.appFolder) {
    // Without a cache pointCount_ stays 0, which is below the exchange's minimum of 1, so a count
    // has to be entered or imported before OK succeeds.
    if (const monitor::SineCalibration* cached = cachedSine(given.cache)) {
        // A negative or oversized cached count is taken as 0..50.
        const int count = cached->storedPointCount();
        pointCount_ = static_cast<std::uint32_t>(count);
        std::copy_n(cached->points.begin(), count, points_.begin());
        unitIndex_ = monitor::unitIndexOf(cached->unitFlag);
    }
    onCommand(kImportId, [this] { OnImport(); });
    onCommand(kSaveId, [this] { OnSavePoints(); });
    onCommand(kAttenuationId, [this] { OnAttenuationKind(); });
    onCommand(kAmplitudeId, [this] { OnAmplitudeKind(); });
}

CSineCalibDlg::~CSineCalibDlg() = default;

bool CSineCalibDlg::onInitDialog() {
    // The grid is created before it is filled, because filling sets cells and also the heading
    // that depends on unitIndex_.
    CreatePointGrid();
    FillPointGrid();
    checkRadioButton(kAttenuationId, kAmplitudeId, unitIndex_ == 0 ? kAttenuationId : kAmplitudeId);
    return CCalibScheduleDlg::onInitDialog();
}

void CSineCalibDlg::doDataExchange(ui::DataExchange& dx) {
    exchangeSchedule(dx);
    dx.text(kPointCountId, pointCount_);
    // This range also bounds the row count that saving and OK pass to readPointRows after a
    // successful exchange.
    dx.uintRange(pointCount_, 1, monitor::kMaxSinePoints);
}

// ---- the grid

void CSineCalibDlg::CreatePointGrid() {
    // The grid takes over the placeholder's rectangle, and below it also follows the placeholder
    // in the tab order.
    grid_.CreateGrid(itemRect(kGridPlaceholderId), this, kGridId);
    grid_.SetEditEnabled(true);
    grid_.SetDragDropEnabled(true);
    QWidget::setTabOrder(item(kGridPlaceholderId), &grid_);
}

void CSineCalibDlg::FillPointGrid() {
    // Rebuilds the whole grid from points_, so cell text that the user typed is discarded.
    grid_.ClearAll();
    grid_.SetRows(kGridRows);
    grid_.SetCols(kGridCols);
    grid_.SetFixedRows(1);
    grid_.SetFixedCols(1);
    const auto put = [this](int row, int col, std::string text, std::uint32_t format) {
        GridItem cell;
        cell.row = row;
        cell.col = col;
        cell.mask = GridMaskText | GridMaskFormat;
        cell.text = std::move(text);
        cell.format = format;
        grid_.PutItem(cell);
    };
    // The first three headings are consecutive strings: columns 0, 1 and 2 take 215, 216 and 217.
    // The last column first gets an empty cell that carries the heading format, and setKindHeader
    // then puts in the text for the current kind.
    for (int col = 0; col < kGridCols - 1; ++col)
        put(0, col, std::string(monitor::monitorString(kNumberHeaderString + col)), kHeaderFormat);
    put(0, kGridCols - 1, "", kHeaderFormat);
    setKindHeader();
    // Every row is filled whatever pointCount_ says, so raising the count reveals nothing new to
    // load. Row 0 is the heading, hence the offset: row 1 shows points_[0] and row 50 shows
    // points_[49].
    for (int row = 1; row < kGridRows; ++row) {
        const monitor::SinePointTexts texts =
            monitor::sinePointTexts(points_[static_cast<std::size_t>(row - 1)]);
        put(row, 0, std::to_string(row), GridFormatRight | GridFormatVCenter | GridFormatSingleLine);
        put(row, 1, texts.cycles, kCellFormat);
        put(row, 2, texts.frequency, kCellFormat);
        put(row, 3, texts.level, kCellFormat);
    }
    grid_.FitAllCells();
}

void CSineCalibDlg::setKindHeader() {
    const int header = unitIndex_ == 0 ? kAttenuationHeaderString : kAmplitudeHeaderString;
    grid_.SetCellText(0, kGridCols - 1, ui::qs(monitor::monitorString(header)));
    // The two headings can differ in length, so the column is fitted again after each change.
    grid_.FitColumnWidth(kGridCols - 1);
    grid_.viewport()->update();
}

std::optional<std::vector<monitor::SinePointValues>> CSineCalibDlg::readPointRows(int count) {
    // Ends an edit in progress, so no cell is still open while the texts are read.
    grid_.EndEditing();
    std::vector<monitor::SinePointValues> rows;
    // The second condition keeps the loop inside the grid even for a count larger than its rows.
    for (int row = 1; row <= count && row < kGridRows; ++row) {
        const monitor::SinePointReading reading =
            monitor::readSinePoint({ui::utf8(grid_.CellText(row, 1)), ui::utf8(grid_.CellText(row, 2)),
                                    ui::utf8(grid_.CellText(row, 3))});
        if (reading.values) {
            rows.push_back(*reading.values);
            continue;
        }
        switch (reading.fault) {
            case monitor::SinePointFault::NotInteger:
                ui::showFramework(ui::kMsgParseInt, {});
                break;
            case monitor::SinePointFault::NotNumber:
                ui::showFramework(ui::kMsgParseReal, {});
                break;
            default:
                // What remains is a value out of range. Field 2, the frequency, has its own
                // limits; fields 1 and 3, cycles and level, share the other pair.
                if (reading.badField == 2) {
                    ui::showFramework(ui::kMsgIntRange, {"0", monitor::kMaxFrequencyText});
                } else {
                    ui::showFramework(ui::kMsgIntRange, {monitor::kMinLevelText, monitor::kMaxLevelText});
                }
                break;
        }
        // The focus goes to the cell, as the framework puts it on a failing control.
        grid_.setFocus();
        // badField doubles as the grid column, since fields 1 to 3 lie in columns 1 to 3 beside
        // the row number. A bad frequency in the fourth point thus selects row 4, column 2.
        grid_.SetFocusCell(row, reading.badField);
        grid_.SetSelectedRange(row, reading.badField, row, reading.badField);
        grid_.EnsureVisible(row, reading.badField);
        // Reading stops at the first bad cell, so one attempt shows one message and the rows
        // already parsed are dropped.
        return std::nullopt;
    }
    return rows;
}

// ---- handlers

void CSineCalibDlg::OnAttenuationKind() {
    // Only the index and the heading change; the levels are not converted between the two kinds.
    unitIndex_ = 0;
    setKindHeader();
}

void CSineCalibDlg::OnAmplitudeKind() {
    unitIndex_ = 1;
    setKindHeader();
}

void CSineCalibDlg::reportFileError(const monitor::SinePointFileError& error, const std::string& path) {
    switch (error.fault) {
        case monitor::SinePointFileFault::Unreadable:
            ui::showString(kOpenFailedString);
            return;
        case monitor::SinePointFileFault::NoCount:
            ui::showString(kCountNotPositiveString);
            return;
        default:
            break;
    }
    // The file and where it goes wrong: its first bad line, or the point of an XML file.
    std::string where = path;
    // A positive line takes precedence, giving for example "path:7". Otherwise a point index is
    // used, and since 0 is a valid index the test is >= 0, giving "path: FREQ_POINT 0". With
    // neither, the path stands alone.
    if (error.line > 0) {
        where += ":" + std::to_string(error.line);
    } else if (error.point >= 0) {
        where += ": FREQ_POINT " + std::to_string(error.point);
    }
    ui::messageBox(std::string(monitor::monitorString(kOpenFailedString)) + "\n" + where,
                   ui::MessageButtons::Ok, ui::MessageIcon::Default, kOpenFailedString);
}

void CSineCalibDlg::OnImport() {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.filter = std::string(monitor::monitorString(kFilterString));
    // The chooser starts in the cfg folder; the process's current folder stays as it is.
    request.defaultName = monitor::configFolder(appFolder_).string();
    const std::optional<std::string> path = ui::fileChooser().choose(this, request);
    if (!path) return;
    const monitor::SinePointFileResult result = monitor::readSinePointFile(*path);
    // The result is tested before any member is touched, so a rejected file leaves the count,
    // points and grid as they were.
    if (!result.data) {
        reportFileError(result.error, *path);
        return;
    }
    // Clearing first keeps old points from surviving behind a shorter file: after 30 points, a
    // file of 12 must not leave the former points 13 to 30 in place.
    points_.fill({});
    std::copy(result.data->points.begin(), result.data->points.end(), points_.begin());
    pointCount_ = static_cast<std::uint32_t>(result.data->count);
    // Only this edit is written. Exchanging the whole dialog towards the controls would also
    // overwrite schedule entries the user has not confirmed yet. A file count above 50 is shown as
    // it is, and the exchange then refuses it until it is lowered.
    setItemText(kPointCountId, ui::formatDialogNumber(static_cast<std::int64_t>(pointCount_)));
    FillPointGrid();
}

void CSineCalibDlg::OnSavePoints() {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.filter = std::string(monitor::monitorString(kFilterString));
    request.defaultName = monitor::configFolder(appFolder_).string();
    const std::optional<ui::FileChoice> choice = ui::fileChooser().chooseWithFilter(this, request);
    if (!choice) return;
    // The exchange must precede readPointRows, because it brings the typed count into pointCount_.
    // Both run after the chooser, so cancelling there shows no validation message, and a failure
    // in either leaves the file unwritten.
    if (!updateData(true)) return;
    const std::optional<std::vector<monitor::SinePointValues>> rows =
        readPointRows(static_cast<int>(pointCount_));
    if (!rows) return;
    const monitor::SinePointFileForm form = choice->filterIndex == kXmlFilter
                                                ? monitor::SinePointFileForm::Xml
                                                : monitor::SinePointFileForm::Text;
    if (!monitor::writeSinePointFile(choice->path, form, *rows).ok)
        ui::showFormatted(kCannotCreateString, {choice->path});
}

// ---- OK

bool CSineCalibDlg::checkValues() {
    // The schedule is checked before the cells, so a schedule failure ends OK without any cell
    // message.
    if (!checkSchedule()) return false;
    const std::optional<std::vector<monitor::SinePointValues>> rows =
        readPointRows(static_cast<int>(pointCount_));
    if (!rows) return false;
    // sentPoints_ is replaced only once all the rows have parsed; a failed OK keeps its former
    // contents.
    sentPoints_.clear();
    for (const monitor::SinePointValues& values : *rows) sentPoints_.push_back(monitor::sinePointOf(values));
    return true;
}

monitor::setting::SineCalibration CSineCalibDlg::settingValues() const {
    // sentPoints_ is empty until checkValues has succeeded, whatever the grid shows. The kind is
    // sent as its index, 0 for attenuation and 1 for amplitude.
    return {head(), unitIndex_, sentPoints_};
}
