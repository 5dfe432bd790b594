/*
 * Shows a local folder beside a server folder and turns buttons, double clicks, drops, Enter and
 * menu choices into listings, transfers, deletions and opened files. The two editable path combos
 * hold the current folders, and actions read them when they run, so list and combo have to be
 * changed together. On the server side a path exists twice: as text to show and as the bytes to
 * send. Listing, deleting and fetching a copy go through remoteCall, which blocks input meanwhile;
 * uploads and downloads are put into the session's state as a job and then run with the transfer
 * driver.
 */
#include "ftp-tool/ui/ftp_mag_view.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <iostream>
#include <system_error>

#include "ftp-tool/engine/command_line_login.h"
#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/last_folder_file.h"
#include "ftp-tool/engine/local_listing.h"
#include "ftp-tool/engine/local_path.h"
#include "ftp-tool/engine/view_paths.h"
#include "ftp-tool/ui/delete_file_dlg.h"
#include "ftp-tool/ui/download_file_dlg.h"
#include "ftp-tool/ui/file_list_view.h"
#include "ftp-tool/ui/info_box.h"
#include "ftp-tool/ui/transfer_run.h"
#include "platform/ftp/remote_name.h"
#include "platform/process/desktop_text_opener.h"
#include "platform/protect/secret_memory.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace ftptool {
namespace {

namespace fs = std::filesystem;
using ui::ControlKind;
using ui::qs;

// Group boxes and buttons are described completely here, while each placeholder only reserves an
// id and a rectangle for a widget that the constructor puts in with replaceItem. An id added here
// also needs a place in layoutForm, which sets the geometry of all twelve.
constexpr ui::ControlTemplate kControls[] = {
    {CFtpMagView::kLocalGroupId, ControlKind::GroupBox, "本地", {15, 7, 232, 197}},
    {CFtpMagView::kLocalUpId, ControlKind::Placeholder, "", {34, 20, 16, 12}},
    {CFtpMagView::kRemoteUpId, ControlKind::Placeholder, "", {281, 18, 15, 12}},
    {CFtpMagView::kRemoteListId, ControlKind::Placeholder, "", {261, 42, 224, 147}},
    {CFtpMagView::kLocalListId, ControlKind::Placeholder, "", {16, 44, 225, 147}},
    {CFtpMagView::kUploadId, ControlKind::PushButton, "上传->>", {202, 210, 43, 14}},
    {CFtpMagView::kDownloadId, ControlKind::PushButton, "<<-下载", {262, 210, 43, 14}},
    {CFtpMagView::kDeleteLocalId, ControlKind::PushButton, "删除", {151, 210, 43, 14}},
    {CFtpMagView::kDeleteRemoteId, ControlKind::PushButton, "删除", {318, 210, 43, 14}},
    // The combo boxes' rectangles give the height of the edit field; the drop-down list is the
    // platform's.
    {CFtpMagView::kLocalPathId, ControlKind::Placeholder, "", {53, 20, 169, 12}},
    {CFtpMagView::kRemotePathId, ControlKind::Placeholder, "", {299, 18, 169, 12}},
    {CFtpMagView::kRemoteGroupId, ControlKind::GroupBox, "服务器", {253, 7, 232, 197}},
};

constexpr ui::DialogTemplate kTemplate{
    130, "", 492, 230, kControls, ui::kDefaultFontFace, ui::kDefaultFontPoints, ui::DialogStyle::Child};

constexpr int kRawPathRole = Qt::UserRole;  // remote combo items: the path as the server's bytes

// A path combo whose list, when it drops down, is first filled by `beforePopup`.
class PathCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        // Runs before the base class opens the list, so that entries added by the callback are
        // already in it.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// The wait cursor while an action runs, the normal cursor again when it ends.
class WaitCursor {
  public:
    // Qt keeps override cursors on a stack, so these objects may nest, as when OnRemoteUpFolder
    // calls OnRemotePathSelChange. Each push needs exactly one pop, which is why copying is
    // disabled below.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The char8_t string tells the path class that the bytes are UTF-8, whatever narrow encoding the
// locale uses. utf8Of is the way back.
fs::path pathOf(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

bool openWithDesktop(const fs::path& path) {
    // Always as a text document: a file is never handed to a program chosen by its own name or
    // content, which could run it.
    return process::openAsTextDocument(path);
}

// A cell's text as the list holds it: a local name keeps its bytes, so the file it names is the
// one deleted, uploaded or opened even when the name is not UTF-8.
std::string rowText(const FileListView* list, int row, int column) {
    return list->listModel()->cellText(row, column);
}

// The name's bytes as the server sent them.
std::string rawName(const FileListView* list, int row) {
    // Returns an own string, so the name stays usable after a new listing has replaced the rows.
    return std::string(list->listModel()->entry(row).rawName);
}

// Folders of these names, as rows that the list keeps in their order.
ftp::FtpEntryList folderRows(const std::vector<ftp::FtpEntryView>& folders) {
    ftp::FtpEntryList rows;
    for (const ftp::FtpEntryView& folder : folders) rows.add(folder);
    return rows;
}

}  // namespace

// The order of the steps matters: the lists, combos and up buttons must exist before they are
// connected, and desktopPath_ must be set before FillDriveCombo shows it. The destructor still
// uses the session, so the session has to outlive the view.
CFtpMagView::CFtpMagView(CFtpSession& session, TransferDriver& driver, fs::path programFolder,
                         QWidget* parent)
    : QWidget(parent),
      ui::ControlSet(this, kTemplate),
      session_(session),
      driver_(driver),
      programFolder_(std::move(programFolder)),
      ownRunner_(std::make_unique<ConnectRunner>(session)),
      runner_(ownRunner_.get()),
      icons_(std::make_shared<FileIcons>()),
      opener_(openWithDesktop) {
    localList_ = new FileListView(FileListModel::Side::Local, icons_, this);
    remoteList_ = new FileListView(FileListModel::Side::Remote, icons_, this);
    // Each list has to know the other one, since the droppedFromPartner signals connected below
    // stand for a drop that came from the partner.
    localList_->setPartner(remoteList_);
    remoteList_->setPartner(localList_);
    replaceItem(kLocalListId, localList_);
    replaceItem(kRemoteListId, remoteList_);

    auto* localCombo = new PathCombo(this);
    localCombo->beforePopup = [this] { OnLocalPathDropDown(); };
    localPathCombo_ = localCombo;
    remotePathCombo_ = new PathCombo(this);
    for (QComboBox* combo : {localPathCombo_, remotePathCombo_}) {
        combo->setEditable(true);
        // Qt would otherwise add a typed path as a new item on Enter. The view adds items itself,
        // once it enters a folder.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A typed path is taken as typed: no completion from the entries may change it.
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(12);
        // The filter sits on both the edit field and the combo, because either may be the one that
        // receives the Enter key; eventFilter compares with both.
        combo->lineEdit()->installEventFilter(this);
        combo->installEventFilter(this);
    }
    replaceItem(kLocalPathId, localPathCombo_);
    replaceItem(kRemotePathId, remotePathCombo_);

    localUpButton_ = new QToolButton(this);
    remoteUpButton_ = new QToolButton(this);
    for (QToolButton* b : {localUpButton_, remoteUpButton_}) {
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
        b->setAutoRaise(true);
    }
    replaceItem(kLocalUpId, localUpButton_);
    replaceItem(kRemoteUpId, remoteUpButton_);

    connect(localUpButton_, &QToolButton::clicked, this, [this] { OnLocalUpFolder(); });
    connect(remoteUpButton_, &QToolButton::clicked, this, [this] { OnRemoteUpFolder(); });
    // `activated` is sent for a choice by the user and not for setCurrentIndex called by code.
    // Methods here that select an item themselves must therefore also list the folder.
    connect(localPathCombo_, &QComboBox::activated, this, [this] { OnLocalPathSelChange(); });
    connect(remotePathCombo_, &QComboBox::activated, this, [this] { OnRemotePathSelChange(); });
    connect(localList_, &QAbstractItemView::doubleClicked, this, [this] { OnDblClkLocalList(); });
    connect(remoteList_, &QAbstractItemView::doubleClicked, this, [this] { OnDblClkRemoteList(); });
    // A drop on the other list transfers the source list's selection.
    connect(remoteList_, &FileListView::droppedFromPartner, this, [this] { OnUpload(); });
    connect(localList_, &FileListView::droppedFromPartner, this, [this] { OnDownload(); });
    for (FileListView* list : {localList_, remoteList_}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        const bool local = list == localList_;
        connect(list, &QWidget::customContextMenuRequested, this, [this, local, list](const QPoint& p) {
            // A scroll area reports the position in its viewport's coordinates, while the menu
            // needs a global position, hence the mapping through the viewport and not through the
            // list.
            showListMenu(local, list->viewport()->mapToGlobal(p));
        });
    }
    // One handler serves all four push buttons and tells them apart by id; notifications other
    // than a click are dropped first.
    setNotifyHandler([this](int id, ui::Notify code) {
        if (code != ui::Notify::Clicked) return;
        switch (id) {
            case kUploadId:
                OnUpload();
                break;
            case kDownloadId:
                OnDownload();
                break;
            case kDeleteLocalId:
                OnDeleteLocalFiles();
                break;
            case kDeleteRemoteId:
                OnDeleteRemoteFiles();
                break;
            default:
                break;
        }
    });

    // The platform can name a desktop folder that does not exist, so it is used only when it is
    // really there; otherwise the home folder takes its place as desktopPath_.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    desktopPath_ = ui::utf8(!desktop.isEmpty() && QDir(desktop).exists() ? desktop : QDir::homePath());
    FillDriveCombo();
    session_.SetFileView(this);
    // Without a remembered folder the view starts on item 0, which FillDriveCombo made the
    // desktop. Selecting it does not list anything, so the listing follows as its own step.
    if (!RestoreLastLocalFolder()) {
        localPathCombo_->setCurrentIndex(0);
        ListLocalFolder(desktopPath_);
    }
}

CFtpMagView::~CFtpMagView() {
    // Another view may have registered with the session in the meantime; its registration must not
    // be cleared here.
    if (session_.fileView() == this) session_.SetFileView(nullptr);
    for (const auto& copy : tempCopies_) DeleteLocalFile(copy.second);
    if (!tempFolder_.empty()) {
        // The error_code overload is used because a file system error must not throw out of a
        // destructor. The call also removes the numbered sub-folders that held the copies.
        std::error_code ignored;
        fs::remove_all(tempFolder_, ignored);
    }
}

// Collects what the layout depends on: font units, frame margins and the controls' own size hints.
// Up buttons and path fields use the larger value of both sides, so the two halves get equal rows.
FileListFormMetrics CFtpMagView::formMetrics() const {
    FileListFormMetrics m;
    m.units = dialogBaseUnits();
    m.groupFrame = item(kLocalGroupId)->contentsMargins();
    m.upButton = localUpButton_->sizeHint().expandedTo(remoteUpButton_->sizeHint());
    m.pathHeight = std::max(localPathCombo_->sizeHint().height(), remotePathCombo_->sizeHint().height());
    m.deleteLocal = item(kDeleteLocalId)->sizeHint();
    m.upload = item(kUploadId)->sizeHint();
    m.download = item(kDownloadId)->sizeHint();
    m.deleteRemote = item(kDeleteRemoteId)->sizeHint();
    return m;
}

QSize CFtpMagView::sizeHint() const {
    // Takes the larger value in each direction: a template of 700 × 400 and a least size of 750 ×
    // 300 would give 750 × 400.
    return dialogPixelSize().expandedTo(minimumSizeHint());
}

QSize CFtpMagView::minimumSizeHint() const {
    // Until its controls are all made, the form asks for its template's size.
    if (remoteUpButton_ == nullptr) return dialogPixelSize();
    return fileListFormLeastSize(formMetrics());
}

void CFtpMagView::layoutForm() {
    if (remoteUpButton_ == nullptr) return;  // a font or style set before the controls are made
    // Positions depend only on the current size and metrics, not on earlier positions, so this can
    // run again at any time with the same result.
    const FileListFormRects r = layoutFileListForm(size(), formMetrics());
    const std::pair<int, QRect> placed[] = {
        {kLocalGroupId, r.localGroup}, {kRemoteGroupId, r.remoteGroup}, {kLocalUpId, r.localUp},
        {kRemoteUpId, r.remoteUp},     {kLocalPathId, r.localPath},     {kRemotePathId, r.remotePath},
        {kLocalListId, r.localList},   {kRemoteListId, r.remoteList},   {kDeleteLocalId, r.deleteLocal},
        {kUploadId, r.upload},         {kDownloadId, r.download},       {kDeleteRemoteId, r.deleteRemote},
    };
    for (const auto& [id, rect] : placed) item(id)->setGeometry(rect);
}

void CFtpMagView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutForm();
}

void CFtpMagView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font or style changes the size hints. updateGeometry reports that to the parent's
        // layout, and layoutForm is called directly because a resize event need not follow.
        updateGeometry();
        layoutForm();
    }
}

