// CMainFrame: the monitor's main window. It holds menu 128, toolbar 128 with its two read-only
// boxes, the status bar of three panes (0: menu prompts, 1: the recorder's text, 2: the
// connection text), the status panel along the bottom, and the waveform view as its central
// widget with the session adapter (session_adapter.h) that feeds it. It opens maximized, titled
// with the document's title and the application title.
//
// Commands go through the program's command router (platform/ui/command_router.h): one QAction
// per id, shared by the menu item and the toolbar button; a handler (`onCommand`) and an update
// handler (`onUpdate`) that decides whether it is enabled, checked and what its text is. Update
// handlers run when a menu opens and on a short idle timer for the toolbar. A command without a
// handler is disabled. Prompts and tooltips come from the string with the command's id.
// Message boxes go through the program's message service (platform/ui/message_service.h).
//
// The frame makes the session adapter over its view and knows nothing of the document: the
// application (plenvar_app.h) gives the adapter its document and connects the adapter's signals
// to the frame's parts (title, panes, toolbar boxes, status panel, command states).
//
// GUI thread only.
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
    // Empties the toolbar's box 102.
    void clearToolbarInfoBox();
    // The channel names of the status panel's rows, from "<appFolder>/cfg/channel.cfg".
    void setAppFolder(const std::filesystem::path& appFolder);
    // The document's title, shown before the application title.
    void setDocumentTitle(const QString& title);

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

    QString documentTitle_;
};
