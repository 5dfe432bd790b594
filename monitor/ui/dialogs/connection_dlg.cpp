/*
 * Manages the list of stored connections: the user picks, edits, adds or deletes a site and may
 * ask to connect to it. Controls are read into members and the grid into a separate reading; both
 * are merged into a record, which is checked before it enters the list and the file.
 * selectedIndex_ names the site on screen and modified_ says whether the user changed it. Leaving
 * an edited site, by selection, OK or Connect, first goes through AskSaveChanges.
 */
#include "monitor/ui/dialogs/connection_dlg.h"

#include <iostream>
#include <memory>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/session/site_list_file.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "选择连接：", {7, 7, 70, 10}},
    {CConnectionDlg::kSiteListId, ControlKind::ListBox, "", {7, 20, 64, 278}},
    {ui::kStaticId, ControlKind::GroupBox, "信息", {83, 7, 237, 291}},
    {ui::kStaticId, ControlKind::Static, "名称：", {96, 22, 29, 11}},
    {CConnectionDlg::kNameId, ControlKind::Edit, "", {132, 21, 58, 12}},
    {ui::kStaticId, ControlKind::GroupBox, "通信参数", {92, 38, 211, 122}},
    {ui::kStaticId, ControlKind::Static, "地址：", {106, 55, 28, 12}},
    {CConnectionDlg::kAddressId, ControlKind::Edit, "", {144, 55, 95, 12}},
    {CConnectionDlg::kExpectedAddressNoteId,
     ControlKind::Static,
     "限定仪器地址\n(空=任意)",
     {243, 52, 58, 20},
     ui::kHidden},
    {ui::kStaticId, ControlKind::Static, "端口：", {106, 73, 26, 12}},
    {CConnectionDlg::kPortId, ControlKind::Edit, "", {144, 72, 53, 12}},
    {ui::kStaticId, ControlKind::Static, "用户名：", {106, 90, 37, 14}},
    {CConnectionDlg::kUserId, ControlKind::Edit, "", {144, 90, 53, 12}},
    {ui::kStaticId, ControlKind::Static, "密码：", {106, 109, 30, 13}},
    {CConnectionDlg::kPasswordId, ControlKind::Edit, "", {144, 109, 53, 12}, ui::kPassword},
    {CConnectionDlg::kActiveSendId, ControlKind::CheckBox, "主动发送方式", {106, 129, 61, 19}},
    {CConnectionDlg::kActiveSendNoteId,
     ControlKind::Static,
     "(通道数据格式的采样率为系统采样率\n数据长度=采样率/5)",
     {170, 134, 126, 23}},
    {ui::kStaticId, ControlKind::Static, "通道数据格式:", {93, 168, 88, 8}},
    {CConnectionDlg::kGridPlaceholderId, ControlKind::Placeholder, "Static", {94, 182, 209, 98}},
    {CConnectionDlg::kAddId, ControlKind::PushButton, "增加", {37, 310, 49, 14}},
    {CConnectionDlg::kUpdateId, ControlKind::PushButton, "更新", {86, 310, 50, 14}},
    {CConnectionDlg::kDeleteId, ControlKind::PushButton, "删除", {136, 310, 50, 14}},
    {CConnectionDlg::kConnectId, ControlKind::PushButton, "连接", {186, 310, 50, 14}},
    {CConnectionDlg::kExitId, ControlKind::PushButton, "退出", {236, 310, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{
    CConnectionDlg::kDialogId, "连接管理", 327, 331, kControls, "宋体", 10};

// One header row comes on top of the format rows, so grid row 1 holds format 0 throughout the fill
// and read loops.
constexpr int kGridRows = monitor::kFormatGridRows + 1;
constexpr int kGridCols = 4;
constexpr std::size_t kNameMaxBytes = monitor::kSiteNameMaxBytes;
constexpr std::size_t kTextMaxBytes = monitor::kSiteTextMaxBytes;

using ui::utf8;

}  // namespace

const ui::DialogTemplate& CConnectionDlg::dialogTemplateData() {
    return kTemplate;
}

// The site list is dereferenced here, so request.sites must not be null; runConnectionManager
// tests it beforehand.
CConnectionDlg::CConnectionDlg(const monitor::ConnectionManagerRequest& request,
                               monitor::SiteListFile* siteFile, int modelFlag, QWidget* parent)
    : ui::Dialog(kTemplate, parent),
      sites_(*request.sites),
      siteFile_(siteFile),
      currentSite_(request.currentSite),
      forgetCurrentSite_(request.forgetCurrentSite),
      linkState_(request.linkState),
      linkRunning_(request.linkRunning),
      connectingAllowed_(request.connectingAllowed),
      modelFlag_(modelFlag) {
    onNotify(kSiteListId, ui::Notify::SelChange, [this] { OnSelectSite(); });
    for (const int id : {kNameId, kAddressId, kPasswordId, kUserId, kPortId}) {
        onNotify(id, ui::Notify::EditChange, [this] { OnFieldChanged(); });
    }
    onCommand(kActiveSendId, [this] { OnActiveSendMode(); });
    onCommand(kAddId, [this] { OnAddSite(); });
    onCommand(kUpdateId, [this] { OnUpdateSite(); });
    onCommand(kDeleteId, [this] { OnDeleteSite(); });
    onCommand(kConnectId, [this] { OnConnect(); });
}

CConnectionDlg::~CConnectionDlg() = default;

// ---- opening and exchange

bool CConnectionDlg::onInitDialog() {
    showItem(kActiveSendId, modelFlag_ == 1);
    showItem(kActiveSendNoteId, modelFlag_ == 1);
    for (int i = 0; i < siteCount(); ++i) {
        // The current site is found by object identity, not by name, because currentSite_ points
        // at an entry of this list.
        if (sites_[static_cast<std::size_t>(i)].get() == currentSite_) {
            selectedIndex_ = i;
            setMembersFrom(sites_[static_cast<std::size_t>(i)]->record);
            break;
        }
    }
    // The grid must exist before it is filled, and also before updateEditButtons, which switches
    // its editing on or off. The members were set above, so updateData can now copy them to the
    // controls.
    CreateFormatGrid();
    FillFormatGrid();
    FillSiteList();
    updateData(false);
    applyModeToControls();
    UpdateButtons();
    updateEditButtons();
    clearModified();  // filling the edits is no edit of the user's
    return true;
}

// Each check follows the line that fills its member, because it tests the value just exchanged.
void CConnectionDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kAddressId, address_);
    dx.maxChars(address_, kTextMaxBytes);
    dx.text(kPasswordId, password_);
    dx.maxChars(password_, kTextMaxBytes);
    dx.text(kPortId, port_);
    dx.uintRange(port_, monitor::kMinSitePort, monitor::kMaxSitePort);
    dx.text(kNameId, siteName_);
    dx.maxChars(siteName_, kNameMaxBytes);
    dx.text(kUserId, user_);
    dx.maxChars(user_, kTextMaxBytes);
    // The list's selection is the selected index, which the handlers keep; reading it back would
    // take a selection that the handler of the list has not yet accepted.
    if (!dx.saving()) setCurSel(kSiteListId, selectedIndex_);
    dx.check(kActiveSendId, activeSendMode_);
}