// ---- FileView ------------------------------------------------------------------------------------

void CFtpMagView::setEnabled(bool enabled) {
    // The qualified name is needed: a plain setEnabled would call this method again without end.
    QWidget::setEnabled(enabled);
}

// Lists only the side that received files: the local folder after a download, the remote folder
// after an upload. Both go through the same path as a choice in the combo.
void CFtpMagView::listAgainAfterRun(TransferDirection direction) {
    if (direction == TransferDirection::Download) {
        OnLocalPathSelChange();
    } else if (session_.IsConnected()) {
        // A run that lost the connection leaves the remote list as it is.
        OnRemotePathSelChange();
    }
}

// The callers' lambdas capture local variables by reference, so the runner must not return before
// the call has ended. The result is handed back unjudged: each caller decides what a cancelled,
// failed or refused call means for its list and the connection state.
ftp::FtpResult CFtpMagView::remoteCall(const std::string& waitText, const ConnectRunner::Call& call) {
    // The view takes no input while the call runs; the frame refuses its commands meanwhile.
    QWidget::setEnabled(false);
    const ftp::FtpResult r = runner_->run(waitText, this, call);
    QWidget::setEnabled(true);
    return r;
}

// Goes back to the root view instead of listing the current folder again; without a connection
// nothing changes.
void CFtpMagView::refreshRemote() {
    if (session_.IsConnected()) ShowRemoteRoot();
}

