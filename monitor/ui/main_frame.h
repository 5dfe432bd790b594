// CMainFrame: the monitor's main window. It holds menu 128, toolbar 128 with its two read-only
// boxes, the status bar of three panes (0: menu prompts, 1: the recorder's text, 2: the
// connection text), the status panel along the bottom, and the waveform view as its central
// widget. It opens maximized, titled with the document's title and the application title.
//
// Commands. Each command id has one QAction, shared by the menu item and the toolbar button. A
// command runs its handler (`onCommand`); its update handler (`onUpdate`) decides whether it is
// enabled, checked and what its text is. Update handlers run when a menu opens and on a short
// idle timer for the toolbar. A command without a handler is disabled. The status-bar prompt
// and the tooltip of an action come from the string with the command's id ("prompt\ntooltip").
//
// The frame is also what the session document sees of the windows (`monitor::DocumentUi`): its
// message boxes, view hints, status panes and the toolbar's box 102.
//
// GUI thread only. The view's document (`attachDocument`) must outlive the frame or be
// detached first.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "monitor/core/document_ui.h"
#include "monitor/ui/view_document.h"

class CMainToolBar;
class CPlenvarView;
class CStatusPanelBar;
class QAction;
class QMenu;
class QDockWidget;

// What an update handler sets for one command.
struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;  // unset: not checkable
    std::optional<QString> text;  // unset: the menu text stays
};

class CMainFrame : public QMainWindow, public monitor::DocumentUi {
    Q_OBJECT

  public:
    static constexpr int kStatusPaneCount = 3;
    static constexpr int kRefreshInterval = 250;  // ms, the toolbar's idle update

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- commands ----

    // The action of command `id` (created on first use, with the prompt string `id`).
    QAction* commandAction(int id);
    bool hasCommand(int id) const { return actions_.count(id) != 0; }
    void onCommand(int id, std::function<void()> handler);
    void onUpdate(int id, std::function<void(CommandState&)> handler);
    // Applies every update handler; one command's.
    void refreshCommands();
    void refreshCommand(int id);
    // Runs the command when it is enabled after its update; false otherwise.
    bool executeCommand(int id);

    // ---- parts ----

    CMainToolBar* toolBar() const { return toolBar_; }
    CStatusPanelBar* statusPanel() const { return statusPanel_; }
    CPlenvarView* view() const { return view_; }
    QMenu* popupMenu(const QString& title) const;

    // Pane 0..2 of the status bar.
    void SetStatusPaneText(int pane, const QString& text);
    QString statusPaneText(int pane) const;
    // The toolbar's box 101: the time of the newest block of the first channel.
    void SetToolbarTimeText(const QString& text);
    // The channel names of the status panel's rows, from "<appFolder>/cfg/channel.cfg".
    void setAppFolder(const std::filesystem::path& appFolder);

    // Gives the view its document, starts its timers and binds the view's commands.
    void attachDocument(monitor::ViewDocument* document);
    // The message window, once it exists: the reply pump appends to it and shows it.
    void setMessageWindowHooks(std::function<void(const std::string&)> append, std::function<void()> show,
                               std::function<void()> clearCurrent);
    // Message boxes go through this handler when set (tests script the answers); otherwise a
    // modal box with the application title as caption.
    using MessageBoxHandler = std::function<monitor::BoxAnswer(int, std::string_view, monitor::BoxButtons)>;
    void setMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler_ = std::move(handler); }
    // The connection manager (dialog 130) runs through this chooser once it exists; without one
    // nothing is chosen. Tests script the choice.
    using SiteChooser = std::function<monitor::ConnectionChoice(const monitor::ConnectionManagerRequest&)>;
    void setSiteChooser(SiteChooser chooser) { siteChooser_ = std::move(chooser); }

    // ---- monitor::DocumentUi ----

    monitor::BoxAnswer messageBox(int stringId, std::string_view text, monitor::BoxButtons buttons) override;
    bool confirmPrompt(std::string_view promptText) override;
    std::optional<monitor::SaveModeSettings> editSaveMode(const monitor::SaveModeSettings& current) override;
    bool storeSaveModeSettings(const monitor::SaveModeSettings& settings) override;
    monitor::ConnectionChoice chooseSite(const monitor::ConnectionManagerRequest& request) override;
    void viewHint(monitor::ViewHint hint) override;
    void setStatusPaneText(int pane, std::string_view text) override;
    void clearToolbarReadOnlyBox() override;
    void clearMessageWindowText() override;
    void clearStatusPanelValues() override;
    void setDocumentTitle(std::string_view title) override;

  private:
    void OnCreate();
    void buildMenu();
    void CreateStatusBar();
    void CreateStatusPanel();
    void bindFrameCommands();
    void bindViewCommands();
    void applyUpdate(int id, QAction* action);
    void updateTitle();

    std::map<int, QAction*> actions_;
    std::map<int, QString> menuTexts_;
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void(CommandState&)>> updates_;

    CMainToolBar* toolBar_ = nullptr;
    CStatusPanelBar* statusPanel_ = nullptr;
    QDockWidget* statusDock_ = nullptr;
    CPlenvarView* view_ = nullptr;
    std::array<QLabel*, kStatusPaneCount> panes_{};
    QTimer refreshTimer_;

    monitor::ViewDocument* document_ = nullptr;
    QString documentTitle_;
    std::function<void(const std::string&)> appendMessage_;
    std::function<void()> showMessageWindow_;
    std::function<void()> clearMessageText_;
    MessageBoxHandler messageBoxHandler_;
    SiteChooser siteChooser_;
};