int CConnectionDlg::siteCount() const {
    return static_cast<int>(sites_.size());
}

// An index of -1 stands for no selection and fails here, as does any index into an empty list.
bool CConnectionDlg::validIndex(int index) const {
    return index >= 0 && index < siteCount();
}

// Only the current site can be locked, and only while its link runs or its link state is not 0. An
// invalid index counts as unlocked, so callers that need a site must test validIndex as well.
bool CConnectionDlg::siteLocked(int index) const {
    return validIndex(index) && sites_[static_cast<std::size_t>(index)].get() == currentSite_ &&
           (linkRunning_ || linkState_ != 0);
}

void CConnectionDlg::setMembersFrom(const monitor::SiteLinkRecord& site) {
    siteName_ = site.name;
    // In active-send mode the address is the instrument the monitor accepts (empty: any).
    address_ = site.ip_addr;
    if (site.protocol == monitor::SiteProtocol::Client) {
        user_ = site.user;
        password_ = site.password;
        activeSendMode_ = 0;
    } else {
        user_.clear();
        password_.clear();
        activeSendMode_ = 1;
    }
    // A zero or negative stored port becomes 0; a plain cast would turn -1 into 4294967295.
    port_ = site.cmd_port > 0 ? static_cast<std::uint32_t>(site.cmd_port) : 0;
    // This flag is kept from the stored record because the grid texts are later read back with it
    // in ReadFormatGrid.
    keepOneSps_ = monitor::keepsOneSpsChannels(site);
}

