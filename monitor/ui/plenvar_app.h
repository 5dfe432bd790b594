// The monitor's application object: the start-up steps and what they leave behind (folders,
// profile, configuration flags, the main window). It is the one place that ties the windows
// together and to the session: the main frame to the message window and the About box; the
// frame's session adapter to the document (as the document's user interface, and the setting
// commands' dialogs), to the connection manager, to the recorder's tick, and its signals to the
// frame and the message window; the command binders (document, recorder, settings, program
// launch) to the frame.
//
// main() constructs the QApplication first, then one CPlenvarApp, calls InitInstance and runs
// the event loop. Command-line arguments are not used. GUI thread only; the object must outlive
// the windows it creates (it owns the main window).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "monitor/core/config/app_folders.h"

class CMainFrame;
class CMessageWindow;
class FrameRecorderUi;
class MonitorProfile;

namespace monitor {
class CPlenvarDoc;
class SettingCommands;
class CWaveformRecorder;
class SiteListFile;
}  // namespace monitor
namespace protect {
class SecretProtector;
}

class CPlenvarApp : public QObject {
    Q_OBJECT

  public:
    // Command id of the About entry of the help menu.
    static constexpr int kAboutCommand = 57664;

    explicit CPlenvarApp(QObject* parent = nullptr);
    ~CPlenvarApp() override;
    CPlenvarApp(const CPlenvarApp&) = delete;
    CPlenvarApp& operator=(const CPlenvarApp&) = delete;

    // The application object that exists now, or null (there is at most one at a time).
    static CPlenvarApp* instance();

    // Start-up, in order: numbers in the C locale (LC_NUMERIC, after Qt's own setlocale); no
    // SIGPIPE; Qt's own translations and locale (qt_translations.h); application folder := the current
    // folder; the Fusion style when "cfg/PixOS.ssk" exists there; the profile; log and data folders made;
    // "cfg/model.cfg"; the main window made, tied to the message window and the About box, and shown;
    // "cfg/menu.cfg"; the session document made on the frame's session adapter with the site
    // list "cfg/qksitelst.xml", its new-document step run, and the adapter given the document.
    // Needs a QApplication. True to run the event loop, false to quit.
    bool InitInstance();
    // The exit step; the result is the program's exit code.
    int ExitInstance();

    const monitor::AppFolders& folders() const { return folders_; }
    const std::filesystem::path& appFolder() const { return folders_.application; }
    const std::filesystem::path& logFolder() const { return folders_.log; }
    const std::filesystem::path& dataFolder() const { return folders_.data; }

    std::int32_t modelFlag() const { return modelFlag_; }
    std::int32_t calibrationFlag() const { return calibrationFlag_; }
    std::int32_t angleSwitch() const { return angleSwitch_; }
    // True when the skin file was found and the Fusion style applied.
    bool skinLoaded() const { return skinLoaded_; }
    // True when Qt's own texts were loaded in the program's language.
    bool qtTranslated() const { return qtTranslated_; }

    // Text kept for the view's channel tooltip.
    const QString& tooltipText() const { return tooltipText_; }
    void setTooltipText(const QString& text) { tooltipText_ = text; }

    // Valid after InitInstance.
    MonitorProfile& profile() const { return *profile_; }
    CMainFrame* mainFrame() const { return mainFrame_.get(); }
    monitor::CPlenvarDoc* document() const { return document_.get(); }
    monitor::CWaveformRecorder* recorder() const { return recorder_.get(); }

  public slots:
    // Command 57664: shows the About box modally over the main window.
    void OnAppAbout();

  private:
    void loadSkin(const std::filesystem::path& application);
    // Ties the main window to the windows beside it: the message window (its owner, the reply
    // texts, command 32829) and the About box (command 57664).
    void connectWindows();

    monitor::AppFolders folders_;
    QString tooltipText_;
    std::int32_t modelFlag_ = 0;
    std::int32_t calibrationFlag_ = 0;
    std::int32_t angleSwitch_ = 0;
    bool skinLoaded_ = false;
    bool qtTranslated_ = false;
    std::unique_ptr<MonitorProfile> profile_;
    std::unique_ptr<CMainFrame> mainFrame_;
    std::unique_ptr<protect::SecretProtector> protector_;
    std::unique_ptr<monitor::SiteListFile> siteFile_;
    std::unique_ptr<monitor::CPlenvarDoc> document_;
    std::unique_ptr<monitor::SettingCommands> settingCommands_;
    std::unique_ptr<FrameRecorderUi> recorderUi_;
    std::unique_ptr<monitor::CWaveformRecorder> recorder_;

    void closeDocument();
};

// Ties the signals of `frame`'s session adapter to the frame's parts: the title, the status bar's
// panes, the toolbar's boxes, the status panel's fields, and the command states after a view
// hint.
void connectSessionToFrame(CMainFrame& frame);
// Ties the reply texts of `frame`'s session adapter to `messages` (appended, then the window
// shown) and the adapter's clearing to its current text.
void connectSessionToMessageWindow(CMainFrame& frame, CMessageWindow& messages);
