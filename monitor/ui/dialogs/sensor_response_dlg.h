// Dialog 171 "地震计仪器响应参数": sensor 0's instrument response (sensor_response.h). Opens on the
// cached response with the template of the sensor's model selected (no file read); the poles and
// zeros are edited in two grids (poles over placeholder 1193 as grid 108, zeros over 1194 as
// grid 109). Choosing a template reads its file from "cfg" and takes it whole; a missing file
// changes nothing, a file that is not a response file is reported and changes nothing. "保存"
// writes the response file where the user chooses (a failure is reported); "发送" hands over the values of
// 0xA002. Both refuse silently while a count or one of the ten values is not above 0; a count above 25 is
// refused with the range message. GUI thread only.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/sensor_response.h"
#include "monitor/grid/grid_ctrl.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSensorResponseDlg : public monitor::SettingDialog<CSensorResponseDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 171;
    using Given = monitor::CacheAndFolderGiven;
    static constexpr int kTemplateId = 1192;
    static constexpr int kSensitivityIds[3] = {1102, 1103, 1104};
    static constexpr int kDampingIds[3] = {1105, 1106, 1107};
    static constexpr int kFrequencyIds[3] = {1108, 1109, 1110};
    static constexpr int kPoleCountId = 1195;
    static constexpr int kZeroCountId = 1196;
    static constexpr int kNormalisationId = 1197;
    static constexpr int kPolePlaceholderId = 1193;
    static constexpr int kZeroPlaceholderId = 1194;
    static constexpr int kPoleGridId = 108;
    static constexpr int kZeroGridId = 109;
    static constexpr int kSaveId = 3;
    // Label statics of components 1, 2, 3 in the sensitivity, damping and frequency groups.
    static constexpr int kLabelIds[3][3] = {{1231, 1234, 1237}, {1232, 1235, 1238}, {1233, 1236, 1239}};
    static constexpr int kBadFileString = 219;       // "打开文件失败！"
    static constexpr int kCannotCreateString = 146;  // "不能建立文件%s!"
    static constexpr int kAllFilesFilterString = 159;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSensorResponseDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::Response settingValues() const;

    CGridCtrl& poleGrid() { return poles_; }
    CGridCtrl& zeroGrid() { return zeros_; }
    const monitor::SensorResponse& response() const { return response_; }

    void OnTemplateChange();
    void OnSave();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    void CreateGrids();
    void LoadCachedResponse();
    void FillPoleZeroGrid(CGridCtrl& grid, const monitor::PoleZeroList& values, int count);
    // The first `count` rows of a grid into `values` (slots after them zero).
    void ReadPoleZeroGrid(CGridCtrl& grid, monitor::PoleZeroList& values, int count);
    // The grids into the response, then the completeness check.
    bool readGridsAndCheck();

    std::filesystem::path appFolder_;
    int templateSelection_ = -1;
    monitor::SensorResponse response_;
    // What the edits and the grids were last filled with.
    monitor::SensorResponse shown_;
    monitor::PoleZeroList shownPoles_{};
    monitor::PoleZeroList shownZeros_{};
    std::array<std::string, 9> labels_;  // [group * 3 + component]
    int sensorNumber_ = 0;
    CGridCtrl poles_;
    CGridCtrl zeros_;
};
