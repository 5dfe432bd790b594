// Dialog 166 "登陆站点": a login to a site typed in. 登陆 connects (through the ConnectRunner, so
// the windows keep painting; meanwhile only 取消 answers, and it stops the attempt); on success it
// asks the view for the remote root, adds the site to the site file "lg" (a site with the same
// host, port and user is kept once, with the new password) and closes. A failed login shows
// string 133 and keeps the dialog open.
//
// Checks before connecting: the address must not be empty ("ip address is empty."); the port is
// 1..65535 (the framework's messages; the port keeps its previous value on a failure); the texts
// must fit the site file's fields (site_fields.h), so that the site added is the site used.
//
// GUI thread only. The runner and the site file must outlive the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ftp-tool/engine/site_file.h"
#include "ftp-tool/ui/connect_runner.h"
#include "platform/ui/dialog.h"

class CLoginDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 166;
    static constexpr int kPortId = 1010;
    static constexpr int kAddressId = 1011;
    static constexpr int kPasswordId = 1012;
    static constexpr int kUserId = 1013;
    static constexpr std::string_view kNoAddressText = "ip address is empty.";

    static const ui::DialogTemplate& dialogTemplateData();

    CLoginDlg(ftptool::ConnectRunner& connector, ftptool::SiteFile& sites, QWidget* parent = nullptr);
    ~CLoginDlg() override;  // wipes the password typed in

    std::int32_t port() const { return port_; }

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    void onOK() override;
    void onCancel() override;

  private:
    void AppendSiteFile(const ftptool::SiteRecord& site);

    ftptool::ConnectRunner& connector_;
    ftptool::SiteFile& file_;
    std::int32_t port_ = ftptool::kDefaultFtpPort;
    std::string user_;
    std::string password_;
};