// ---- command-line login --------------------------------------------------------------------------

void CFtpMagView::setCommandLine(std::vector<std::string> arguments, int passwordFd) {
    // Only stores the values. Neither parsing nor reading from the descriptor happens before
    // AutoLoginFromCommandLine, so this has to be called first.
    arguments_ = std::move(arguments);
    passwordFd_ = passwordFd;
}

void CFtpMagView::AutoLoginFromCommandLine() {
    const std::optional<CommandLineLogin> login = parseCommandLineLogin(arguments_);
    if (!login) return;
    // The descriptor is read only if the arguments ask for it; otherwise the login goes out with
    // an empty password.
    std::string password = login->passwordFromInput ? readPasswordLine(passwordFd_) : std::string();
    const bool connected = session_.ConnectSite(login->host, login->user, password, login->port);
    // Wiped straight after the attempt, whether it succeeded or not, so the plain text does not
    // stay in memory while the view goes on.
    protect::wipe(password);
    if (connected) ShowRemoteRoot();
}

// ---- texts -------------------------------------------------------------------------------------

std::string CFtpMagView::GetLocalPathText() const {
    return ui::utf8(localPathCombo_->currentText());
}

// The combo's text need not be a path, since its first item shows the desktop under a name. Code
// that needs a folder must call this and not GetLocalPathText.
std::string CFtpMagView::localFolder() const {
    return localFolderFromText(GetLocalPathText(), desktopPath_);
}

std::string CFtpMagView::remoteFolderText() const {
    return ui::utf8(remotePathCombo_->currentText());
}

std::string CFtpMagView::remoteFolderBytes() const {
    const QString text = remotePathCombo_->currentText();
    // The index can still point to an item after the user has typed over its text. Comparing both
    // texts detects this, and the stored bytes are used only if the item is what the field shows.
    const int index = remotePathCombo_->currentIndex();
    // A path the view entered keeps the server's bytes of its names; a typed path is sent as typed.
    if (index >= 0 && remotePathCombo_->itemText(index) == text) {
        const QVariant raw = remotePathCombo_->itemData(index, kRawPathRole);
        if (raw.isValid()) return withTrailingSeparator(raw.toByteArray().toStdString());
    }
    // Both branches return the path with its trailing separator, so a file name can be appended
    // directly. Callers that want the folder itself remove the last character again.
    return withTrailingSeparator(ui::utf8(text));
}

