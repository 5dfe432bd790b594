// Dialog 188 "定时触发": the instrument's three timed triggers, each with its "允许触发" flag, a
// local date and time of day, and a record length in seconds. Opened on the timed triggers of
// sensor 0 in the cache, both pickers of a trigger on its cached instant (an instant of 0 opens
// on 1970-01-01 local). OK combines each trigger's date picker with its time picker into one
// instant (event_rules.h: the date of the one, the time of day of the other) and hands over
// the three for 0xA042, each trigger in its own slot; an instant that the frame's i32 cannot carry keeps the
// dialog open with the focus on that date. GUI thread only.
#pragma once

#include <QDateTime>
#include <array>

#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CTimedTriggerDlg : public monitor::SettingDialog<CTimedTriggerDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 188;
    using Given = monitor::CacheGiven;
    static constexpr std::array<int, 3> kEnabledIds = {1312, 1313, 1314};
    static constexpr std::array<int, 3> kDateIds = {1315, 1317, 1319};
    static constexpr std::array<int, 3> kTimeIds = {1316, 1318, 1320};
    static constexpr std::array<int, 3> kLengthIds = {1321, 1322, 1323};

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CTimedTriggerDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::TimedTrigger settingValues() const;

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    struct Row {
        int enabled = 0;
        QDateTime date;  // the date picker's part
        QDateTime time;  // the time picker's part
        std::int32_t recordSeconds = 0;
    };

    std::int32_t sensorIndex_ = 0;
    std::array<Row, monitor::kTimedTriggerCount> rows_;
    std::array<monitor::TimedTriggerEntry, monitor::kTimedTriggerCount> triggers_{};
};
