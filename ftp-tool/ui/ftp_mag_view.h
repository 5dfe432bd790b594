// The file-list view of the FTP tool (form 130): the local file system on the left, the
// recorder's FTP folders on the right, each a list with a path combo box and an up button inside
// its group box, and the upload, download and two delete buttons below. The frame puts it in its
// upper pane. The lists take what the view gains or loses in size, down to the form's least size
// (file_list_form_layout.h).
//
// What it does:
// - navigation: double click on a folder, the path combos (a choice, or a typed path confirmed
//   with Enter), the up buttons; the remote root shows the recorder's five folders;
// - upload, download (also by dragging rows onto the other list), delete, and opening a file
//   with the desktop's default application (remote files through a private copy);
// - the login from the command line at start-up (`setCommandLine`, then the session's
//   `StartupAutoLogin`).
// Remote listings, deletes and the copies for "open" run off the interface thread through the
// client runner (connect_runner.h): the windows keep painting under the wait cursor, the view is
// disabled, and a wait box offers 取消 when a call takes long; a cancelled call says so in the
// message pane. Transfers run through the transfer driver with its progress dialog, during which
// the view is disabled. Files are opened as text documents with the desktop's text handler,
// whatever their type (desktop_text_opener.h); when there is none, a box says so.
//
// The view registers itself with the session (`SetFileView`) when it is made and unregisters
// when it goes. It owns nothing of the session; the session and the driver must outlive it.
// GUI thread only.
#pragma once

#include <QSize>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ftp-tool/engine/file_view.h"
#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/transfer_driver.h"
#include "ftp-tool/ui/connect_runner.h"
#include "ftp-tool/ui/file_icons.h"
#include "ftp-tool/ui/file_list_form_layout.h"
#include "ftp-tool/ui/file_list_pane.h"
#include "platform/ui/control_set.h"

class QComboBox;
class QToolButton;

namespace ftptool {

class FileListView;

class CFtpMagView : public QWidget, public ui::ControlSet, public FileView, public FileListPane {
    Q_OBJECT
  public:
    // Control ids of form 130.
    static constexpr int kLocalUpId = 1002;
    static constexpr int kRemoteUpId = 1003;
    static constexpr int kRemoteListId = 1004;
    static constexpr int kLocalListId = 1005;
    static constexpr int kUploadId = 1015;
    static constexpr int kDownloadId = 1016;
    static constexpr int kDeleteLocalId = 1017;
    static constexpr int kDeleteRemoteId = 1018;
    static constexpr int kLocalPathId = 1019;
    static constexpr int kRemotePathId = 1020;
    static constexpr int kLocalGroupId = 1021;
    static constexpr int kRemoteGroupId = 1022;
    // Commands of the lists' menu (menu 180).
    static constexpr int kDeleteFilesCommand = 32805;
    static constexpr int kOpenFileCommand = 32808;

    // Opens a local file as a document; false when nothing opened it.
    using FileOpener = std::function<bool(const std::filesystem::path&)>;

    // `programFolder`: where "locdir" is read. The view fills its local side at once (the last
    // folder, else the desktop).
    CFtpMagView(CFtpSession& session, TransferDriver& driver, std::filesystem::path programFolder,
                QWidget* parent = nullptr);
    ~CFtpMagView() override;

    // FileListPane: what the main frame hosts and calls.
    QWidget* widget() override { return this; }
    void OnRefreshLocalFolder() override { OnLocalPathSelChange(); }
    void OnRefreshRemoteFolder() override { OnRemotePathSelChange(); }
    void OnUploadFiles() override { OnUpload(); }
    void OnDownloadFiles() override { OnDownload(); }

    // FileView.
    void setEnabled(bool enabled) override;
    void listAgainAfterRun(TransferDirection direction) override;
    void refreshRemote() override;  // the remote root, when connected
    void commandLineLogin() override { AutoLoginFromCommandLine(); }

    // The arguments after the program name and the descriptor of the password line (standard
    // input by default), for `AutoLoginFromCommandLine`.
    void setCommandLine(std::vector<std::string> arguments, int passwordFd = 0);
    void AutoLoginFromCommandLine();

