// Dialog 130 "连接管理", the connection manager: the user keeps the list of instrument sites
// (add, update, delete: name, address, port, user, password, connection mode and the channel
// formats in a small grid), picks one, and ends with Exit (make it current) or Connect (make it
// current and connect). The document opens it through `ChooseSite` (DocumentUi::chooseSite) and
// acts on the choice.
//
// Every add, update and delete changes the document's site list at once and rewrites the site
// list file (atomically, through SiteListFile); a failed write shows string 104 and the change
// stays in memory. What the dialog saves is what the site list reader keeps at the next start:
// a site that it would drop, or whose name is not one safe folder name, is refused with a
// message (connection_manager_rules.h).
//
// Rules beyond the plain fields:
// - The current site cannot be updated or deleted while a link thread exists for it (connected,
//   listening, or still trying), and its format grid is then read-only; deleting the current
//   site otherwise first makes the document forget it (`ConnectionManagerRequest::forgetCurrentSite`).
// - Edits in the format grid (typed, pasted, cut or dropped) count as changes like the fields'.
// - The fields always show the selected site; a question (string 270) about unsaved edits saves
//   into the site the edits belong to, and after any save the selection stays on the site the
//   user chose (after Add: the new site), so Connect connects what the user sees.
// - A name that another site has is refused (the two would share one data folder). Delete asks
//   for confirmation; afterwards no site is selected, the fields are empty and Update and Delete
//   wait until a site is chosen.
// - The password edit is masked; the password is never shown in clear, logged or put in a
//   message.
// - Active-send mode (check box 1109, shown when the model flag is 1): the monitor listens and the
//   instrument connects. The address edit stays available as the expected instrument's address
//   (empty: any peer), with a label that says so; user and password are not used.
//
// GUI thread only. The site list, the current site and the site list file belong to the caller
// and must outlive the dialog.
#pragma once

#include <functional>
#include <string>

#include "monitor/core/session/connection_manager_request.h"
#include "monitor/core/session/connection_manager_rules.h"
#include "monitor/ui/dialogs/channel_format_grid.h"
#include "platform/ui/dialog.h"

class CMainFrame;
class QWidget;

namespace monitor {
class SiteListFile;
}

class CConnectionDlg : public ui::Dialog {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 130;
    static constexpr int kSiteListId = 1001;
    static constexpr int kNameId = 1002;
    static constexpr int kAddressId = 1009;
    static constexpr int kPasswordId = 1011;
    static constexpr int kUserId = 1013;
    static constexpr int kPortId = 1015;
    static constexpr int kConnectId = 1016;
    static constexpr int kActiveSendId = 1109;
    static constexpr int kActiveSendNoteId = 1229;
    static constexpr int kGridPlaceholderId = 1240;
    // Label beside the address edit in active-send mode: the address is the expected instrument.
    static constexpr int kExpectedAddressNoteId = 1241;
    static constexpr int kAddId = 3;
    static constexpr int kDeleteId = 4;
    static constexpr int kUpdateId = 5;
    static constexpr int kExitId = 1;  // "退出"

    static const ui::DialogTemplate& dialogTemplateData();

    // `request.sites` must not be null. `siteFile` may be null (nothing is written). The check
    // box 1109 and its note are shown when `modelFlag` is 1.
    CConnectionDlg(const monitor::ConnectionManagerRequest& request, monitor::SiteListFile* siteFile,
                   int modelFlag, QWidget* parent = nullptr);
    ~CConnectionDlg() override;

    // After the modal run: 0 nothing chosen, 1 Exit, 2 Connect; the selected site's index (-1
    // none); the active-send check box.
    int result() const { return result_; }
    int selectedIndex() const { return selectedIndex_; }
    bool activeSendMode() const { return activeSendMode_ != 0; }
    monitor::ConnectionChoice choice() const { return {result_, selectedIndex_, activeSendMode_ != 0}; }

    CChannelFormatGrid& formatGrid() { return formatGrid_; }
    bool modified() const { return modified_; }

    // Handlers of the message map.
    void OnSelectSite();
    void OnFieldChanged();
    void OnActiveSendMode();
    void OnAddSite();
    void OnUpdateSite();
    void OnDeleteSite();
    void OnConnect();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    void onOK() override;  // button 1 "退出": result 1
    void onCancel() override;

  private:
    int siteCount() const;
    bool validIndex(int index) const;
    // True when `index` is the current site and a link thread exists for it.
    bool siteLocked(int index) const;
    void setMembersFrom(const monitor::SiteLinkRecord& site);
    // Empties the fields (the port back to its default): no site is shown.
    void clearFields();
    // Shows site `index` (fields, mode, grid, buttons) and clears the modified mark.
    void showSite(int index);
    // What is shown is what is stored: no field and no grid cell counts as edited.
    void clearModified();
    // A grid cell's text was changed by the user (cellNotify EndLabelEdit).
    void onGridEdited(int code);
    void applyModeToControls();
    void CreateFormatGrid();
    void FillFormatGrid();
    void FillSiteList();
    void UpdateButtons();
    void updateEditButtons();
    monitor::SiteFields fields() const;
    // Reads the grid (string 428 on a rate error).
    monitor::FormatGridReading ReadFormatGrid();
    // Shows why a site is refused; nothing when a rate error was shown and left no channel.
    void reportRefusal(const monitor::SiteRefusalInfo& refusal, const monitor::FormatGridReading& grid);
    // Asks string 270 about unsaved edits of site `index` and saves them on Yes. False when the
    // user asked for the save and it did not happen (the caller then stays where it is).
    bool AskSaveChanges(int index);
    // Writes the fields and the grid into site `index`; false when nothing was changed.
    bool updateSite(int index);
    // Rewrites the site list file; string 104 when it cannot be written.
    void writeSiteList();

    monitor::SiteList& sites_;
    monitor::SiteListFile* siteFile_;
    const monitor::CQKSitelinkObj* currentSite_;
    std::function<void()> forgetCurrentSite_;
    int linkState_;
    bool linkRunning_;
    bool connectingAllowed_;
    int modelFlag_;

    std::string address_;
    std::string password_;
    static constexpr std::uint32_t kDefaultPort = 5001;
    std::uint32_t port_ = kDefaultPort;
    std::string siteName_;
    std::string user_;
    int selectedIndex_ = -1;
    int activeSendMode_ = 0;
    int result_ = 0;
    bool keepOneSps_ = false;
    bool modified_ = false;
    CChannelFormatGrid formatGrid_;
};

// Runs dialog 130 for `request` and returns the user's choice. Nothing is chosen without a site
// list.
monitor::ConnectionChoice runConnectionManager(const monitor::ConnectionManagerRequest& request,
                                               monitor::SiteListFile* siteFile, int modelFlag,
                                               QWidget* parent = nullptr);
