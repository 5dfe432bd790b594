// The commands of the settings, calibration and system menus (setting_commands.h) on the main
// frame, each enabled as `SettingCommands::isEnabled` says.
//
// GUI thread only. The frame and the commands must outlive the binding's use.
#pragma once

class CMainFrame;

namespace monitor {
class SettingCommands;
}

void bindSettingCommands(CMainFrame& frame, monitor::SettingCommands& commands);