    // The local combo's edit text: what the frame writes to "locdir" when it closes.
    std::string GetLocalPathText() const override;
    // The current local folder (the desktop text gives the desktop's path).
    std::string localFolder() const;
    std::string remoteFolderText() const;
    const std::string& desktopPath() const { return desktopPath_; }

    // Actions of the buttons, the menu and the frame's commands.
    void OnUpload();
    void OnDownload();
    void OnDeleteLocalFiles() override;
    void OnDeleteRemoteFiles() override;
    void OnLocalUpFolder();
    void OnRemoteUpFolder();
    // List the current folder again (also the frame's refresh commands).
    void OnLocalPathSelChange();
    void OnRemotePathSelChange();
    void OnDblClkLocalList();
    void OnDblClkRemoteList();
    void OnLocalPathDropDown() { FillDriveCombo(); }
    // A command of the lists' menu on the local or the remote list.
    void runListCommand(bool localList, int command);
    // Opens the first selected row of a list.
    void openSelectedFile(bool localList);

    void ListLocalFolder(const std::string& path);
    bool ListRemoteFolder(const std::string& path);
    void ShowRemoteRoot();
    void SelectComboPath(const std::string& path);
    void OnClearRemoteList();

    void setFileOpener(FileOpener opener) { opener_ = std::move(opener); }
    // The runner of the remote calls: the program's (shared with the frame and the dialogs, so
    // that they see a call running); the view's own until one is set. Not owned.
    void setClientRunner(ConnectRunner* runner) { runner_ = runner != nullptr ? runner : ownRunner_.get(); }
    ConnectRunner& clientRunner() const { return *runner_; }
    // The private folder of the copies made for "open" (created on first use; empty until then).
    const std::filesystem::path& tempFolder() const { return tempFolder_; }
    const std::vector<std::pair<std::string, std::filesystem::path>>& tempCopies() const {
        return tempCopies_;
    }

    FileListView* localList() const { return localList_; }
    FileListView* remoteList() const { return remoteList_; }
    QComboBox* localPathCombo() const { return localPathCombo_; }
    QComboBox* remotePathCombo() const { return remotePathCombo_; }

    // The template's size (or more, where the controls need it at the fonts in use), and the least
    // size, down to which the lists shrink (file_list_form_layout.h).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Lays the controls out for the view's size (file_list_form_layout.h): each side inside its
    // group box, the lists taking what the view gains or loses, the buttons below them.
    void resizeEvent(QResizeEvent* event) override;
    // A new font or style measures the controls again.
    void changeEvent(QEvent* event) override;

  private:
    FileListFormMetrics formMetrics() const;
    void layoutForm();
    void FillDriveCombo();
    bool RestoreLastLocalFolder();
    void listRemoteRootFromServer();
    // Closes the session after a lost connection and logs in again with the saved site; box 163
    // when there is none or it fails.
    void reconnectAfterLoss();
    bool DeleteLocalFile(const std::filesystem::path& path);
    void showListMenu(bool localList, const QPoint& position);
    // The remote folder as the server's bytes, ending in "/".
    std::string remoteFolderBytes() const;
    // Runs a call of the session's client off the interface thread (see above).
    ftp::FtpResult remoteCall(const std::string& waitText, const ConnectRunner::Call& call);
    std::optional<std::filesystem::path> copyForOpening(const std::string& remotePath,
                                                        const std::string& name);

    CFtpSession& session_;
    TransferDriver& driver_;
    std::filesystem::path programFolder_;
    std::unique_ptr<ConnectRunner> ownRunner_;
    ConnectRunner* runner_;
    std::shared_ptr<FileIcons> icons_;  // shared by the combos and both lists' rows
    FileListView* localList_ = nullptr;
    FileListView* remoteList_ = nullptr;
    QComboBox* localPathCombo_ = nullptr;
    QComboBox* remotePathCombo_ = nullptr;
    QToolButton* localUpButton_ = nullptr;
    QToolButton* remoteUpButton_ = nullptr;
    std::string remoteFolderText_;  // the path of the last successful remote listing
    std::string desktopPath_;
    std::vector<std::string> arguments_;
    int passwordFd_ = 0;
    FileOpener opener_;
    std::filesystem::path tempFolder_;
    std::vector<std::pair<std::string, std::filesystem::path>> tempCopies_;  // remote path, copy
};

}  // namespace ftptool