// An index out of range becomes -1 and leaves the field members as they are, so a caller that
// wants empty fields must clear them first. The modified flags are reset last, since filling the
// edits can raise change notifications that set modified_.
void CConnectionDlg::showSite(int index) {
    selectedIndex_ = validIndex(index) ? index : -1;
    if (selectedIndex_ >= 0) setMembersFrom(sites_[static_cast<std::size_t>(selectedIndex_)]->record);
    FillFormatGrid();
    updateData(false);
    applyModeToControls();
    UpdateButtons();
    updateEditButtons();
    clearModified();
}

// Both flags must go together. If the grid kept its own, the next cell editor to close would set
// modified_ again even with its text unchanged.
void CConnectionDlg::clearModified() {
    modified_ = false;
    formatGrid_.SetModified(false);
}

void CConnectionDlg::onGridEdited(int code) {
    // The grid marks itself modified only when an edit changed a cell's text (an editor left
    // with Esc or with its text unchanged does not).
    if (code == static_cast<int>(GridNotifyCode::EndLabelEdit) && formatGrid_.IsModified()) modified_ = true;
}

// User name and password are disabled but not emptied here, so switching the mode back and forth
// keeps what was typed.
void CConnectionDlg::applyModeToControls() {
    const bool active = activeSendMode_ != 0;
    enableItem(kUserId, !active);
    enableItem(kPasswordId, !active);
    showItem(kActiveSendNoteId, active);
    showItem(kExpectedAddressNoteId, active);
}

// ---- grid and list

void CConnectionDlg::CreateFormatGrid() {
    formatGrid_.CreateGrid(itemRect(kGridPlaceholderId), this, CChannelFormatGrid::kControlId);
    formatGrid_.SetEditEnabled(true);
    formatGrid_.SetDragDropEnabled(true);
    QWidget::setTabOrder(item(kGridPlaceholderId), &formatGrid_);
    // Cell edits reach modified_ through this signal; the edit boxes report theirs through the
    // EditChange handlers.
    QObject::connect(&formatGrid_, &CGridCtrl::cellNotify, this,
                     [this](int code, int /*row*/, int /*col*/) { onGridEdited(code); });
}

void CConnectionDlg::FillFormatGrid() {
    // With no valid selection the texts are made from a null site, so the grid is still built with
    // its headers and row numbers.
    const monitor::SiteLinkRecord* site =
        validIndex(selectedIndex_) ? &sites_[static_cast<std::size_t>(selectedIndex_)]->record : nullptr;
    const monitor::FormatGridTexts texts = monitor::formatGridTextsOf(site);
    formatGrid_.ClearAll();
    formatGrid_.SetRows(kGridRows);
    formatGrid_.SetCols(kGridCols);
    formatGrid_.SetFixedRows(1);
    formatGrid_.SetFixedCols(1);
    const auto put = [this](int row, int col, std::string text, std::uint32_t format) {
        GridItem cell;
        cell.row = row;
        cell.col = col;
        cell.mask = GridMaskText | GridMaskFormat;
        cell.text = std::move(text);
        cell.format = format;
        formatGrid_.PutItem(cell);
    };
    constexpr std::uint32_t kHeader = GridFormatCenter | GridFormatWordBreak;
    constexpr std::uint32_t kOneLine = GridFormatVCenter | GridFormatSingleLine | GridFormatEndEllipsis;
    for (int col = 0; col < kGridCols; ++col) {
        // The header texts are fetched by counting up from the first string id, so the four ids
        // must stay consecutive and in column order.
        put(0, col, std::string(monitor::monitorString(monitor::kGridChannelHeaderString + col)), kHeader);
    }
    for (int row = 1; row < kGridRows; ++row) {
        const monitor::FormatGridRow& r = texts[static_cast<std::size_t>(row - 1)];
        put(row, 0, std::to_string(row), kOneLine | GridFormatRight);
        put(row, CChannelFormatGrid::kRateColumn, r.samp, kOneLine | GridFormatCenter);
        put(row, CChannelFormatGrid::kPhaseColumn, r.phase, kOneLine | GridFormatCenter);
        put(row, CChannelFormatGrid::kDataLengthColumn, r.dataCnt, kOneLine | GridFormatCenter);
    }
    formatGrid_.FitAllCells();
}

