// Dialog 131 "站点管理器": the site manager. It lists the sites of the site file "lg" (host, user,
// port), adds a site from the fields, deletes the selected sites, copies a clicked site into the
// fields, and connects to the site in the fields. The list is written back to the file whenever
// the dialog closes (退出, the close box, Esc) and after a successful connect, which also asks the
// view for the remote root and closes the dialog.
//
// A damaged site file is reported when the dialog opens (it was kept as "lg.bad"), and so are
// passwords this user's key cannot open. Texts that do not fit the file's fields are refused
// (site_fields.h); an empty port means 21. The connect runs through the ConnectRunner, so the
// windows keep painting; meanwhile only 退出 answers, and it stops the attempt. When the fields
// came from a clicked site, a successful connect keeps what was changed in them in that site.
//
// GUI thread only. The runner and the site file must outlive the dialog.
#pragma once

#include <vector>

#include "ftp-tool/engine/site_file.h"
#include "ftp-tool/ui/connect_runner.h"
#include "platform/ui/dialog.h"

class QTreeWidget;

class CIPMagDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 131;
    static constexpr int kSiteListId = 1008;
    static constexpr int kPortId = 1010;
    static constexpr int kAddressId = 1011;
    static constexpr int kPasswordId = 1012;
    static constexpr int kUserId = 1013;
    static constexpr int kAddId = 1014;
    static constexpr int kDeleteId = 1015;
    static constexpr int kConnectId = 1016;
    static constexpr int kExitId = 1017;

    static const ui::DialogTemplate& dialogTemplateData();

    CIPMagDlg(ftptool::ConnectRunner& connector, ftptool::SiteFile& sites, QWidget* parent = nullptr);
    // Wipes the passwords the dialog held (the fields' and every listed site's).
    ~CIPMagDlg() override;

    QTreeWidget& siteList() { return *list_; }
    const std::vector<ftptool::SiteRecord>& sites() const { return sites_; }

    void OnAddSite();
    void OnDeleteSite();
    void OnConnectSite();
    void OnClickSiteList();
    void OnExit();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    void onOK() override;
    void onCancel() override;

  private:
    void ReadSiteFile();
    void WriteSiteFile();
    void addRow(const ftptool::SiteRecord& site);
    // Puts the fields' site in place of the site clicked last (its row too).
    void keepEdits(const ftptool::SiteRecord& site);
    // The site in the fields, after the checks (each failure shows its message).
    std::optional<ftptool::SiteRecord> siteFromFields();

    ftptool::ConnectRunner& connector_;
    ftptool::SiteFile& file_;
    QTreeWidget* list_;
    std::vector<ftptool::SiteRecord> sites_;  // one per list row, in row order
    int editedRow_ = -1;                      // the row whose site the fields show, or -1
    std::string user_;
    std::string password_;
};
