#include "monitor/ui/plenvar_app.h"

#include <QApplication>
#include <QStyle>
#include <clocale>
#include <csignal>
#include <system_error>

#include "monitor/core/config/config_files.h"
#include "monitor/core/recorder/waveform_recorder.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/site_list_file.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/dialogs/connection_dlg.h"
#include "monitor/ui/dialogs/monitor_about_dlg.h"
#include "monitor/ui/document_commands.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/message_window.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/monitor_profile.h"
#include "monitor/ui/program_launch_commands.h"
#include "monitor/ui/recorder_commands.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/setting_menu_commands.h"
#include "monitor/ui/status_panel_bar.h"
#include "platform/protect/secret_protector.h"
#include "platform/ui/qt_translations.h"

namespace {

CPlenvarApp* currentApp = nullptr;

}  // namespace

CPlenvarApp::CPlenvarApp(QObject* parent) : QObject(parent) {
    currentApp = this;
}

CPlenvarApp::~CPlenvarApp() {
    closeDocument();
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
    // Qt's own dialogs (save, print, page setup) speak the program's language and show dates in it.
    if (QCoreApplication* qt = QCoreApplication::instance()) qtTranslated_ = ui::installQtTranslations(*qt);
    ui::setProgramLocale();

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
    connectWindows();
    mainFrame_->show();

    const monitor::MenuConfig menu = monitor::ReadMenuConfig(folders_.application);
    calibrationFlag_ = menu.calibrationFlag;
    angleSwitch_ = menu.angleSwitch;

    // The session document: it talks to the user through the frame's session adapter.
    monitor::DocumentSettings settings;
    settings.appFolder = folders_.application;
    settings.logFolder = folders_.log;
    settings.dataFolder = folders_.data;
    settings.saveMode = profile_->getProfileInt(MonitorProfile::kSectionCfg, MonitorProfile::kKeySaveMode, 0);
    settings.saveTextFile =
        profile_->getProfileInt(MonitorProfile::kSectionCfg, MonitorProfile::kKeySaveTextFile, 0);
    settings.toolFolder =
        profile_->getProfileString(MonitorProfile::kSectionConfig, MonitorProfile::kKeyCalExe);
    // A site whose user is this name makes an administrator session. An empty value in the
    // profile is kept: then no user name does.
    settings.administratorUser = profile_->getProfileString(
        MonitorProfile::kSectionConfig, MonitorProfile::kKeyAdminUser, monitor::kDefaultAdministratorUser);
    settings.calibrationQueries = calibrationFlag_;
    protector_ = std::make_unique<protect::SecretProtector>();
    siteFile_ =
        std::make_unique<monitor::SiteListFile>(monitor::siteListPath(folders_.application), *protector_);
    // The frame's session adapter is all the document and its commands see of the windows.
    SessionAdapter& session = *mainFrame_->session();
    document_ = std::make_unique<monitor::CPlenvarDoc>(session, settings, siteFile_.get());
    document_->OnNewDocument();
    bindDocumentCommands(*mainFrame_, *document_);
    // The recorder: command 57603, and its tick on the adapter's timer 3.
    recorderUi_ = std::make_unique<FrameRecorderUi>(*mainFrame_);
    recorder_ = std::make_unique<monitor::CWaveformRecorder>(*document_, *recorderUi_);
    bindRecorderCommands(*mainFrame_, *recorder_);
    ProgramLaunchSetup launchSetup;
    launchSetup.programFolder = QCoreApplication::applicationDirPath().toStdString();
    launchSetup.profile = profile_.get();
    launchSetup.currentSite = [doc = document_.get()]() -> const monitor::SiteLinkRecord* {
        return doc->currentSite() != nullptr ? &doc->currentSite()->record : nullptr;
    };
    launchSetup.toolFolder = [doc = document_.get()] { return doc->settings().toolFolder; };
    launchSetup.setToolFolder = [doc = document_.get()](const std::string& folder) {
        doc->setToolFolder(folder);
    };
    bindProgramLaunchCommands(*mainFrame_, std::move(launchSetup));
    settingCommands_ = std::make_unique<monitor::SettingCommands>(*document_, session, session);
    settingCommands_->setAngleSwitch(angleSwitch_);
    settingCommands_->setModelFlag(modelFlag_);
    bindSettingCommands(*mainFrame_, *settingCommands_);
    // The connection manager (dialog 130) keeps the site list and its file.
    session.setSiteChooser([frame = mainFrame_.get(), siteFile = siteFile_.get(),
                            modelFlag = modelFlag_](const monitor::ConnectionManagerRequest& request) {
        return runConnectionManager(request, siteFile, modelFlag, frame);
    });
    session.setDocument(document_.get());
    session.OnInitialUpdate();
    mainFrame_->refreshCommands();
    mainFrame_->setAppFolder(folders_.application);
    return true;
}

