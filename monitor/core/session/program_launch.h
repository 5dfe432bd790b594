// What the monitor starts and how: the FTP tool for the current site's recorder, and the 19 tool
// slots (the external calibration and analysis programs of the tool folder).
//
// The FTP tool is the program "ORVA-KL-FTP" beside the monitor's own executable (never looked up
// in the current folder). It is started with the argument vector [path, address, "21", user],
// each item as entered (an empty user stays an empty item), and the password as the bytes of its
// standard input followed by end of file: never on a command line, in the environment or in a
// log. A tool slot starts "<tool folder>/<program name>" with no arguments.
//
// The program names of the slots are configuration: the profile's section "Tools", keys "Slot1"
// to "Slot19"; without an entry, "tool01" to "tool19". Plain values and functions; any thread.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/process/program_launcher.h"

namespace monitor {

inline constexpr std::string_view kFtpToolProgram = "ORVA-KL-FTP";
inline constexpr std::string_view kFtpToolPort = "21";
inline constexpr int kCmdSetToolFolder = 32850;  // "设置计算程序的安装目录"
inline constexpr int kLaunchFailedString = 268;  // "没有找到进程："
inline constexpr std::string_view kToolSlotSection = "Tools";

struct ToolSlot {
    int slot;       // 1..19
    int commandId;  // its command; the status-bar text is the string with this id, when present
};

inline constexpr std::array<ToolSlot, 19> kToolSlots{{{1, 32853},
                                                      {2, 32843},
                                                      {3, 32844},
                                                      {4, 32845},
                                                      {5, 32857},
                                                      {6, 32846},
                                                      {7, 32858},
                                                      {8, 32859},
                                                      {9, 32860},
                                                      {10, 32852},
                                                      {11, 32861},
                                                      {12, 32862},
                                                      {13, 32863},
                                                      {14, 32864},
                                                      {15, 32865},
                                                      {16, 32851},
                                                      {17, 32866},
                                                      {18, 32854},
                                                      {19, 32867}}};

// "Slot<n>": the profile key of slot n's program name.
std::string toolSlotKey(int slot);
// "tool<nn>": the program name of slot n when the profile names none.
std::string defaultToolProgram(int slot);

// The FTP tool beside the monitor's executable.
std::filesystem::path ftpToolPath(const std::filesystem::path& programFolder);
// How the FTP tool is started for this address, user and password (UTF-8, as entered).
process::LaunchRequest ftpToolLaunch(const std::filesystem::path& programFolder, const std::string& address,
                                     const std::string& user, const std::string& password);
// How slot program `programName` of `toolFolder` is started.
process::LaunchRequest toolSlotLaunch(const std::filesystem::path& toolFolder,
                                      const std::string& programName);

// The text of the box for a program that cannot be started: string 268, CR LF, the path.
std::string launchFailureText(const std::filesystem::path& program);

}  // namespace monitor
