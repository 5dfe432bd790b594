// Dialog 169 "数据管理": how the instrument maintains its storage: not at all, by occupied space,
// or by time (keeping a number of days). OK hands over the policy (communication_rules.h) for 0xA072.
// The days must lie within 1..32767 when maintenance by time is chosen. GUI thread only.
#pragma once

#include "monitor/core/settings/communication_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CDataManageDlg : public monitor::SettingDialog<CDataManageDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 169;
    using Given = monitor::CacheGiven;
    static constexpr int kNoneId = 1184;
    static constexpr int kBySpaceId = 1185;
    static constexpr int kByTimeId = 1186;
    static constexpr int kDaysId = 1187;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CDataManageDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::DataManage settingValues() const;

    const monitor::MaintenanceChoice& choice() const { return choice_; }

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    monitor::MaintenanceChoice choice_;
};
