// Dialog 191 "设置MERIX发送参数": the four MERIX forwarding servers (forwarding_rules.h). Opens on
// the cached entries and the sensor count. The verification code is a password: its edit is
// masked, nothing logs it, and the dialog wipes its copies when it goes. OK saves the shown
// server and hands over the four entries (0xA037, two zero bytes after them). GUI thread only.
#pragma once

#include "monitor/ui/dialogs/server_entry_dlg.h"

class CMerixSendDlg
    : public monitor::SettingDialog<CMerixSendDlg, CServerRecordsDlg<monitor::MerixServerEntry>> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 191;
    using Given = monitor::ServerRecordsGiven;
    static constexpr int kVerificationCodeId = 1011;
    static constexpr int kCodeZId = 1338;
    static constexpr int kCodeXId = 1339;
    static constexpr int kCodeYId = 1340;
    static constexpr int kLocationId = 1341;
    static constexpr int kFrameLengthId = 1342;
    static constexpr int kResumeId = 1343;
    static constexpr int kHalfSecondString = 521;  // "0.5秒/帧"
    static constexpr int kOneSecondString = 522;   // "1秒/帧"

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CMerixSendDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::MerixSend settingValues() const;
    ~CMerixSendDlg() override;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    void wipeSecrets();
};