// ---- local side --------------------------------------------------------------------------------

void CFtpMagView::FillDriveCombo() {
    // The desktop has to stay the first item, because the constructor selects index 0 for it.
    localPathCombo_->clear();
    localPathCombo_->setEditText({});
    // The desktop, then the file system's root and the home folder in place of drives.
    localPathCombo_->addItem(icons_->local(qs(desktopPath_)), qs(ftpToolString(kDesktopString)));
    localPathCombo_->addItem(icons_->local(QStringLiteral("/")), QStringLiteral("/"));
    localPathCombo_->addItem(icons_->local(QDir::homePath()), QDir::homePath());
    // Qt selects the first item added to an empty combo. The selection and the text are cleared
    // again, so the caller decides what is shown.
    localPathCombo_->setCurrentIndex(-1);
    localPathCombo_->setEditText({});
}

// Changes the rows only. The caller must bring the combo to the same path, since localFolder reads
// it there for later deletions and transfers.
void CFtpMagView::ListLocalFolder(const std::string& path) {
    localList_->listModel()->setEntries(listLocalFolder(pathOf(path)));
}

bool CFtpMagView::RestoreLastLocalFolder() {
    const fs::path file = lastFolderPath(programFolder_);
    std::string refusal;
    // A file that gives no value is treated like an empty one; only a refusal with a reason is
    // reported.
    const std::string text = readLastFolder(file, &refusal).value_or(std::string());
    if (!refusal.empty()) {
        // A FIFO or a link in the file's place: named, and the desktop is shown instead.
        std::cerr << "last folder: " << refusal << '\n';
        session_.ShowLogMessage(formatString(kCannotOpenFileString, {file.string()}));
    }
    // False tells the constructor to show the desktop, which already has its own item and needs no
    // second one.
    if (text.empty() || text == kDesktopText) return false;
    ListLocalFolder(text);
    localPathCombo_->addItem(icons_->local(qs(text)), qs(text));
    // The new item is the last: after the three fixed ones count() is 4, so index 3 is selected.
    localPathCombo_->setCurrentIndex(localPathCombo_->count() - 1);
    return true;
}

void CFtpMagView::OnDblClkLocalList() {
    WaitCursor wait;
    const std::vector<int> rows = localList_->selectedRows();
    if (rows.empty()) return;
    // Only the first selected row counts, and a double click on a file does nothing.
    if (!localList_->isFolder(rows.front())) return;
    const std::optional<fs::path> path =
        localChildPath(pathOf(localFolder()), rowText(localList_, rows.front(), 0));
    if (!path) return;
    const std::string text = utf8Of(*path);
    // The child path was worked out beforehand, because this call replaces the rows and the lines
    // after it change the combo text on which localFolder depends.
    ListLocalFolder(text);
    localPathCombo_->addItem(icons_->local(qs(text)), qs(text));
    localPathCombo_->setCurrentIndex(localPathCombo_->count() - 1);
}

void CFtpMagView::OnLocalUpFolder() {
    WaitCursor wait;
    const std::optional<std::string> parent = localParentFolder(GetLocalPathText());
    if (!parent) return;
    const int existing = localPathCombo_->findText(qs(*parent), Qt::MatchExactly);
    // The root already has a fixed item, so that one is selected. Renaming the current item
    // instead would put a second "/" in the list.
    if (*parent == "/" && existing >= 0) {
        localPathCombo_->setCurrentIndex(existing);
        ListLocalFolder(*parent);
        return;
    }
    int index = localPathCombo_->currentIndex();
    // Going up rewrites the current item to the parent folder. If the field holds typed text that
    // is not the item's, a new item is appended first, so the unrelated entry is not overwritten.
    if (index < 0 || localPathCombo_->itemText(index) != localPathCombo_->currentText()) {
        localPathCombo_->addItem(QString());
        index = localPathCombo_->count() - 1;
    }
    localPathCombo_->setItemText(index, qs(*parent));
    localPathCombo_->setItemIcon(index, icons_->local(qs(*parent)));
    localPathCombo_->setCurrentIndex(index);
    // Sets the field itself too, so it shows the parent even where selecting the same index again
    // changes nothing.
    localPathCombo_->setEditText(qs(*parent));
    ListLocalFolder(*parent);
}

void CFtpMagView::OnLocalPathSelChange() {
    WaitCursor wait;
    const std::string text = GetLocalPathText();
    if (!text.empty()) {
        ListLocalFolder(localFolderFromText(text, desktopPath_));
        return;
    }
    // An emptied field is not listed; it gets the selected item's text back and the rows stay as
    // they are.
    const int index = localPathCombo_->currentIndex();
    if (index >= 0) localPathCombo_->setEditText(localPathCombo_->itemText(index));
}

// ---- remote side -------------------------------------------------------------------------------