// Closing the open cell editor first puts its text into the cell, otherwise the value being typed
// would be missed. Call this after updateData(true), because the reading depends on
// activeSendMode_. A badRateRow of 0 means no rate error; another value is reported here, yet the
// reading is still returned for the caller to judge.
monitor::FormatGridReading CConnectionDlg::ReadFormatGrid() {
    formatGrid_.EndEditing();
    monitor::FormatGridTexts texts;
    for (int row = 1; row < kGridRows; ++row) {
        monitor::FormatGridRow& r = texts[static_cast<std::size_t>(row - 1)];
        r.samp = utf8(formatGrid_.CellText(row, CChannelFormatGrid::kRateColumn));
        r.phase = utf8(formatGrid_.CellText(row, CChannelFormatGrid::kPhaseColumn));
        r.dataCnt = utf8(formatGrid_.CellText(row, CChannelFormatGrid::kDataLengthColumn));
    }
    const monitor::FormatGridReading reading =
        monitor::ReadFormatGrid(texts, keepOneSps_, activeSendMode_ != 0);
    if (reading.badRateRow != 0) ui::showString(monitor::kSampleRateErrorString);
    return reading;
}

// Rows are added in the order of sites_, so a list row number is also a site index. Emptying the
// list loses its selection, which is why it is set again.
void CConnectionDlg::FillSiteList() {
    resetContent(kSiteListId);
    for (const auto& site : sites_) addString(kSiteListId, site->record.name);
    setCurSel(kSiteListId, selectedIndex_);
}

void CConnectionDlg::UpdateButtons() {
    enableItem(kConnectId, connectingAllowed_ && !sites_.empty() && validIndex(selectedIndex_));
}

void CConnectionDlg::updateEditButtons() {
    // Update and Delete need a chosen site; the site a link thread works for can be neither
    // updated nor deleted.
    const bool usable = validIndex(selectedIndex_) && !siteLocked(selectedIndex_);
    enableItem(kDeleteId, usable);
    enableItem(kUpdateId, usable);
    // Formats that can never be saved are not offered for editing either.
    if (siteLocked(selectedIndex_)) formatGrid_.EndEditing();
    formatGrid_.SetEditEnabled(!siteLocked(selectedIndex_));
}

// This copies the members, not the controls, so updateData(true) must have succeeded before. The
// grid's formats are not included and travel as a separate reading.
monitor::SiteFields CConnectionDlg::fields() const {
    monitor::SiteFields f;
    f.name = siteName_;
    f.address = address_;
    f.user = user_;
    f.password = password_;
    f.port = port_;
    f.activeSend = activeSendMode_ != 0;
    return f;
}

// ---- saving

void CConnectionDlg::reportRefusal(const monitor::SiteRefusalInfo& refusal,
                                   const monitor::FormatGridReading& grid) {
    // A rate error that left no channel in use has been told already (string 428).
    if (grid.badRateRow != 0 && refusal.code == monitor::SiteRefusal::NoChannelInUse) return;
    ui::messageBox(monitor::siteRefusalText(refusal.code));
    // After the message the focus goes to the control that holds the refused value. NotStorable
    // points to no single field, so the focus is left alone.
    switch (refusal.code) {
        case monitor::SiteRefusal::EmptyName:
        case monitor::SiteRefusal::UnsafeName:
        case monitor::SiteRefusal::DuplicateName:
            gotoDlgCtrl(kNameId);
            break;
        case monitor::SiteRefusal::BadExpectedAddress:
        case monitor::SiteRefusal::NoAddress:
            gotoDlgCtrl(kAddressId);
            break;
        case monitor::SiteRefusal::NoChannelInUse:
        case monitor::SiteRefusal::FrameLongerThanRate:
            formatGrid_.setFocus(Qt::OtherFocusReason);
            break;
        case monitor::SiteRefusal::NotStorable:
            break;
    }
}

