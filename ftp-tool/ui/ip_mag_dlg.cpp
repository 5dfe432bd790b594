/*
 * Keeps a table of sites and a vector of the same sites in step, so that a row number is also the
 * index into the vector. Opening the dialog fills both from the site file; adding and deleting
 * change only these copies, and the file is written on exit or after a successful connect. A click
 * copies a site into the fields and remembers its row, which a successful connect uses to put the
 * edited fields back. Adding and connecting take their site from the same checked reading of the
 * fields.
 */
#include "ftp-tool/ui/ip_mag_dlg.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <iostream>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/info_box.h"
#include "ftp-tool/ui/site_fields.h"
#include "platform/protect/secret_memory.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::ControlKind;
using ui::qs;

constexpr ui::ControlTemplate kControls[] = {
    {CIPMagDlg::kSiteListId, ControlKind::Placeholder, "", {21, 15, 254, 125}},
    {ui::kStaticId, ControlKind::Static, "IP地址:", {17, 154, 30, 8}},
    {CIPMagDlg::kAddressId, ControlKind::Edit, "", {57, 152, 88, 14}, ui::kAnyText},
    {ui::kStaticId, ControlKind::Static, "端口:", {153, 154, 28, 8}},
    {CIPMagDlg::kPortId, ControlKind::Edit, "", {187, 154, 89, 14}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "用户名:", {17, 172, 32, 8}},
    {CIPMagDlg::kUserId, ControlKind::Edit, "", {57, 172, 89, 14}, ui::kAnyText},
    {ui::kStaticId, ControlKind::Static, "密码:", {153, 172, 28, 8}},
    {CIPMagDlg::kPasswordId, ControlKind::Edit, "", {187, 172, 89, 14}, ui::kPassword | ui::kAnyText},
    {CIPMagDlg::kAddId, ControlKind::PushButton, "增加", {77, 197, 28, 14}},
    {CIPMagDlg::kDeleteId, ControlKind::PushButton, "删除", {119, 197, 28, 14}},
    {CIPMagDlg::kConnectId, ControlKind::PushButton, "连接", {159, 197, 28, 14}},
    {CIPMagDlg::kExitId, ControlKind::PushButton, "退出", {203, 197, 28, 14}},
};
constexpr ui::DialogTemplate kTemplate{CIPMagDlg::kDialogId, "站点管理器", 304, 218, kControls};

}  // namespace

const ui::DialogTemplate& CIPMagDlg::dialogTemplateData() {
    return kTemplate;
}

CIPMagDlg::CIPMagDlg(ftptool::ConnectRunner& connector, ftptool::SiteFile& sites, QWidget* parent)
    : ui::Dialog(kTemplate, parent), connector_(connector), file_(sites), list_(new QTreeWidget) {
    list_->setObjectName(QStringLiteral("siteList"));
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({qs(ftptool::ftpToolString(ftptool::kServerColumnString)),
                            qs(ftptool::ftpToolString(ftptool::kUserColumnString)),
                            qs(ftptool::ftpToolString(ftptool::kPortColumnString))});
    list_->setColumnWidth(0, 200);
    list_->setColumnWidth(1, 100);
    list_->setColumnWidth(2, 100);
    replaceItem(kSiteListId, list_);
    QObject::connect(list_, &QTreeWidget::itemClicked, this, [this] { OnClickSiteList(); });
    onCommand(kAddId, [this] { OnAddSite(); });
    onCommand(kDeleteId, [this] { OnDeleteSite(); });
    onCommand(kConnectId, [this] { OnConnectSite(); });
    onCommand(kExitId, [this] { OnExit(); });
}

bool CIPMagDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    setItemText(kPortId, "21");
    ReadSiteFile();
    return true;
}

CIPMagDlg::~CIPMagDlg() {
    protect::wipe(password_);
    for (ftptool::SiteRecord& site : sites_) protect::wipe(site.password);
}

// Only the user and password go through the exchange; siteFromFields reads the address and port
// straight from their controls.
void CIPMagDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kUserId, user_);
    dx.text(kPasswordId, password_);
}

void CIPMagDlg::addRow(const ftptool::SiteRecord& site) {
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, qs(site.host));
    row->setText(1, qs(site.user));
    row->setText(2, QString::number(site.port));
}

// Replaces the vector and the rows together, which keeps their indices equal.
void CIPMagDlg::ReadSiteFile() {
    ftptool::SiteFileReport report;
    sites_ = file_.read(report);
    list_->clear();
    for (const ftptool::SiteRecord& site : sites_) addRow(site);
    if (report.damaged()) {
        for (const std::string& problem : report.problems)
            std::cerr << "site file " << file_.path().string() << ": " << problem << '\n';
        // An empty `kept` path means there is no copy of the damaged file to name, so the other
        // message is used.
        if (report.kept.empty()) {
            ftptool::showInfoBox(ftptool::kSiteFileDamagedString, {file_.path().string()});
        } else {
            ftptool::showInfoBox(ftptool::kSiteFileKeptString, {file_.path().string(), report.kept.string()});
        }
    }
    if (report.unreadablePasswords > 0)
        ftptool::showInfoBox(ftptool::kPasswordsUnreadableString, {report.unreadablePasswords});
}

void CIPMagDlg::WriteSiteFile() {
    const ftptool::SiteWriteResult written = file_.write(sites_);
    if (written.ok) return;
    std::cerr << "site file: " << written.detail << '\n';
    ftptool::showInfoBox(ftptool::kSiteFileNotSavedString, {file_.path().string()});
}

