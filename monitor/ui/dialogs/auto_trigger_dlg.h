// Dialog 148 "设置自动触发参数": the automatic event triggers of sensor 0. It lists the cached
// triggers ("触发器%d"); selecting one loads its values (trigger_rules.h) and shows the detection
// level whose preset file (trigger_presets.h) it equals, or "自定义". Choosing a named level
// fills the STA/LTA fields, the filter and the maximum length from its preset file and locks
// them; a preset file that cannot be read or is broken shows string 219 with its path and
// changes nothing, the level included.
//
// There is no OK button: "增加", "修改" and "删除" each read and check the fields and end the
// dialog with the values of one frame 0xA040: that action (99, 1, -1) and the trigger entry; "修改"
// and "删除" need a selected trigger line (without one nothing happens), and every action needs
// a trigger method and a filter (without one the focus goes to that list and nothing is
// handed over). Enter hands over nothing unless a push button has the focus; Esc, "取消" and the close
// box end the dialog without values. Every value the frame carries is range-checked to its
// i16 field (the range message), so nothing wraps.
// GUI thread only.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/trigger_presets.h"
#include "monitor/core/settings/trigger_rules.h"
#include "monitor/ui/dialogs/param_dialog.h"
#include "protocol/reply_payloads.h"

class CAutoTriggerDlg : public monitor::SettingDialog<CAutoTriggerDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 148;
    using Given = monitor::CacheAndFolderGiven;

    static constexpr int kAddId = 3;
    static constexpr int kDeleteId = 4;
    static constexpr int kModifyId = 5;
    static constexpr int kTriggerListId = 1093;
    static constexpr int kMethodListId = 1085;
    static constexpr int kLevelListId = 1089;
    static constexpr int kFilterListId = 1084;
    static constexpr int kMaxEventId = 1055;
    static constexpr int kEndWindowId = 1050;
    static constexpr int kLongWindowId = 1048;
    static constexpr int kShortWindowId = 1052;
    static constexpr int kVerifyWindowId = 1049;
    static constexpr int kTotalVotesId = 1146;
    static constexpr int kVerticalVotesId = 1102;
    static constexpr int kEastWestVotesId = 1103;
    static constexpr int kNorthSouthVotesId = 1104;
    static constexpr int kLevelTriggerId = 1141;
    static constexpr int kLevelEndId = 1142;
    static constexpr int kLevelEndWindowId = 1056;
    static constexpr int kTriggerThresholdId = 1053;
    static constexpr int kVerifyThresholdId = 1054;
    static constexpr int kEndThresholdId = 1051;
    static constexpr int kVerticalLabelId = 1201;
    static constexpr int kEastWestLabelId = 1202;
    static constexpr int kNorthSouthLabelId = 1203;
    static constexpr int kTriggerLabelId = 1309;
    static constexpr int kVerifyLabelId = 1310;
    static constexpr int kEndLabelId = 1311;
    // The STA/LTA fields: the four windows and the three thresholds.
    static constexpr std::array<int, 7> kStaLtaIds = {kLongWindowId,     kShortWindowId,      kEndWindowId,
                                                      kVerifyWindowId,   kTriggerThresholdId, kEndThresholdId,
                                                      kVerifyThresholdId};

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CAutoTriggerDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::TriggerAction settingValues() const;

    const monitor::TriggerValues& values() const { return values_; }

    void OnSelectTrigger();
    void OnMethodChanged();
    void OnLevelChanged();
    void OnAddTrigger();
    void OnModifyTrigger();
    void OnDeleteTrigger();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    // Command 1 (Enter without a focused push button): the dialog has no OK, so nothing.
    void onOK() override;

  private:
    int cachedTriggerCount() const;
    const monitor::TriggerEntry& cachedTrigger(int k) const;
    void FillTriggerList();
    void LoadTrigger(int k);
    void MatchPreset(int k);
    void EnableTriggerControls();
    void SendTriggerAction(std::int16_t action);
    // Level `level`'s preset file; string 219 and the path when it cannot be used.
    monitor::PresetFile ReadPreset(int level);
    void setThresholdLabels(const monitor::ThresholdLabels& labels);
    void enableStaLtaFields(bool enable);

    std::filesystem::path appFolder_;
    monitor::TriggerValues values_;
    int selected_ = -1;  // the selected trigger line, -1 none
    std::int32_t sensorIndex_ = 0;
    std::int16_t action_ = 0;
    std::string verticalLabel_;
    std::string eastWestLabel_;
    std::string northSouthLabel_;
    std::string triggerLabel_;
    std::string endLabel_;
    std::string verifyLabel_;
};
