// The FTP tool's side of the window listing benchmark (ftp_listing_bench.cpp), a process of its
// own so that its memory is the tool's alone:
//   ftp_view_probe PORT USER PASSWORD FOLDER
// starts the FTP tool as its program does (the application object, its main window with the
// file-list view, shown, on the platform QT_QPA_PLATFORM names), logs in to 127.0.0.1:PORT and
// lists FOLDER in the view's remote list as the user's choice of that folder does, up to the
// rows laid out and painted. Prints one line:
//   ROWS SECONDS GAINED_BYTES LIST_BYTES
// the rows shown, the wall time from the listing's start to its rows painted, the resident memory
// the process gained meanwhile, and the bytes the entry list of the same folder holds (listed
// again afterwards by the FTP client alone). Exits 0; 1 when the login or the listing fails
// (what the tool would have shown in a box goes to the standard error).
//
// The tool's folder, its configuration and the home folder are a temporary folder of the probe's,
// so that nothing of the user's is read or written.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "ftp-tool/ui/file_list_view.h"
#include "ftp-tool/ui/peltoftp_app.h"
#include "platform/ftp/ftp_client.h"
#include "platform/ui/message_service.h"
#include "tests/support/temp_folder.h"

namespace {

// A box the tool would show: the probe fails instead of waiting for an answer.
class FailingMessages : public ui::MessageService {
  public:
    int show(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "box: %s\n", request.text.c_str());
        shown = true;
        return ui::IDCANCEL;
    }
    bool shown = false;
};

// The process's resident memory in bytes.
long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ftp_view_probe PORT USER PASSWORD FOLDER\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string user = argv[2];
    const std::string password = argv[3];
    const std::string folder = argv[4];

    testsupport::TempFolder temp;
    ::setenv("HOME", temp.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (temp.path() / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
    if (::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication application(argc, argv);
    FailingMessages messages;
    ui::ScopedMessageService installed(messages);
    CPELTOFTPApp app(temp.path());
    app.InitInstance();
    QApplication::processEvents();
    if (!app.session().ConnectSite("127.0.0.1", user, password, port)) return 1;
    QApplication::processEvents();

    ftptool::FileListView* rows = app.view()->remoteList();
    const long before = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    const bool listed = app.view()->ListRemoteFolder(folder);
    // The rows laid out and painted: what the window does next on its own.
    rows->layOutRows();
    QApplication::processEvents();
    rows->viewport()->repaint();
    const auto end = std::chrono::steady_clock::now();
    const long gained = residentBytes() - before;
    if (!listed || messages.shown) return 1;

    ftp::FtpClient client;
    ftp::FtpEntryList entries;
    if (!client.connect({"127.0.0.1", port, user, password}).done() || !client.list(folder, entries).done())
        return 1;
    std::printf("%d %.6f %ld %zu\n", rows->rowCount(), std::chrono::duration<double>(end - start).count(),
                gained, entries.memoryBytes());
    app.ExitInstance();
    return 0;
}
