/*
 * Gives each command id in the two setting tables a click handler and an enable handler on the
 * frame; both capture the id by value because bind's parameter is gone once bind returns.
 */
#include "monitor/ui/setting_menu_commands.h"

#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/main_frame.h"

void bindSettingCommands(CMainFrame& frame, monitor::SettingCommands& commands) {
    auto bind = [&frame, &commands](int id) {
        frame.onCommand(id, [&commands, id] { commands.OnSettingCommand(id); });
        frame.onUpdate(id, [&commands, id](ui::CommandUi& s) { s.enable(commands.isEnabled(id)); });
    };
    for (const monitor::SettingDialogCommand& c : monitor::kSettingDialogCommands) bind(c.commandId);
    for (const monitor::SettingActionCommand& c : monitor::kSettingActionCommands) bind(c.commandId);
}