bool CFtpMagView::ListRemoteFolder(const std::string& path) {
    // The old rows go before the call, so that a listing which fails or is cancelled does not
    // leave rows of another folder under the new path. `path` holds the bytes to send; `shown` is
    // used for messages only.
    remoteList_->listModel()->clear();
    if (!session_.IsConnected()) return false;
    ftp::FtpEntryList entries;
    const std::string shown = ftp::displayName(path);
    const ftp::FtpResult r = remoteCall(
        formatString(kListingString, {shown}),
        [&](const ftp::FtpClient::StopCheck& stop) { return session_.client().list(path, entries, stop); });
    if (r.outcome == ftp::FtpOutcome::Cancelled) {
        session_.ShowLogMessage(formatString(kListingCancelledString, {shown}));
        return false;
    }
    // Failed stands for a broken connection, in contrast to a refusal by the server below. A
    // reconnect is tried, but the listing is not repeated, so the list stays empty.
    if (r.outcome == ftp::FtpOutcome::Failed) {
        reconnectAfterLoss();
        return false;
    }
    if (!r.done()) {
        // The server refused the listing (a missing folder): the connection is sound and stays.
        session_.ShowLogMessage(formatString(kListingFailedString, {shown}) + "\n" + r.message());
        return false;
    }
    // Set only after a successful listing, so it keeps the last folder that could really be read.
    remoteFolderText_ = path;
    // The rows are the client's entry list itself, in listing order.
    remoteList_->listModel()->setEntries(std::move(entries));
    return true;
}

void CFtpMagView::reconnectAfterLoss() {
    // The old connection is closed and marked as gone before the new login, so the state is not
    // left at connected if there is no saved site or the login fails.
    session_.client().disconnect();
    session_.state().connected = false;
    std::optional<SiteLogin> site = session_.state().savedSite();
    const bool connected = site && session_.ConnectSite(site->host, site->user, site->password, site->port);
    // The optional holds a copy of the password, which is wiped after the attempt whatever its
    // result.
    if (site) protect::wipe(site->password);
    if (connected) return;
    // Reached only if no site was saved or the new login failed; a successful reconnect shows no
    // message here.
    infoBox(kConnectionLostString, std::string(ftpToolString(kConnectionLostString)));
}

// Builds the root view from the fixed folder names without asking the server;
// listRemoteRootFromServer is the variant that asks.
void CFtpMagView::ShowRemoteRoot() {
    remotePathCombo_->clear();
    remotePathCombo_->setEditText({});
    // Each folder goes in at the top, so the last of them reads first.
    std::vector<ftp::FtpEntryView> folders;
    // Walks backwards to get the order of repeated insertion at the top: names A, B, C become rows
    // C, B, A.
    for (auto name = kRemoteRootFolders.rbegin(); name != kRemoteRootFolders.rend(); ++name)
        folders.push_back({*name, *name, true, false, 0, std::nullopt});
    remoteList_->listModel()->setEntries(folderRows(folders));
    // The combo was just cleared, so "/" becomes item 0. OnRemoteUpFolder relies on that position.
    SelectComboPath("/");
}

// Reuses an item that is already there, so visiting a folder again does not lengthen the list. It
// only selects; listing the folder is up to the caller.
void CFtpMagView::SelectComboPath(const std::string& path) {
    const int found = remotePathCombo_->findText(qs(path), Qt::MatchFixedString);
    if (found >= 0) {
        remotePathCombo_->setCurrentIndex(found);
        return;
    }
    remotePathCombo_->addItem(icons_->folder(), qs(path));
    remotePathCombo_->setCurrentIndex(remotePathCombo_->count() - 1);
}

void CFtpMagView::listRemoteRootFromServer() {
    remoteList_->listModel()->clear();
    if (!session_.IsConnected()) return;
    ftp::FtpEntryList entries;
    const ftp::FtpResult r = remoteCall(
        formatString(kListingString, {"/"}),
        [&](const ftp::FtpClient::StopCheck& stop) { return session_.client().list("/", entries, stop); });
    if (r.outcome == ftp::FtpOutcome::Cancelled) {
        session_.ShowLogMessage(formatString(kListingCancelledString, {"/"}));
        return;
    }
    if (r.outcome == ftp::FtpOutcome::Failed) {
        reconnectAfterLoss();
        return;
    }
    // A refusal by the server leaves the list empty, and unlike in ListRemoteFolder no message is
    // logged.
    if (!r.done()) return;
    // Only the recorder's folders, each put in at the top: the last listed reads first.
    std::vector<ftp::FtpEntryView> folders;
    // Inserting at the front reverses the order: if the server lists A, X, B and X is not one of
    // the root folders, the rows are B, A.
    for (const ftp::FtpEntryView& e : entries)
        if (e.folder && isRemoteRootFolder(e.rawName)) folders.insert(folders.begin(), e);
    remoteList_->listModel()->setEntries(folderRows(folders));
}

void CFtpMagView::OnDblClkRemoteList() {
    const std::vector<int> rows = remoteList_->selectedRows();
    if (rows.empty()) return;
    const int row = rows.front();
    if (!remoteList_->isFolder(row)) return;
    WaitCursor wait;
    const std::string current = remoteFolderText();
    std::string currentBytes = remoteFolderBytes();
    // remoteFolderBytes ends in a separator, so "/a/" becomes "/a" here; a lone "/" has size 1 and
    // is kept.
    if (currentBytes.size() > 1) currentBytes.pop_back();  // the folder without its trailing "/"
    const RemoteChild shown = remoteChildFolder(current, rowText(remoteList_, row, 0));
    // The same step is taken twice, once with shown text for the combo and once with raw bytes for
    // the server. Both must be finished before ListRemoteFolder, which clears the row that the
    // names come from.
    const RemoteChild wire =
        remoteChildFolder(current == "/" ? "/" : currentBytes, rawName(remoteList_, row));
    // The result is not checked: the combo moves to the child folder even if the listing fails,
    // and the path can then be listed again from there.
    ListRemoteFolder(wire.pattern);
    SelectComboPath(shown.path);
    const int index = remotePathCombo_->currentIndex();
    // Attaches the server's bytes to the item, where remoteFolderBytes looks for them. An item
    // that already has bytes keeps them.
    if (index >= 0 && !remotePathCombo_->itemData(index, kRawPathRole).isValid())
        remotePathCombo_->setItemData(index, QByteArray::fromStdString(wire.path), kRawPathRole);
}

