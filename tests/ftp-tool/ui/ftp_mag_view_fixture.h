// The fixture of the file-list view's tests: a session and a transfer driver on a pyftpdlib
// server on loopback with a folder of its own, scripted boxes, and the view with a recording
// file opener; helpers to select, double-click and drop rows as the user does.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/last_folder_file.h"
#include "ftp-tool/engine/transfer_driver.h"
#include "ftp-tool/ui/delete_file_dlg.h"
#include "ftp-tool/ui/download_file_dlg.h"
#include "ftp-tool/ui/file_list_view.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/ftp_mag_view.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/file_bytes.h"
#include "support/ftp_test_server.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"
#include "view_harness.h"

namespace ftptest {
namespace fs = std::filesystem;
using ftptool::CFtpMagView;
using ftptool::FileListView;

// Reads column 0, top to bottom, as UTF-8. The order is the order on screen, so tests of row order
// compare this result directly and the others put it through sorted().
inline std::vector<std::string> rowNames(const FileListView* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->rowCount(); ++i) names.push_back(list->text(i, 0).toStdString());
    return names;
}

// Works on a copy, so the caller's vector keeps its order. Local listings need this because the
// order in which a directory is read is not specified.
inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Replaces the whole selection. Rows are matched by the text shown in column 0: a name without a
// row is passed over in silence, and rows that show the same text are all selected.
inline void select(FileListView* list, const std::vector<std::string>& names) {
    list->clearSelection();
    for (int i = 0; i < list->rowCount(); ++i)
        if (std::find(names.begin(), names.end(), list->text(i, 0).toStdString()) != names.end())
            list->selectionModel()->select(list->model()->index(i, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Selects the row and double-clicks it as the list reports it.
inline void doubleClick(FileListView* list, const std::string& name) {
    select(list, {name});
    // Emits the signal itself, so neither mouse position nor double-click timing plays a part. If
    // the name has no row, nothing is emitted and the caller sees no change.
    for (int row : list->selectedRows()) emit list->doubleClicked(list->model()->index(row, 0));
}

// What the platform delivers when rows dragged with `payload` are let go over `target`.
inline bool drop(FileListView* target, const QByteArray& payload) {
    // The drag and drop events hold only a pointer to this object, so it has to outlive both
    // sendEvent calls.
    QMimeData data;
    data.setData(FileListView::kDragType, payload);
    const QPoint p = target->viewport()->rect().center();
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &enter);
    // A target that refuses the drag is not offered the drop, as with a real drag; the result is
    // false in both cases of refusal.
    if (!enter.isAccepted()) return false;
    QDropEvent dropEvent(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &dropEvent);
    return dropEvent.isAccepted();
}

// sendEvent delivers synchronously, so whatever the key press sets off has run by the time this
// returns.
inline void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class FtpMagViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ftptool::installDialogLayer();
        // Of the recorder's folders, ctn, evt and log exist here while freq and cal do not;
        // "other" is there so that tests of the root listing have a folder to leave out.
        for (const fs::path& p : {root(), root() / "ctn", root() / "evt" / "2021", root() / "log",
                                  root() / "other", local(), program()})
            fs::create_directories(p);
        gui.setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    // The view must go before the members are destroyed: logs and opened are declared after it and
    // would die first, while the log sink and the file opener still refer to them.
    void TearDown() override { view.reset(); }

    fs::path root() const { return temp.path() / "root"; }
    fs::path local() const { return temp.path() / "local"; }
    fs::path program() const { return temp.path() / "program"; }

    void makeView() {
        // Has to be written before the view is built, because the view takes its starting local
        // folder from this file.
        ftptool::writeLastFolder(ftptool::lastFolderPath(program()), local().string());
        view = std::make_unique<CFtpMagView>(session, driver, program());
        // Stands in for launching a program: the path is recorded, and true reports that the file
        // was opened.
        view->setFileOpener([this](const fs::path& p) {
            opened.push_back(p);
            return true;
        });
        view->show();
    }
    // Starts a new server on each call, with the options passed to it, and logs in through the
    // session directly, without any login dialog.
    void connect(std::vector<std::string> options = {}) {
        server = std::make_unique<testsupport::FtpTestServer>(root(), std::move(options));
        ASSERT_TRUE(session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword,
                                        server->port()));
        // A failed ASSERT above returns from this helper alone: the refresh is skipped, but the
        // calling test goes on.
        session.RequestRemoteRefresh();
    }
    // Types a remote path and confirms it with Enter.
    void enterRemote(const std::string& path) {
        view->remotePathCombo()->setEditText(QString::fromStdString(path));
        pressEnter(view->remotePathCombo()->lineEdit());
    }
    // Counts over the server's whole life, by the start of the line: "LIST" also counts "LIST
    // /log". A server must have been started first.
    std::size_t commandCount(const std::string& prefix) const {
        const auto lines = server->commands();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    // Gives the latest matching line whole, argument included, or an empty string when there is
    // none.
    std::string lastCommand(const std::string& prefix) const {
        std::string last;
        for (const std::string& l : server->commands())
            if (l.rfind(prefix, 0) == 0) last = l;
        return last;
    }

    testsupport::TempFolder temp;
    std::unique_ptr<testsupport::FtpTestServer> server;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    // The order of these four matters: the session is built on state and gui, and the driver on
    // the session and gui, so each is constructed after what it refers to and destroyed before it.
    ftptool::FtpTransferState state;
    ftptool::QtTransferUi gui;
    ftptool::CFtpSession session{state, gui};
    ftptool::TransferDriver driver{session, gui};
    std::unique_ptr<CFtpMagView> view;
    std::vector<std::string> logs;
    std::vector<fs::path> opened;
};

}  // namespace ftptest