void CPlenvarApp::connectWindows() {
    connectSessionToFrame(*mainFrame_);
    // Replies go to the process's message window, which stays above the frame.
    CMessageWindow& messages = theMessageWindow();
    messages.setOwner(mainFrame_.get());
    connectSessionToMessageWindow(*mainFrame_, messages);
    mainFrame_->onCommand(monitor::kCmdOpenMessageWindow, [] { theMessageWindow().OnOpenMessageWindow(); });
    mainFrame_->onCommand(monitor::kCmdAppAbout, [this] { OnAppAbout(); });
}

void CPlenvarApp::closeDocument() {
    // Reverse order of making: the frame's adapter lets go of the document (its timers then do
    // nothing); the setting commands and the recorder go (a recording ends first, as its command
    // ends it: every data file gets its final header); then the document, which stops its link
    // (its last hint still reaches the frame through the adapter). The frame itself, with its
    // adapter, goes after this.
    if (mainFrame_ != nullptr) mainFrame_->session()->setDocument(nullptr);
    settingCommands_.reset();
    recorder_.reset();
    recorderUi_.reset();
    document_.reset();
}

int CPlenvarApp::ExitInstance() {
    closeDocument();
    mainFrame_.reset();
    return 0;
}

void CPlenvarApp::OnAppAbout() {
    runAboutDialog(mainFrame_.get());
}

void CPlenvarApp::loadSkin(const std::filesystem::path& application) {
    // The skin file only switches the look: with it the whole application takes the Fusion
    // style; without it the platform's style stays. A missing file is not an error.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(monitor::configFolder(application) / "PixOS.ssk", ec)) return;
    if (QApplication::setStyle(QStringLiteral("Fusion")) != nullptr) skinLoaded_ = true;
}

void connectSessionToFrame(CMainFrame& frame) {
    SessionAdapter* session = frame.session();
    CStatusPanelBar* panel = frame.statusPanel();
    QObject::connect(session, &SessionAdapter::titleChanged, &frame, &CMainFrame::setDocumentTitle);
    QObject::connect(session, &SessionAdapter::statusPaneChanged, &frame, &CMainFrame::SetStatusPaneText);
    QObject::connect(session, &SessionAdapter::toolbarTimeChanged, &frame, &CMainFrame::SetToolbarTimeText);
    QObject::connect(session, &SessionAdapter::toolbarInfoCleared, &frame, &CMainFrame::clearToolbarInfoBox);
    QObject::connect(session, &SessionAdapter::viewHinted, &frame, [&frame] { frame.refreshCommands(); });
    QObject::connect(session, &SessionAdapter::levelShown, panel, &CStatusPanelBar::ShowLevel);
    QObject::connect(session, &SessionAdapter::voltagesShown, panel, &CStatusPanelBar::ShowVoltages);
    QObject::connect(session, &SessionAdapter::temperatureShown, panel, &CStatusPanelBar::ShowTemperature);
    QObject::connect(session, &SessionAdapter::timeErrorsShown, panel, &CStatusPanelBar::ShowTimeErrors);
    QObject::connect(session, &SessionAdapter::storageShown, panel, &CStatusPanelBar::ShowStorage);
    QObject::connect(session, &SessionAdapter::statusPanelCleared, panel, &CStatusPanelBar::ClearValues);
}

void connectSessionToMessageWindow(CMainFrame& frame, CMessageWindow& messages) {
    SessionAdapter* session = frame.session();
    QObject::connect(session, &SessionAdapter::replyText, &frame, [&messages](const std::string& text) {
        messages.AppendText(text);
        messages.ShowMessageWindow();
    });
    QObject::connect(session, &SessionAdapter::messageTextCleared, &frame,
                     [&messages] { messages.ClearCurrentText(); });
}