std::optional<ftptool::SiteRecord> CIPMagDlg::siteFromFields() {
    const std::string address = itemText(kAddressId);
    if (address.empty()) {
        ftptool::showInfoBox(ftptool::kNoAddressString);
        return std::nullopt;
    }
    // Fills user_ and password_ from the controls; the checks below would otherwise judge the
    // values of an earlier exchange or click.
    if (!updateData(true)) return std::nullopt;
    if (user_.empty()) {
        ftptool::showInfoBox(ftptool::kNoUserString);
        return std::nullopt;
    }
    // The chain stops at the first text refused, so later fields are not checked in the same pass.
    if (!ftptool::checkSiteText(*this, kAddressId, address, ftptool::kHostMaxUnits) ||
        !ftptool::checkSiteText(*this, kUserId, user_, ftptool::kUserMaxUnits) ||
        !ftptool::checkSiteText(*this, kPasswordId, password_, ftptool::kPasswordMaxUnits))
        return std::nullopt;
    const std::optional<int> port = ftptool::readPortText(*this, kPortId, ftptool::kDefaultFtpPort);
    if (!port) return std::nullopt;
    return ftptool::SiteRecord{address, *port, user_, password_, {}};
}

void CIPMagDlg::OnAddSite() {
    const std::optional<ftptool::SiteRecord> site = siteFromFields();
    if (!site) return;
    sites_.push_back(*site);
    addRow(*site);
}

void CIPMagDlg::OnDeleteSite() {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : list_->selectedItems()) rows.push_back(list_->indexOfTopLevelItem(item));
    // Sorting through reverse iterators gives descending order, so each removal leaves the row
    // numbers still to come valid. With rows 1 and 3 selected, 3 goes first; removing 1 first
    // would turn row 3 into row 2.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) {
        if (row < 0 || row >= static_cast<int>(sites_.size())) continue;
        delete list_->takeTopLevelItem(row);
        sites_.erase(sites_.begin() + row);
    }
    // Rows may have moved up, so the remembered number could now mean another site; with -1 a
    // later connect leaves the list's sites as they are.
    editedRow_ = -1;
}

void CIPMagDlg::OnClickSiteList() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    // With extended selection a Ctrl+click can deselect the current row; the fields then keep what
    // they show.
    if (row < 0 || row >= static_cast<int>(sites_.size()) || !list_->currentItem()->isSelected()) return;
    const ftptool::SiteRecord& site = sites_[static_cast<std::size_t>(row)];
    editedRow_ = row;
    user_ = site.user;
    password_ = site.password;
    setItemText(kAddressId, site.host);
    setItemText(kUserId, site.user);
    setItemText(kPasswordId, site.password);
    setItemText(kPortId, std::to_string(site.port));
}

void CIPMagDlg::OnConnectSite() {
    if (connector_.busy()) return;
    const std::optional<ftptool::SiteRecord> site = siteFromFields();
    if (!site) return;
    ftptool::CFtpSession& session = connector_.session();
    // The old connection is dropped only after the fields passed their checks, so a refused entry
    // leaves it alone. A failed or stopped attempt does not bring it back.
    session.DisconnectSite();
    session.state().setSavedSite(site->login());
    // Only 退出 answers while the connect runs: it stops the attempt.
    const int fields[] = {kAddressId, kPortId, kUserId, kPasswordId, kAddId, kDeleteId, kConnectId};
    for (const int id : fields) enableItem(id, false);
    // With the list and the add and delete buttons disabled, editedRow_ still means the same site
    // when keepEdits uses it after the connect.
    list_->setEnabled(false);
    const bool connected = connector_.connect(site->login());
    for (const int id : fields) enableItem(id, true);
    list_->setEnabled(true);
    if (connected) {
        // The edits must be in the vector before WriteSiteFile runs, or the file would get the
        // site's old values.
        keepEdits(*site);
        session.RequestRemoteRefresh();
        WriteSiteFile();
        endDialog(ui::IDOK);
        return;
    }
    // An attempt the user stopped ends without the failure box.
    if (!connector_.cancelled()) ftptool::showInfoBox(ftptool::kConnectFailedBoxString);
}

void CIPMagDlg::keepEdits(const ftptool::SiteRecord& site) {
    // The fields came from the site clicked last: what was changed in them is that site now.
    if (editedRow_ < 0 || editedRow_ >= static_cast<int>(sites_.size())) return;
    ftptool::SiteRecord& kept = sites_[static_cast<std::size_t>(editedRow_)];
    // A stored password that could not be read leaves the password field blank. Connecting with it
    // still blank carries the stored form over, so the next write does not lose it; a typed
    // password replaces it.
    const std::string unreadable = site.password.empty() ? kept.keptPassword : std::string();
    kept = site;
    kept.keptPassword = unreadable;
    QTreeWidgetItem* row = list_->topLevelItem(editedRow_);
    row->setText(0, qs(site.host));
    row->setText(1, qs(site.user));
    row->setText(2, QString::number(site.port));
}

// While a connect runs, this only stops it and the dialog stays open, because OnConnectSite is
// still on the stack and goes on to enable the controls again. A second press then writes the file
// and closes.
void CIPMagDlg::OnExit() {
    if (connector_.busy()) {
        connector_.cancel();
        return;
    }
    WriteSiteFile();
    endDialog(ui::IDCANCEL);
}

void CIPMagDlg::onOK() {
    // Enter in an edit: the dialog has no OK button.
}

void CIPMagDlg::onCancel() {
    OnExit();
}
