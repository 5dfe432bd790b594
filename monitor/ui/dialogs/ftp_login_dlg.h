// Dialog 170 "FTP登录": the address, user name and password with which the FTP tool is started.
// The opener fills them from the current site (all empty when there is none) and, on any
// result other than Cancel, starts the tool with the values the dialog then holds (the
// address, "21" and the user as separate arguments; the password on the tool's standard input).
//
// Checks on OK, each with a message after which the dialog stays open with the focus on the
// field: the address must not be blank (`kNoAddressText`); the password must fit the one line of
// at most 127 GBK bytes that the tool reads (the framework's length message) and must hold no
// carriage return or line feed, which would end that line early and hand the tool further lines
// (`kPasswordLineBreakText`). Texts are UTF-8. GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"

class QWidget;

struct FtpLogin {
    std::string address;
    std::string user;
    std::string password;
};

class CFtpLoginDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 170;
    static constexpr int kAddressId = 1009;
    static constexpr int kUserId = 1186;
    static constexpr int kPasswordId = 1011;
    static constexpr std::size_t kMaxPasswordBytes = 127;
    static constexpr std::string_view kNoAddressText = "请输入FTP服务器地址！";
    static constexpr std::string_view kPasswordLineBreakText = "密码不能含有回车符或换行符！";

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CFtpLoginDlg(FtpLogin initial = {}, QWidget* parent = nullptr);
    ~CFtpLoginDlg() override;  // wipes the password it held

    const FtpLogin& values() const { return values_; }

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    void onOK() override;

  private:
    FtpLogin values_;
};

// Runs dialog 170; the values to start the tool with, or nullopt when cancelled.
std::optional<FtpLogin> runFtpLoginDialog(const FtpLogin& initial, QWidget* parent = nullptr);
