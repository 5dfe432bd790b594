// Dialog 186 "短信报警": the telephone numbers for text-message alarms, in a grid over the
// placeholder 1304 (grid control 116): 5 rows for instrument-status alarms, 20 for earthquake
// information, filled from the cached list of the chosen kind; changing the kind refills the grid
// and drops what was typed. OK takes the numbers from row 1 down to the first empty one and
// hands them over (0xA07D); a number longer than its 12-byte field, or with a character GBK cannot hold, is
// refused with the length message and the dialog stays open. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/grid/grid_ctrl.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSmsAlarmDlg : public monitor::SettingDialog<CSmsAlarmDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 186;
    using Given = monitor::CacheGiven;
    static constexpr int kKindId = 1127;
    static constexpr int kGridPlaceholderId = 1304;
    static constexpr int kGridControlId = 116;
    static constexpr int kNumberColumn = 1;
    static constexpr int kNumberColumnWidth = 200;
    static constexpr int kStatusKindString = 463;    // "仪器状态报警"
    static constexpr int kQuakeKindString = 464;     // "地震信息报警"
    static constexpr int kRowHeaderString = 215;     // "序号"
    static constexpr int kNumberHeaderString = 462;  // "号码"

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSmsAlarmDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::SmsAlarm settingValues() const;

    CGridCtrl& grid() { return grid_; }
    void FillNumberGrid();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    int kind_ = -1;
    std::vector<std::string> numbers_;  // the grid's numbers as OK read them
    CGridCtrl grid_;
};