void CFtpMagView::OnRemoteUpFolder() {
    WaitCursor wait;
    std::string bytes = remoteFolderBytes();
    if (bytes.size() > 1) bytes.pop_back();
    const RemoteParent shown = remoteParentFolder(remoteFolderText());
    // For the root the first item is selected and the normal selection path is used, which asks
    // the server and keeps only the root folders.
    if (shown.toRoot) {
        remotePathCombo_->setCurrentIndex(0);
        OnRemotePathSelChange();
        return;
    }
    const RemoteParent wire = remoteParentFolder(bytes);
    // The field changes only after the parent was listed, so a failed step up leaves the old path
    // in place.
    if (session_.IsConnected() && ListRemoteFolder(wire.parent))
        remotePathCombo_->setEditText(qs(shown.parent));
}

void CFtpMagView::OnRemotePathSelChange() {
    WaitCursor wait;
    const std::string text = remoteFolderText();
    // An emptied field asks nothing of the server. If a folder was listed before and an item is
    // selected, that item's text is put back.
    if (text.empty()) {
        const int index = remotePathCombo_->currentIndex();
        if (!remoteFolderText_.empty() && index >= 0) {
            remoteFolderText_ = ui::utf8(remotePathCombo_->itemText(index));
            remotePathCombo_->setEditText(remotePathCombo_->itemText(index));
        }
        return;
    }
    // The root has its own listing, because only certain folders are shown there.
    if (text == "/") {
        listRemoteRootFromServer();
        return;
    }
    std::string bytes = remoteFolderBytes();
    // Removes the separator that remoteFolderBytes appended: "/a/" is listed as "/a".
    if (bytes.size() > 1) bytes.pop_back();
    ListRemoteFolder(bytes);
}

void CFtpMagView::OnClearRemoteList() {
    WaitCursor wait;
    // Text and rows are emptied together. With an empty path OnUpload and OnDownload return before
    // they build a job, and OnRemotePathSelChange finds no item to restore.
    remotePathCombo_->clear();
    remotePathCombo_->setEditText({});
    remoteList_->listModel()->clear();
}

bool CFtpMagView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool local = watched == localPathCombo_ || watched == localPathCombo_->lineEdit();
            const bool remote = watched == remotePathCombo_ || watched == remotePathCombo_->lineEdit();
            if (local) OnLocalPathSelChange();
            if (remote) OnRemotePathSelChange();
            // Returning true ends the key press here. Passed on, it could reach the combo, which
            // is filtered as well, and list the folder twice, or press a default button.
            if (local || remote) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- transfers -----------------------------------------------------------------------------------

void CFtpMagView::OnUpload() {
    // The checks run from the connection to the selection to the target folder, and the job is
    // stored only after all of them. The root is refused as a target with a message of its own.
    if (!session_.IsConnected()) {
        infoBox(kNotConnectedString, std::string(ftpToolString(kNotConnectedString)));
        return;
    }
    const std::vector<int> rows = localList_->selectedRows();
    if (localList_->rowCount() == 0 || rows.empty()) return;
    const std::string remoteText = remoteFolderText();
    if (remoteText.empty()) return;
    if (remoteText == "/") {
        infoBox(kNoUploadToRootString, std::string(ftpToolString(kNoUploadToRootString)));
        return;
    }
    TransferJob job;
    job.remoteFolder = remoteFolderBytes();
    job.localFolder = withTrailingSeparator(localFolder());
    for (int index : rows) {
        // One folder in the selection gives up the whole upload, including files already
        // collected, since the job has not been stored yet.
        if (localList_->isFolder(index)) {
            infoBox(kCannotUploadFolderString, std::string(ftpToolString(kCannotUploadFolderString)));
            return;
        }
        const std::string name = rowText(localList_, index, 0);
        // The name pair holds the server's form first and the local name second, as in OnDownload.
        // The size is read back from the text of column 1.
        job.items.push_back(
            {{ftp::wireName(name), name}, index, expectedSizeFromText(rowText(localList_, index, 1)), false});
    }
    // The job must be in the session's state before the run starts, because RunUpload is given
    // only the driver and this view.
    session_.state().setJob(std::move(job));
    RunUpload(driver_, this);
}

void CFtpMagView::OnDownload() {
    if (!session_.IsConnected()) {
        infoBox(kNotConnectedString, std::string(ftpToolString(kNotConnectedString)));
        return;
    }
    const std::vector<int> rows = remoteList_->selectedRows();
    if (remoteList_->rowCount() == 0 || rows.empty()) return;
    if (remoteFolderText().empty()) return;
    TransferJob job;
    job.remoteFolder = remoteFolderBytes();
    job.localFolder = withTrailingSeparator(localFolder());
    bool asked = false;
    for (int index : rows) {
        const std::string raw = rawName(remoteList_, index);
        // The options are asked for at most once, at the first item that needs them, and then hold
        // for the whole job. With three such files the dialog still appears a single time.
        if (!asked && asksDownloadOptions(job.remoteFolder + raw)) {
            CDownloadFile options(this);
            // Cancelling the dialog gives up the whole download, not just this item; no job has
            // been stored by then.
            if (ui::runModal(options) != ui::IDOK) return;
            job.convert.outputFolder = options.outputFolder;
            job.convert.convertEvt = options.writeEvt != 0;
            job.convert.convertSac = options.writeSac != 0;
            job.convert.convertText = options.writeText != 0;
            asked = true;
        }
        // Unlike an upload, a download may contain folders, which the last field marks.
        job.items.push_back({{raw, rowText(remoteList_, index, 0)},
                             index,
                             expectedSizeFromText(rowText(remoteList_, index, 1)),
                             remoteList_->isFolder(index)});
    }
    session_.state().setJob(std::move(job));
    RunDownload(driver_, this);
}

