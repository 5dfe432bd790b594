// Dialog 143 "设置正弦标定": the timed sine calibration of the first sensor: the schedule, the
// amplitude kind (attenuation factor or single-peak amplitude in µA) and up to 50 frequency
// points edited in a grid (cycles, frequency in hertz, level), handed over for frame 0xA021.
//
// - The dialog keeps up to 100 points (a point file may hold that many); the grid shows and OK
//   sends the first "频点数" of them, 1 to 50.
// - "导入" reads a point file of either form (sine_point_file.h), starting in the cfg folder; a
//   file that cannot be read whole is reported (string 219 with the file and its first bad line,
//   string 220 for a count that is not above 0) and changes nothing. A good file replaces the
//   count and the points; the other controls keep what the user chose.
// - "保存" writes the points the grid shows as text or, when the XML filter was selected, as
//   XML; the file is replaced whole or not at all (string 146 on failure).
// - Switching the amplitude kind changes the fourth column's heading; the cells keep what the
//   user typed.
// - Cells are read in the C locale; a cell that is no number, or a value its wire field cannot
//   hold (cycles and level outside −32768..32767, a frequency outside 0..3276.7 Hz), shows the
//   framework's message with the focus on that cell, and nothing is handed over or written.
// GUI thread only. The grid is a member; its window is a child of the dialog.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/sine_point_file.h"
#include "monitor/grid/grid_ctrl.h"
#include "monitor/ui/dialogs/calib_schedule_dlg.h"

class CSineCalibDlg : public monitor::SettingDialog<CSineCalibDlg, CCalibScheduleDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 143;
    using Given = monitor::CacheAndFolderGiven;
    static constexpr int kEnabledId = 1062;
    static constexpr int kModeId = 1128;
    static constexpr int kMonthId = 1134;
    static constexpr int kDayId = 1137;
    static constexpr int kHourId = 1136;
    static constexpr int kMinuteId = 1138;
    static constexpr int kDayLabelId = 1129;
    static constexpr int kPointCountId = 1081;
    static constexpr int kImportId = 3;
    static constexpr int kSaveId = 4;
    static constexpr int kAttenuationId = 1243;
    static constexpr int kAmplitudeId = 1244;
    static constexpr int kGridPlaceholderId = 1082;
    static constexpr int kGridId = 104;
    static constexpr int kGridRows = monitor::kMaxSinePoints + 1;
    static constexpr int kGridCols = 4;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSineCalibDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::SineCalibration settingValues() const;
    ~CSineCalibDlg() override;

    CGridCtrl& pointGrid() { return grid_; }
    int amplitudeKind() const { return unitIndex_; }

    void OnImport();
    void OnSavePoints();
    void OnAttenuationKind();
    void OnAmplitudeKind();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    void CreatePointGrid();
    void FillPointGrid();
    void setKindHeader();
    // The values of grid rows 1 to `count`; nullopt after the message of the first bad cell.
    std::optional<std::vector<monitor::SinePointValues>> readPointRows(int count);
    void reportFileError(const monitor::SinePointFileError& error, const std::string& path);

    std::filesystem::path appFolder_;
    std::uint32_t pointCount_ = 0;
    std::array<monitor::SinePoint, monitor::kMaxKeptSinePoints> points_{};
    int unitIndex_ = 0;
    std::vector<monitor::SinePoint> sentPoints_;
    CGridCtrl grid_;
};
