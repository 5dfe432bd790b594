/*
 * Pure helpers that turn a slot number, folder or login into the names, launch requests and
 * failure text a caller needs; nothing is started here.
 */
#include "monitor/core/session/program_launch.h"

#include "monitor/core/config/monitor_strings.h"
#include "platform/text/printf_format.h"

namespace monitor {

// The number is not padded, unlike the default program name: slot 3 gives "Slot3" but "tool03".
std::string toolSlotKey(int slot) {
    return "Slot" + std::to_string(slot);
}

// If formatting yields no value, the bare "tool" is returned, without a number.
std::string defaultToolProgram(int slot) {
    return text::formatPrintf("tool%02d", {slot}).value_or("tool");
}

std::filesystem::path ftpToolPath(const std::filesystem::path& programFolder) {
    return programFolder / kFtpToolProgram;
}

// An empty password is still passed as a value, unlike the nullopt of a tool slot.
process::LaunchRequest ftpToolLaunch(const std::filesystem::path& programFolder, const std::string& address,
                                     const std::string& user, const std::string& password) {
    return {ftpToolPath(programFolder), {address, std::string(kFtpToolPort), user}, password};
}

process::LaunchRequest toolSlotLaunch(const std::filesystem::path& toolFolder,
                                      const std::string& programName) {
    return {toolFolder / programName, {}, std::nullopt};
}

std::string launchFailureText(const std::filesystem::path& program) {
    return std::string(monitorString(kLaunchFailedString)) + "\r\n" + program.string();
}

}  // namespace monitor