// ---- deletion ------------------------------------------------------------------------------------

void CFtpMagView::OnDeleteRemoteFiles() {
    const std::vector<int> rows = remoteList_->selectedRows();
    if (rows.empty()) return;
    std::vector<FileListRecord> records;
    for (int index : rows)
        records.push_back({rowText(remoteList_, index, 0),
                           rowText(remoteList_, index, 1),
                           rowText(remoteList_, index, 2),
                           {},
                           remoteList_->listModel()->icon(index)});
    {
        // The inner block destroys the dialog before the first file is deleted.
        CDeleteFile confirm(std::move(records), false, this);
        if (ui::runModal(confirm) != ui::IDOK) return;
    }
    WaitCursor wait;
    const std::string folder = remoteFolderBytes();
    std::vector<int> deleted;
    if (remoteList_->rowCount() > 0 && session_.IsConnected()) {
        // Rows stay in the list during the loop, so the selected indexes keep pointing to the same
        // files. The successful ones are collected and removed together at the end.
        for (int index : rows) {
            // The selection was read before the dialog and the server calls, so each index is
            // checked against the present row count.
            if (index >= remoteList_->rowCount()) break;
            if (remoteList_->isFolder(index)) {
                infoBox(kCannotDeleteFolderString, std::string(ftpToolString(kCannotDeleteFolderString)));
                break;
            }
            const std::string name = rowText(remoteList_, index, 0);
            // The raw bytes name the file for the server, while `name` is used only in texts;
            // `folder` already ends in a separator.
            const std::string path = folder + rawName(remoteList_, index);
            const ftp::FtpResult r = remoteCall(
                formatString(kDeletingString, {name}),
                [&](const ftp::FtpClient::StopCheck& stop) { return session_.client().remove(path, stop); });
            if (r.outcome == ftp::FtpOutcome::Cancelled) {
                session_.ShowLogMessage(formatString(kDeleteCancelledString, {}));
                break;
            }
            if (!r.done()) {
                // The server's own answer follows the tool's message, so the user sees why.
                infoBox(kDeleteFailedString, formatString(kDeleteFailedString, {name}) + "\n" + r.message());
                // Only a failure that also closed the client marks the session as disconnected;
                // after a refusal the connection remains usable.
                if (r.outcome == ftp::FtpOutcome::Failed && !session_.client().isOpen())
                    session_.state().connected = false;
                break;
            }
            deleted.push_back(index);
        }
    }
    // Runs after an early stop too: if rows 1, 3 and 5 are tried in that order and 5 is refused, 1
    // and 3 still disappear.
    remoteList_->listModel()->removeRowsAt(deleted);
}

void CFtpMagView::OnDeleteLocalFiles() {
    const std::vector<int> rows = localList_->selectedRows();
    if (rows.empty()) return;
    // Read once before the dialog, so the paths shown for confirmation and those deleted come from
    // the same folder.
    const fs::path folder = pathOf(localFolder());
    std::vector<FileListRecord> records;
    for (int index : rows) {
        const std::string name = rowText(localList_, index, 0);
        const std::optional<fs::path> path = localChildPath(folder, name);
        records.push_back({name,
                           rowText(localList_, index, 1),
                           rowText(localList_, index, 2),
                           path ? utf8Of(*path) : std::string(),
                           {}});
    }
    {
        CDeleteFile confirm(std::move(records), true, this);
        if (ui::runModal(confirm) != ui::IDOK) return;
    }
    WaitCursor wait;
    std::vector<int> deleted;
    for (int index : rows) {
        // A row that no longer exists is skipped. Here a single failure does not end the loop, in
        // contrast to the remote side; only a folder does.
        if (index >= localList_->rowCount()) continue;
        if (localList_->isFolder(index)) {
            infoBox(kCannotDeleteFolderString, std::string(ftpToolString(kCannotDeleteFolderString)));
            break;
        }
        // A name that would leave the listed folder is never deleted.
        const std::string name = rowText(localList_, index, 0);
        const std::optional<fs::path> path = localChildPath(folder, name);
        if (!path) {
            infoBox(kUnusableNameString, formatString(kUnusableNameString, {name}));
            continue;
        }
        // A file that could not be deleted keeps its row; DeleteLocalFile has already told the
        // user why.
        if (DeleteLocalFile(*path)) deleted.push_back(index);
    }
    localList_->listModel()->removeRowsAt(deleted);
}

bool CFtpMagView::DeleteLocalFile(const fs::path& path) {
    std::error_code error;
    // A folder is never removed here, even one that took a file's place since it was listed.
    if (fs::is_directory(fs::symlink_status(path, error)))
        error = std::make_error_code(std::errc::is_a_directory);
    // The check above does not follow links, so a link to a folder does not count as one, and
    // remove then deletes the link and not its target.
    if (!error && fs::remove(path, error)) return true;
    // remove returns false without an error if nothing was there. An error is put in so that the
    // message can give a reason.
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    infoBox(0, ftp::limitChars(error.message() + ": " + utf8Of(path), 1024));
    return false;
}

// ---- the lists' menu and opening files ------------------------------------------------------------

