// Dialog 132 "显示参数": display range, unit and sensitivity of every displayed channel, and the
// sweep time. It works on a private list of copies of the channel groups (display_params.h)
// given by the opener, which applies them to the groups only after OK.
//
// Checks: equal maximum and minimum give box 134 (on OK and when another channel is chosen,
// which then does not happen); sweep time 0 gives box 133, and one above 3600 s the framework's
// range message; a sensitivity that cannot scale a channel (0 or less, or so small that a display
// bound overflows a float) gives the framework's number message with the focus on it. In each
// case the dialog stays open and nothing is stored.
// GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/core/display/display_params.h"
#include "platform/ui/dialog.h"

class CDisplayParamDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 132;
    static constexpr int kChannelListId = 1017;
    static constexpr int kMaxId = 1018;
    static constexpr int kMinId = 1019;
    static constexpr int kSweepId = 1020;
    static constexpr int kAllSameId = 1021;
    static constexpr int kSensitivityId = 1022;
    static constexpr int kUnitListId = 1100;
    static constexpr int kSensitivityLabelId = 1101;
    static constexpr int kMaxUnitId = 1124;
    static constexpr int kMinUnitId = 1125;

    static const ui::DialogTemplate& dialogTemplateData();

    CDisplayParamDlg(std::vector<monitor::DisplayParamCopy> copies, std::uint32_t sweepSeconds,
                     QWidget* parent = nullptr);

    const std::vector<monitor::DisplayParamCopy>& copies() const { return copies_; }
    std::uint32_t sweepSeconds() const { return sweepSeconds_; }
    int currentChannel() const { return current_; }

    void OnChannelChange();
    void OnAllSame();
    void OnUnitChange();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    void onOK() override;

  private:
    monitor::ShownDisplayValues shownValues() const;
    // "show": the copy's values into the members, the sensitivity label and edit shown or
    // hidden, the range unit labels for its unit.
    void showCopy(const monitor::DisplayParamCopy& copy);
    void storeInto(monitor::DisplayParamCopy& copy) const;
    void storeShown();
    void showSensitivity();
    void setRangeUnits();
    // Equal bounds: box 134, the list back on the current channel, the range taken again from
    // the current copy and the controls filled.
    void refuseEqualBounds();

    int allSame_ = 0;
    std::uint32_t sweepSeconds_ = 0;
    float max_ = 0.0f;
    float min_ = 0.0f;
    std::string sensitivityLabel_;
    float sensitivity_ = 0.0f;
    int unitIndex_ = monitor::kNoUnitIndex;
    std::string maxUnit_;
    std::string minUnit_;
    std::vector<monitor::DisplayParamCopy> copies_;
    int current_ = 0;
};

// Runs dialog 132 on `copies` and `sweepSeconds`; the edited copies and sweep seconds after OK,
// nullopt after Cancel.
struct DisplayParamResult {
    std::vector<monitor::DisplayParamCopy> copies;
    int sweepSeconds = monitor::kDefaultSweepSeconds;
};
std::optional<DisplayParamResult> runDisplayParamDialog(std::vector<monitor::DisplayParamCopy> copies,
                                                        int sweepSeconds, QWidget* parent = nullptr);
