/*
 * Wires the tool's long-lived parts together and fixes the order in which they start and stop.
 * InitInstance makes the process-wide settings first, then the frame, the log sink and the view,
 * and ends with the command-line login. On the way out the driver is stopped before the windows
 * go.
 */
#include "ftp-tool/ui/peltoftp_app.h"

#include <QApplication>
#include <clocale>
#include <csignal>

#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/ftp_icons.h"
#include "platform/ui/qt_translations.h"

CPELTOFTPApp::CPELTOFTPApp(std::filesystem::path programFolder, std::vector<std::string> arguments)
    : programFolder_(std::move(programFolder)),
      arguments_(std::move(arguments)),
      sites_(ftptool::siteFilePath(programFolder_), protector_) {
    session_.setConverter(&converter_);
}

CPELTOFTPApp::~CPELTOFTPApp() {
    // No worker may outlive the windows it reports to.
    driver_.shutdown();
    // reset() clears frame_ before it deletes the window, so a line logged during the teardown is
    // dropped by the sink's check.
    frame_.reset();
}

bool CPELTOFTPApp::InitInstance() {
    std::setlocale(LC_NUMERIC, "C");
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    ftptool::installDialogLayer();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ui::installQtTranslations(*app);
        ui::setProgramLocale();
        app->setWindowIcon(QIcon(ftptool::ftpAppIcon(32)));
    }
    frame_ = std::make_unique<ftptool::CMainFrame>(
        ftptool::FrameServices{session_, driver_, connector_, sites_, programFolder_});
    ui_.setLogSink([this](const std::string& line) {
        if (frame_) frame_->ShowLogMessage(line);
    });
    // The view installs itself in the session as its file view; the frame's splitter owns its
    // widget.
    view_ = new ftptool::CFtpMagView(session_, driver_, programFolder_);
    view_->setCommandLine(arguments_, 0);
    view_->setClientRunner(&connector_);
    frame_->setFileListPane(view_);
    frame_->show();
    // Comes last, since a line logged by the login reaches the pane only through the frame and the
    // sink set above.
    session_.StartupAutoLogin();
    return true;
}

int CPELTOFTPApp::ExitInstance() {
    driver_.shutdown();
    return 0;
}

void CPELTOFTPApp::OnAppAbout() {
    if (frame_) frame_->OnAppAbout();
}
