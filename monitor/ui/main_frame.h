// CMainFrame: the monitor's main window. It holds menu 128, toolbar 128 with its two read-only
// boxes, the status bar of three panes (0: menu prompts, 1: the recorder's text, 2: the
// connection text), the status panel along the bottom, and the waveform view as its central
// widget with the session adapter (session_adapter.h) that feeds it, the toolbar's time box, the
// status panel's level fields, the message window hooks and the restart question. It opens
// maximized, titled with the document's title and the application title.
//
// Commands go through the program's command router (platform/ui/command_router.h): one QAction
// per id, shared by the menu item and the toolbar button; a handler (`onCommand`) and an update
// handler (`onUpdate`) that decides whether it is enabled, checked and what its text is. Update
// handlers run when a menu opens and on a short idle timer for the toolbar. A command without a
// handler is disabled. Prompts and tooltips come from the string with the command's id.
// Message boxes go through the program's message service (platform/ui/message_service.h).
//
// What the session document asks of the windows reaches the frame through `DocumentUiAdapter`
// (document_ui_adapter.h): the frame offers the view hints, status panes, the toolbar's box 102,
// the status panel, the title and the connection manager's chooser that belong to it. The
// application (plenvar_app.h) plugs in what lies outside the frame: the message window, the
// connection manager, the About box.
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

#include "monitor/core/session/document_ui.h"
#include "monitor/ui/session_document.h"
#include "platform/ui/command_router.h"

class CMainToolBar;
class CPlenvarView;
class CStatusPanelBar;
class SessionAdapter;
class QAction;
class QMenu;
class QDockWidget;

class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int kStatusPaneCount = 3;
    static constexpr int kRefreshInterval = 250;  // ms, the toolbar's idle update

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- commands ----

    // The action of command `id` (created on first use, with the prompt string `id`).
    QAction* commandAction(int id);
    bool hasCommand(int id) const { return router_.hasAction(id); }
    ui::CommandRouter& commands() { return router_; }
    void onCommand(int id, std::function<void()> handler);
    void onUpdate(int id, std::function<void(ui::CommandUi&)> handler);
    // Applies every update handler; one command's.
    void refreshCommands();
    void refreshCommand(int id);
    // Runs the command when it is enabled after its update; false otherwise.
    bool executeCommand(int id);

    // ---- parts ----

    CMainToolBar* toolBar() const { return toolBar_; }
    CStatusPanelBar* statusPanel() const { return statusPanel_; }
    CPlenvarView* view() const { return view_; }
    SessionAdapter* session() const { return session_; }
    QMenu* popupMenu(const QString& title) const;

    // Pane 0..2 of the status bar.
    void SetStatusPaneText(int pane, const QString& text);
    QString statusPaneText(int pane) const;
    // The toolbar's box 101: the time of the newest block of the first channel.
    void SetToolbarTimeText(const QString& text);
    // The channel names of the status panel's rows, from "<appFolder>/cfg/channel.cfg".
    void setAppFolder(const std::filesystem::path& appFolder);

    // Gives the session adapter its document (the view its channels) and starts its timers.
    void attachDocument(monitor::SessionDocument* document);
    // Where the reply pump's texts go (the application gives the process's message window,
    // message_window.h; tests their own). Without hooks the texts go nowhere.
    void setMessageWindowHooks(std::function<void(const std::string&)> append, std::function<void()> show,
                               std::function<void()> clearCurrent);
    // The connection manager (dialog 130) runs through this chooser once it exists; without one
    // nothing is chosen. Tests script the choice.
    using SiteChooser = std::function<monitor::ConnectionChoice(const monitor::ConnectionManagerRequest&)>;
    void setSiteChooser(SiteChooser chooser) { siteChooser_ = std::move(chooser); }

    // ---- what the document shows through the frame ----

    // Runs the connection manager through the chooser; nothing chosen without one.
    monitor::ConnectionChoice chooseSite(const monitor::ConnectionManagerRequest& request);
    // A view hint: the view acts on it and the commands' states are refreshed.
    void viewHint(monitor::ViewHint hint);
    void showStatusPaneText(int pane, std::string_view text);
    void clearToolbarReadOnlyBox();
    void clearMessageWindowText();
    void clearStatusPanelValues();
    // The document's title, shown before the application title.
    void setDocumentTitle(std::string_view title);

  private:
    void OnCreate();
    void buildMenu();
    void CreateStatusBar();
    void CreateStatusPanel();
    void bindFrameCommands();
    void bindViewCommands();
    void updateTitle();

    ui::CommandRouter router_;

    CMainToolBar* toolBar_ = nullptr;
    CStatusPanelBar* statusPanel_ = nullptr;
    QDockWidget* statusDock_ = nullptr;
    CPlenvarView* view_ = nullptr;
    SessionAdapter* session_ = nullptr;
    std::array<QLabel*, kStatusPaneCount> panes_{};
    QTimer refreshTimer_;

    monitor::SessionDocument* document_ = nullptr;
    QString documentTitle_;
    std::function<void(const std::string&)> appendMessage_;
    std::function<void()> showMessageWindow_;
    std::function<void()> clearMessageText_;
    SiteChooser siteChooser_;
};
