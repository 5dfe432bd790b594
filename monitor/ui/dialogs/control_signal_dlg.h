// Dialog 176 "设置地震计控制信号": for one sensor, the kind of control (none, the WETR method or
// five signal words) and the five words of unlock, lock, zero, calibrate and stop calibrating,
// each a start delay, a first pulse width and a ten-step waveform drawn in its preview.
//
// Opens on sensor 0's cached words; a sensor with signal words shows the model whose template
// file "cfg/senssig_<n>.cfg" (n = 1, 2, 3) holds exactly its five words, else "自定义". Choosing
// a model 2..5 takes its template file's words. A template file that cannot be read or is not a
// template is reported ("打开文件失败！" and its path) and changes nothing. The sensor list holds
// the sensors the cache reports, at most the twelve it keeps; edits made for one sensor are
// dropped when another is chosen. OK refuses a start delay outside 0..127 or a pulse width
// outside 0..31 with the range message, does nothing without a sensor, and hands over
// the values of 0xA054 (the settings set every word's tag from its action). GUI thread only.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "monitor/core/settings/control_signal.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSignalPreviewWnd;

class CControlSignalDlg : public monitor::SettingDialog<CControlSignalDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 176;
    using Given = monitor::CacheAndFolderGiven;
    static constexpr int kSensorListId = 1198;
    static constexpr int kModelListId = 1192;
    // Per action, in the order unlock, lock, zero, calibrate, stop calibrating.
    static constexpr int kDelayIds[5] = {1253, 1258, 1263, 1268, 1273};
    static constexpr int kWidthIds[5] = {1254, 1259, 1264, 1269, 1274};
    static constexpr int kWaveformIds[5] = {1255, 1260, 1265, 1270, 1275};
    static constexpr int kPreviewButtonIds[5] = {1256, 1261, 1266, 1271, 1276};
    static constexpr int kPlaceholderIds[5] = {1257, 1262, 1267, 1272, 1277};
    static constexpr int kPreviewWindowIds[5] = {110, 111, 113, 112, 114};
    static constexpr int kSensorLineString = 158;  // "烈度仪(通道%d-%d)"
    static constexpr int kBadFileString = 219;     // "打开文件失败！"

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CControlSignalDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::ControlSignal settingValues() const;

    CSignalPreviewWnd* preview(monitor::SignalAction action) const {
        return previews_[static_cast<std::size_t>(action)];
    }

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    struct Group {
        std::int32_t startDelay = 0;
        std::int32_t pulseWidth = 0;
        std::string waveform;
    };

    void CreatePreviews();
    void LoadSignals(int sensor);
    void UnpackWord(std::uint32_t word, monitor::SignalAction action);
    void UnpackWords(const monitor::SignalWords& words);
    int IdentifyTemplate(const monitor::SignalWords& cached);
    std::optional<monitor::SignalWords> ReadSignalTemplate(int file);
    void OnSensorChange();
    void OnModelChange();
    void OnPreview(monitor::SignalAction action);
    int sensorLines() const;

    std::filesystem::path appFolder_;
    int modelSelection_ = -1;
    int sensorSelection_ = -1;
    std::array<Group, monitor::kSignalActionCount> groups_{};
    std::array<CSignalPreviewWnd*, monitor::kSignalActionCount> previews_{};
};