// A return of 0 from WriteSiteList means failure. The user is told, but the change stays in the
// list in memory and callers carry on as after a good write; without a file object nothing is
// written at all.
void CConnectionDlg::writeSiteList() {
    if (siteFile_ == nullptr) return;
    if (siteFile_->WriteSiteList(sites_) == 0) {
        // The detail names the file and the site, never a password.
        std::cerr << "site list not written: " << siteFile_->lastError().detail << '\n';
        ui::showString(monitor::kSiteListWriteFailedString);
    }
}

// True means the caller may go on: nothing was changed, the user declined to save, or the save
// went through. False comes only from a save that was wanted and refused. After a No the edits
// remain in the controls and modified_ stays set until a site is shown again.
bool CConnectionDlg::AskSaveChanges(int index) {
    formatGrid_.EndEditing();  // an open cell editor's text is an edit too
    if (!modified_ || !validIndex(index)) return true;
    // The question names the site the edits are saved into.
    const std::string& name = sites_[static_cast<std::size_t>(index)]->record.name;
    if (ui::showFormatted(monitor::kSiteModifiedString, {name}, ui::MessageButtons::YesNo) != ui::IDYES)
        return true;
    return updateSite(index);
}

bool CConnectionDlg::updateSite(int index) {
    if (!validIndex(index)) return false;
    // The Update button is disabled for a locked site, but AskSaveChanges also leads here, so the
    // lock is tested again.
    if (siteLocked(index)) {
        ui::messageBox(monitor::siteInUseText());
        return false;
    }
    if (!updateData(true)) return false;
    const monitor::FormatGridReading grid = ReadFormatGrid();
    monitor::SiteLinkRecord& stored = sites_[static_cast<std::size_t>(index)]->record;
    // All changes are made on a copy, so a refused update leaves the stored record untouched.
    monitor::SiteLinkRecord updated = stored;
    monitor::applySiteUpdate(updated, fields(), grid);
    auto refusal = monitor::checkSiteForSave(updated);
    // The index leaves this site out of the comparison; otherwise an unchanged name would clash
    // with itself.
    if (!refusal) refusal = monitor::checkSiteNameUnique(sites_, updated.name, index);
    if (refusal) {
        reportRefusal(*refusal, grid);
        return false;
    }
    // The names must be compared before the move overwrites the stored one. Only a rename needs
    // the list rows rebuilt.
    const bool renamed = updated.name != stored.name;
    stored = std::move(updated);
    selectedIndex_ = index;
    if (renamed) FillSiteList();
    writeSiteList();
    // The selection stays on this site; the fields show what was stored.
    showSite(index);
    return true;
}

// ---- handlers

void CConnectionDlg::OnSelectSite() {
    // The list has already moved while selectedIndex_ still names the site being edited. Going
    // from row 0 to row 2 with edits, a save runs updateSite(0), whose showSite puts the selection
    // back on 0; the chosen row is therefore kept here and selected again below.
    const int chosen = curSel(kSiteListId);
    const int edited = selectedIndex_;
    if (chosen == edited) return;
    if (!AskSaveChanges(edited)) {
        setCurSel(kSiteListId, edited);  // the edits stay on screen with their site
        return;
    }
    setCurSel(kSiteListId, chosen);  // a rename refilled the list
    if (!validIndex(chosen)) {
        selectedIndex_ = -1;
        UpdateButtons();
        updateEditButtons();
        return;
    }
    showSite(chosen);
}

void CConnectionDlg::OnFieldChanged() {
    modified_ = true;
}

void CConnectionDlg::OnActiveSendMode() {
    // The box is read on its own, because updateData(true) would check every field while the user
    // may still be filling them in.
    activeSendMode_ = isDlgButtonChecked(kActiveSendId) == ui::kChecked ? 1 : 0;
    applyModeToControls();
    modified_ = true;
}

