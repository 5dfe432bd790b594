// Menu 128 of the monitor, as data: the popups in order and their items (command id and text,
// 0 for a separator). The frame builds the menu bar from it; every item's action comes from the
// frame's command table, so that menu items and toolbar buttons share one action per id.
#pragma once

#include <span>
#include <string_view>

namespace monitor {

struct MenuItemEntry {
    int id;                 // 0: a separator
    std::string_view text;  // UTF-8, "&" marks the mnemonic, "\t" starts the shortcut text
};

struct MenuPopupEntry {
    std::string_view title;
    std::span<const MenuItemEntry> items;
};

// Framework command ids the monitor's menu uses.
inline constexpr int kCmdFilePrint = 57607;
inline constexpr int kCmdFilePrintDirect = 57608;
inline constexpr int kCmdFilePrintPreview = 57609;
inline constexpr int kCmdFilePrintSetup = 57606;
inline constexpr int kCmdAppExit = 57665;
inline constexpr int kCmdAppAbout = 57664;
inline constexpr int kCmdViewToolbar = 59392;
inline constexpr int kCmdViewStatusBar = 59393;
inline constexpr int kCmdSaveWaveform = 57603;

// The view's commands.
inline constexpr int kCmdWaveformDisplay = 32771;
inline constexpr int kCmdDisplayParams = 32772;
inline constexpr int kCmdZoomIn = 32773;
inline constexpr int kCmdZoomOut = 32774;
inline constexpr int kCmdCentreWaveforms = 32776;
inline constexpr int kCmdOpenMessageWindow = 32829;
inline constexpr int kCmdAmplitudeLabels = 32856;
inline constexpr int kCmdAutoCentre = 32912;
inline constexpr int kCmdStartFtp = 32892;

std::span<const MenuPopupEntry> menu128();

// Every command id of menu 128 (without separators), in menu order.
bool menu128HasCommand(int id);

}  // namespace monitor