void CFtpMagView::showListMenu(bool localList, const QPoint& position) {
    // exec waits for the choice and returns null if the menu is dismissed, which matches neither
    // action, so nothing runs.
    QMenu menu(this);
    QAction* remove = menu.addAction(QStringLiteral("删除文件"));
    QAction* open = menu.addAction(QStringLiteral("打开文件"));
    QAction* chosen = menu.exec(position);
    if (chosen == remove) runListCommand(localList, kDeleteFilesCommand);
    if (chosen == open) runListCommand(localList, kOpenFileCommand);
}

void CFtpMagView::runListCommand(bool localList, int command) {
    if (command == kDeleteFilesCommand) {
        if (localList)
            OnDeleteLocalFiles();
        else
            OnDeleteRemoteFiles();
    } else if (command == kOpenFileCommand) {
        openSelectedFile(localList);
    }
}

void CFtpMagView::openSelectedFile(bool localList) {
    FileListView* list = localList ? localList_ : remoteList_;
    const std::vector<int> rows = list->selectedRows();
    if (rows.empty()) return;
    const int row = rows.front();
    if (list->isFolder(row)) return;
    const std::string name = rowText(list, row, 0);
    std::optional<fs::path> file;
    // A local file is opened in place, while a remote one is first fetched into a private copy. In
    // both cases no path means that nothing is opened.
    if (localList) {
        file = localChildPath(pathOf(localFolder()), name);
    } else if (session_.IsConnected()) {
        file = copyForOpening(remoteFolderBytes() + rawName(remoteList_, row), name);
    }
    if (!file) return;
    bool opened = false;
    {
        // The block gives the normal cursor back before the message box can appear.
        WaitCursor wait;
        opened = opener_(*file);
    }
    if (!opened) infoBox(kNoOpenerString, formatString(kNoOpenerString, {name}));
}

std::optional<fs::path> CFtpMagView::copyForOpening(const std::string& remotePath, const std::string& name) {
    // Only copies this view made are opened again; nothing another user placed is ever trusted.
    for (const auto& copy : tempCopies_)
        if (copy.first == remotePath) return copy.second;
    // The name becomes part of a local path, so it is checked before any folder is made or data
    // fetched.
    if (!isSafeLocalName(name)) {
        infoBox(kUnusableNameString, formatString(kUnusableNameString, {name}));
        return std::nullopt;
    }
    // The folder is made at the first need and then kept for the life of the view; the destructor
    // removes it.
    if (tempFolder_.empty()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const fs::path base = runtime.isEmpty() ? fs::temp_directory_path() : fs::path(runtime.toStdString());
        std::string pattern = (base / "orva-kl-ftp-XXXXXX").string();
        // mkdtemp replaces the X characters inside `pattern` itself, so afterwards the string is
        // the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::error_code error(errno, std::generic_category());
            infoBox(0, error.message() + ": " + pattern);
            return std::nullopt;
        }
        tempFolder_ = pattern;  // mode 0700, a fresh name
    }
    // One sub-folder per copy keeps files of the same name from different folders apart.
    const fs::path folder = tempFolder_ / std::to_string(tempCopies_.size());
    std::error_code error;
    // The number is the count of finished copies, so the first goes into "0" and the second into
    // "1". A failed fetch is not counted, and its number is used again.
    fs::create_directory(folder, error);
    const std::optional<fs::path> copy = localChildPath(folder, name);
    // open runs only if the folder was made and the name gave a path. O_EXCL makes it fail if
    // something already has that name, O_NOFOLLOW refuses a link, and mode 0600 keeps the file to
    // its owner.
    const int fd = error || !copy
                       ? -1
                       : ::open(copy->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The private copy cannot be made: said, never silently dropped.
        if (!error) error.assign(copy ? errno : EINVAL, std::generic_category());
        const std::string target = (copy ? *copy : folder).string();
        infoBox(kCannotCreateFileString,
                formatString(kCannotCreateFileString, {target}) + "\n" + error.message());
        return std::nullopt;
    }
    bool writeFailed = false;
    // write may take only part of a block, so the loop goes on with the rest: if 600 of 1000 bytes
    // are taken, the next call starts at 600 with 400 left. Returning false makes the client stop
    // the transfer.
    const auto write = [&](std::string_view block) {
        std::size_t done = 0;
        while (done < block.size()) {
            const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // Zero counts as a failure as well, since the loop would otherwise make no progress
            // and never end.
            if (n <= 0) {
                writeFailed = true;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    const ftp::FtpResult r =
        remoteCall(formatString(kDownloadingString, {name}), [&](const ftp::FtpClient::StopCheck& stop) {
            return session_.client().get(remotePath, write, stop);
        });
    // Closing comes before the file is opened or removed, and its result counts because some file
    // systems report a write error only then.
    const bool closed = ::close(fd) == 0;
    if (!r.done() || writeFailed || !closed) {
        // The incomplete file has to go first, as fs::remove deletes a folder only when it is
        // empty.
        fs::remove(*copy, error);
        fs::remove(folder, error);
        // A failed write also stops the transfer, so writeFailed is checked to avoid logging it as
        // a cancellation by the user.
        if (r.outcome == ftp::FtpOutcome::Cancelled && !writeFailed)
            session_.ShowLogMessage(formatString(kOpenCancelledString, {name}));
        if (r.outcome == ftp::FtpOutcome::Failed) {
            if (!session_.client().isOpen()) session_.state().connected = false;
            infoBox(kDownloadFailedString, formatString(kDownloadFailedString, {name}) + "\n" + r.message());
        }
        return std::nullopt;
    }
    // Recorded only when complete. Opening the same remote path again returns this copy without a
    // new fetch, and the destructor uses the entry to delete it.
    tempCopies_.emplace_back(remotePath, *copy);
    return copy;
}

}  // namespace ftptool
