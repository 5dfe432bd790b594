/*
 * Connects menu and toolbar commands to the session document by registering small lambdas with the
 * frame: one kind runs the command, the other sets its enabled state, check mark or text whenever
 * the frame refreshes. The lambdas keep only a reference to the document and ask it anew each
 * time, so no command state is stored here.
 */
#include "monitor/ui/document_commands.h"

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/ui/main_frame.h"

void bindDocumentCommands(CMainFrame& frame, monitor::CPlenvarDoc& document) {
    frame.onCommand(monitor::kCmdConnectionManager, [&document] { document.OnConnectionManager(); });
    frame.onCommand(monitor::kCmdConnectDisconnect, [&document] { document.OnConnectDisconnect(); });
    frame.onUpdate(monitor::kCmdConnectDisconnect, [&document](ui::CommandUi& s) {
        const monitor::ConnectCommandState c = document.connectCommandState();
        s.enable(c.enabled);
        s.setCheck(c.checked ? 1 : 0);
        const std::string_view text = monitor::monitorString(c.textId);
        // With no string for the id, the command keeps the text it already has.
        if (!text.empty()) s.setText(text);
    });
    frame.onCommand(monitor::kCmdShowStatusInfo, [&document] { document.OnShowStatusInfo(); });
    frame.onUpdate(monitor::kCmdShowStatusInfo,
                   [&document](ui::CommandUi& s) { s.setCheck(document.statusDisplayOn() ? 1 : 0); });
    frame.onCommand(monitor::kCmdSaveMode, [&document] { document.OnSaveMode(); });
    frame.onUpdate(monitor::kCmdSaveMode,
                   [&document](ui::CommandUi& s) { s.enable(document.saveModeEnabled()); });
    for (const monitor::QueryCommandInfo& query : monitor::kQueryCommands) {
        // Copied so that the stored lambda owns its id; the loop variable is gone by the time the
        // command runs.
        const int id = query.id;
        frame.onCommand(id, [&document, id] { document.OnQueryCommand(id); });
        frame.onUpdate(id, [&document](ui::CommandUi& s) { s.enable(document.OnUpdateQueryCommand()); });
    }
}
