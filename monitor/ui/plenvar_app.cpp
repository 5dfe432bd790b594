#include "monitor/ui/plenvar_app.h"

#include <QApplication>
#include <QStyle>
#include <clocale>
#include <csignal>
#include <system_error>

#include "monitor/core/config_files.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_about_dlg.h"
#include "monitor/ui/monitor_profile.h"

namespace {

CPlenvarApp* currentApp = nullptr;

}  // namespace

CPlenvarApp::CPlenvarApp(QObject* parent) : QObject(parent) {
    currentApp = this;
}

CPlenvarApp::~CPlenvarApp() {
    mainFrame_.reset();
    if (currentApp == this) currentApp = nullptr;
}

CPlenvarApp* CPlenvarApp::instance() {
    return currentApp;
}

bool CPlenvarApp::InitInstance() {
    // QApplication set every locale category from the environment; numbers on the wire, in
    // files and in the dialogs are read and written with '.' as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    // A peer that closes its socket must give a send error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    // Configuration, logs and data live under the folder the program was started in.
    std::error_code ec;
    std::filesystem::path application = std::filesystem::current_path(ec);
    if (ec) application = ".";
    loadSkin(application);

    profile_ = std::make_unique<MonitorProfile>();
    folders_ = monitor::makeAppFolders(
        application, profile_->getProfileString(MonitorProfile::kSectionCfg, MonitorProfile::kKeyDataPath));
    // A folder that cannot be made is not reported here: writing a log or a recording into it
    // fails later and says so.
    monitor::createAppFolders(folders_);

    modelFlag_ = monitor::ReadModelFlag(folders_.application);

    mainFrame_ = std::make_unique<CMainFrame>();
    mainFrame_->show();

    const monitor::MenuConfig menu = monitor::ReadMenuConfig(folders_.application);
    calibrationFlag_ = menu.calibrationFlag;
    angleSwitch_ = menu.angleSwitch;
    return true;
}

int CPlenvarApp::ExitInstance() {
    mainFrame_.reset();
    return 0;
}

void CPlenvarApp::OnAppAbout() {
    CMonitorAboutDlg dialog(mainFrame_.get());
    dialog.exec();
}

void CPlenvarApp::loadSkin(const std::filesystem::path& application) {
    // The skin file only switches the look: with it the whole application takes the Fusion
    // style; without it the platform's style stays. A missing file is not an error.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(monitor::configFolder(application) / "PixOS.ssk", ec)) return;
    if (QApplication::setStyle(QStringLiteral("Fusion")) != nullptr) skinLoaded_ = true;
}
