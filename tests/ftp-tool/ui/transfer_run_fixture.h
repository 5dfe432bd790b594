// A transfer run fixture for the dialog tests: a session on a pyftpdlib server with the real
// interface-thread user interface, scripted message boxes, and a recording view.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <random>

#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/transfer_test_support.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/message_dlg.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "ftp-tool/ui/transfer_run.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/scripted_message_service.h"

namespace ftptest {

namespace fs = std::filesystem;

// The same seed gives the same bytes on every run, so a failing transfer can be repeated with
// identical contents.
inline std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

// The progress dialog of the run in hand, or nullptr.
inline CMessageDlg* progressDialog() {
    // Looks the dialog up by type among the top-level widgets, since the run makes it itself and
    // the tests get no pointer to it. Before it exists and once it is gone, the result is nullptr.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CMessageDlg*>(w)) return d;
    return nullptr;
}

// The order of the members matters, as they are destroyed in reverse: the driver goes before the
// session and interface it refers to, the session before its state, and the server before the
// folder it serves.
class TransferRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ftptool::installDialogLayer();
        fs::create_directory(root());
        fs::create_directory(local());
        session.SetFileView(&view);
        gui.setLogSink([this](const std::string& line) { logs.push_back(line); });
    }

    fs::path root() const { return temp.path() / "root"; }
    fs::path local() const { return temp.path() / "local"; }

    void startServer(std::vector<std::string> options = {}) {
        server = std::make_unique<testsupport::FtpTestServer>(root(), std::move(options));
        // Connecting may write log lines of its own; they are dropped below so that a test sees
        // just those of its run.
        ASSERT_TRUE(session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword,
                                        server->port()));
        logs.clear();
    }
    // Sets a job of one file with the same name on both sides; "/" on the server is root(). The
    // item's 1 comes back as the first field of its result.
    void download(const std::string& name, std::int64_t size) {
        ftptool::TransferJob job;
        job.localFolder = local().string();
        job.remoteFolder = "/";
        job.items = {{{name, name}, 1, size, false}};
        state.setJob(job);
    }
    // Runs `check` every 20 ms while the run goes on (inside its event loop).
    void watch(std::function<void(CMessageDlg*)> check) {
        // Call this before the run, which blocks the test body until it ends. `check` gets nullptr
        // on ticks without a dialog, so it has to test for that.
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [check] { check(progressDialog()); });
        timer->start(20);
        watchers_.push_back(timer);
    }
    void TearDown() override {
        // The checks hold references to locals of the test body, which has ended by now, so the
        // timers must go before an event loop runs again. Deleting one also takes it off the
        // application's list of children.
        for (QTimer* t : watchers_) delete t;
    }

    testsupport::TempFolder temp;
    std::unique_ptr<testsupport::FtpTestServer> server;
    ui::ScriptedMessageService messages;
    // Installs the scripted boxes for the life of the fixture. It is declared after `messages`, so
    // it is undone before that object goes.
    ui::ScopedMessageService installMessages{messages};
    ftptool::FtpTransferState state;
    ftptool::QtTransferUi gui;
    ftptest::RecordingFileView view;
    ftptool::CFtpSession session{state, gui};
    ftptool::TransferDriver driver{session, gui};
    std::vector<std::string> logs;
    std::vector<QTimer*> watchers_;
};

}  // namespace ftptest
