// The monitor's commands that start other programs: 32892 starts the FTP tool for the current
// site (after the FTP login dialog 170), 32850 chooses the tool folder, and the 19 tool-slot
// commands start the programs of that folder (monitor/core/session/program_launch.h says how
// each is started). A program that cannot be started shows string 268 with its path; the
// monitor keeps no link to what it started.
//
// The FTP command is enabled only while the FTP tool's program exists beside the monitor's
// executable; the slot commands only while a tool folder is set. The slots and 32850 also get a
// menu of their own, "计算(&J)", so that they can be reached. GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class CMainFrame;
class MonitorProfile;

namespace monitor {
struct SiteLinkRecord;
}

struct ProgramLaunchSetup {
    std::filesystem::path programFolder;  // where the monitor's executable is
    MonitorProfile* profile = nullptr;    // Config/CAL_EXE and the slots' program names; not owned
    // The current site (null when none), and the document's tool folder.
    std::function<const monitor::SiteLinkRecord*()> currentSite;
    std::function<std::string()> toolFolder;
    std::function<void(const std::string&)> setToolFolder;
};

void bindProgramLaunchCommands(CMainFrame& frame, ProgramLaunchSetup setup);
