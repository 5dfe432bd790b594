// Opening a file as a text document with the desktop's handler for text, never with a handler
// chosen by the file's own name or content: a remote "evil.desktop" or a script is shown in the
// text editor, not run.
//
// The handler is the desktop entry that the XDG MIME associations name first as the default for
// "text/plain" (mimeapps.list in $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications
// and $XDG_DATA_DIRS/applications, then the older defaults.list and the desktop's
// mimeinfo.cache), found under "applications" of the XDG data folders. Its Exec line is split as
// the desktop entry format says; %f and %F become the file's path, %u and %U its file URL, other
// field codes go; without a field code the path is added at the end. The program is started with
// launchProgram (an argument vector, no shell); a program without a "/" is looked for in PATH.
//
// Any thread (it reads the environment and files only).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace process {

// The argument vector that opens `file` with the desktop's text handler, or nullopt when the
// desktop names none (or its entry cannot be read or has no program).
std::optional<std::vector<std::string>> textHandlerCommand(const std::filesystem::path& file);

// Starts the desktop's text handler with `file`; false when there is none or it did not start.
bool openAsTextDocument(const std::filesystem::path& file);

}  // namespace process
