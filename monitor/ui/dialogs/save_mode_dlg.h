// Dialog 135 "存盘": the monitor's local recording settings: the data folder, a new data file
// each hour or one continuous file, and the per-channel text export. The opener stores the
// values in the profile ("CFG": SAVE_MODE, SAVE_TXT_FILE, DATA_PATH) on any result other than
// Cancel and prepares the data folders when the folder changed (compared as the file system
// compares names: with regard to case).
//
// The data folder is a path in UTF-8, limited to 4095 bytes (the framework's length message).
// GUI thread only.
#pragma once

#include <optional>

#include "monitor/core/session/save_mode_settings.h"
#include "platform/ui/dialog.h"

class QWidget;

class CSaveModeDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 135;
    static constexpr int kHourlyId = 1025;
    static constexpr int kContinuousId = 1026;
    static constexpr int kTextExportId = 1027;
    static constexpr int kFolderId = 1028;
    static constexpr int kBrowseId = 1029;
    static constexpr std::size_t kMaxFolderBytes = 4095;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSaveModeDlg(monitor::SaveModeSettings initial = {}, QWidget* parent = nullptr);

    const monitor::SaveModeSettings& settings() const { return settings_; }

    void OnHourly();
    void OnContinuous();
    void OnBrowse();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    monitor::SaveModeSettings settings_;
};

// Runs dialog 135 opened with `current`; the chosen settings, or nullopt when cancelled.
std::optional<monitor::SaveModeSettings> runSaveModeDialog(const monitor::SaveModeSettings& current,
                                                           QWidget* parent = nullptr);