void CConnectionDlg::OnAddSite() {
    // No question about unsaved edits: the fields are the new site, not edits of the selected one.
    if (!updateData(true)) return;
    const monitor::FormatGridReading grid = ReadFormatGrid();
    const monitor::SiteLinkRecord site = monitor::makeAddedSite(fields(), grid);
    auto refusal = monitor::checkSiteForSave(site);
    // With -1 no site is left out, so the new name is compared with all stored ones.
    if (!refusal) refusal = monitor::checkSiteNameUnique(sites_, site.name, -1);
    if (refusal) {
        reportRefusal(*refusal, grid);
        return;
    }
    // The site is appended to both sites_ and the list box, which keeps row and index equal: added
    // to three sites, it gets index 3, the siteCount() - 1 shown below.
    sites_.push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
    addString(kSiteListId, site.name);
    writeSiteList();
    showSite(siteCount() - 1);
}

void CConnectionDlg::OnUpdateSite() {
    updateSite(selectedIndex_);
}

void CConnectionDlg::OnDeleteSite() {
    const int index = selectedIndex_;
    if (!validIndex(index)) return;
    if (siteLocked(index)) {
        ui::messageBox(monitor::siteInUseText());
        return;
    }
    // Deleting cannot be undone: the user confirms it.
    const std::string question =
        monitor::deleteSiteQuestion(sites_[static_cast<std::size_t>(index)]->record.name);
    if (ui::messageBox(question, ui::MessageButtons::YesNo) != ui::IDYES) return;
    const auto at = sites_.begin() + index;
    // The current site can get this far only when its link is idle, since siteLocked has turned it
    // away otherwise.
    if (at->get() == currentSite_) {
        // The document lets go of the entry before it is freed.
        if (forgetCurrentSite_) forgetCurrentSite_();
        // siteLocked and onInitDialog compare entries with this pointer, so it must not keep the
        // address of a freed site.
        currentSite_ = nullptr;
    }
    sites_.erase(at);
    FillSiteList();
    writeSiteList();
    // Nothing is selected: the fields show no site, Update and Delete wait for a choice.
    clearFields();
    // The cleared members reach the controls through this call, so clearFields has to run before
    // it. It also removes the old index that FillSiteList has just selected again.
    showSite(-1);
}

// Resetting keepOneSps_ keeps the deleted site's setting from affecting the grid reading of a site
// added next.
void CConnectionDlg::clearFields() {
    siteName_.clear();
    address_.clear();
    user_.clear();
    password_.clear();
    port_ = kDefaultPort;
    activeSendMode_ = 0;
    keepOneSps_ = false;
}

void CConnectionDlg::OnConnect() {
    if (!validIndex(selectedIndex_)) return;
    // A save the user asked for and that did not happen keeps the dialog open.
    if (!AskSaveChanges(selectedIndex_)) return;
    // The fields are read and checked even when nothing was modified or the user declined to save,
    // so invalid input keeps the dialog open.
    if (!updateData(true)) return;
    // Connect and OK both end with IDOK; result_ tells them apart, with 2 for Connect, 1 for OK
    // and 0 for Cancel.
    result_ = 2;
    endDialog(ui::IDOK);
}

void CConnectionDlg::onOK() {
    if (!AskSaveChanges(selectedIndex_)) return;
    if (!updateData(true)) return;
    result_ = 1;
    endDialog(ui::IDOK);
}

// Cancel drops unsaved edits without asking. Sites already added, updated or deleted stay that
// way, because those handlers change the list at once.
void CConnectionDlg::onCancel() {
    result_ = 0;
    endDialog(ui::IDCANCEL);
}

// ---- openers

monitor::ConnectionChoice runConnectionManager(const monitor::ConnectionManagerRequest& request,
                                               monitor::SiteListFile* siteFile, int modelFlag,
                                               QWidget* parent) {
    // Without a site list the dialog is not built and a default choice is returned.
    if (request.sites == nullptr) return {};
    CConnectionDlg dialog(request, siteFile, modelFlag, parent);
    ui::runModal(dialog);
    // The choice is read after the modal run ends, while the dialog object is still alive on the
    // stack.
    return dialog.choice();
}
