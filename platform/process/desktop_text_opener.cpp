/*
 * Finds the program the desktop associates with plain text and starts it on a given file. The
 * associations lead to a desktop entry, the entry's Exec line is split into arguments and its
 * field codes are filled in, and only then is the program name resolved and handed to
 * launchProgram. The ini reader serves both stages, first for the association lists and then for
 * the entry itself. Nothing is cached here: each call reads the environment and the files again. A
 * stage that finds nothing yields nullopt, which ends as false in openAsTextDocument.
 */
#include "platform/process/desktop_text_opener.h"

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/file/regular_file.h"
#include "platform/process/program_launcher.h"

namespace process {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTextType = "text/plain";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Empty and relative items are dropped, so a PATH like "/usr/bin::bin" gives only /usr/bin and the
// current folder is never searched.
std::vector<fs::path> splitPaths(const std::string& list) {
    std::vector<fs::path> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ':');)
        if (!item.empty() && fs::path(item).is_absolute()) out.emplace_back(item);
    return out;
}

fs::path home() {
    return fs::path(env("HOME"));
}

fs::path configHome() {
    const std::string set = env("XDG_CONFIG_HOME");
    return !set.empty() ? fs::path(set) : home() / ".config";
}

fs::path dataHome() {
    const std::string set = env("XDG_DATA_HOME");
    return !set.empty() ? fs::path(set) : home() / ".local" / "share";
}

// The default applies only when the variable is unset or empty; a set list whose items are all
// relative gives no folders at all.
std::vector<fs::path> configDirs() {
    const std::string set = env("XDG_CONFIG_DIRS");
    return splitPaths(!set.empty() ? set : "/etc/xdg");
}

std::vector<fs::path> dataDirs() {
    const std::string set = env("XDG_DATA_DIRS");
    return splitPaths(!set.empty() ? set : "/usr/local/share:/usr/share");
}

// Stripping "\r" as well lets files with CRLF line ends match. For a blank string both searches
// give npos, so the test on the first one covers both.
std::string trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r");
    const auto last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The value of `key` in `section` of an ini-style file, or nullopt.
std::optional<std::string> iniValue(const fs::path& file, std::string_view section, std::string_view key) {
    // The desktop's own files, links and all; a FIFO in a file's place is not waited on.
    const file::ReadResult read = file::readRegularFile(file, 1 << 20, file::LinkRule::Follow);
    if (!read.ok()) return std::nullopt;
    std::istringstream in(read.bytes);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            // Any other header switches matching off again, so a key of the same name in a later
            // section is not taken.
            inSection = line == "[" + std::string(section) + "]";
            continue;
        }
        if (!inSection) continue;
        // The line is cut at its first "=", so a value may itself contain "=". The first matching
        // key wins, and an empty value comes back as an empty string, not as nullopt.
        const auto eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != key) continue;
        return trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

std::vector<std::string> splitList(const std::string& value) {
    std::vector<std::string> out;
    std::stringstream in(value);
    for (std::string item; std::getline(in, item, ';');)
        if (!trim(item).empty()) out.push_back(trim(item));
    return out;
}

// The file of a desktop entry id under applications/ of the data folders ("a-b.desktop" may also
// be "a/b.desktop").
std::optional<fs::path> desktopEntryFile(const std::string& id) {
    if (id.find('/') != std::string::npos || id == "." || id == "..") return std::nullopt;
    // The user's data folder comes first, so a user's entry takes precedence over a system one
    // with the same id.
    std::vector<fs::path> roots = {dataHome()};
    for (const fs::path& d : dataDirs()) roots.push_back(d);
    // The error_code overload makes an absent or unreadable folder count as "not a regular file"
    // instead of throwing.
    std::error_code ec;
    for (const fs::path& root : roots) {
        const fs::path direct = root / "applications" / id;
        if (fs::is_regular_file(direct, ec)) return direct;
        std::string nested = id;
        for (char& c : nested)
            if (c == '-') c = '/';
        const fs::path sub = root / "applications" / nested;
        if (fs::is_regular_file(sub, ec)) return sub;
    }
    return std::nullopt;
}

// The desktop entry the associations name first for text.
std::optional<fs::path> textHandlerEntry() {
    // The order of this list is the precedence: user before system, chosen defaults before the
    // cache of everything that claims the type. Each file is paired with the section to read in
    // it.
    std::vector<std::pair<fs::path, const char*>> lists;
    lists.emplace_back(configHome() / "mimeapps.list", "Default Applications");
    for (const fs::path& d : configDirs()) lists.emplace_back(d / "mimeapps.list", "Default Applications");
    lists.emplace_back(dataHome() / "applications" / "mimeapps.list", "Default Applications");
    for (const fs::path& d : dataDirs())
        lists.emplace_back(d / "applications" / "mimeapps.list", "Default Applications");
    for (const fs::path& d : dataDirs())
        lists.emplace_back(d / "applications" / "defaults.list", "Default Applications");
    lists.emplace_back(dataHome() / "applications" / "mimeinfo.cache", "MIME Cache");
    for (const fs::path& d : dataDirs())
        lists.emplace_back(d / "applications" / "mimeinfo.cache", "MIME Cache");
    for (const auto& [file, section] : lists) {
        const std::optional<std::string> value = iniValue(file, section, kTextType);
        if (!value) continue;
        // An id whose entry file is not found, such as an uninstalled editor, is passed over for
        // the next id and then for the next list.
        for (const std::string& id : splitList(*value))
            if (const std::optional<fs::path> entry = desktopEntryFile(id)) return entry;
    }
    return std::nullopt;
}

// The Exec line's arguments, quoting and escapes undone.
std::vector<std::string> splitExec(const std::string& exec) {
    std::vector<std::string> args;
    std::string current;
    // Tells an empty quoted argument from a mere gap: "" sets it without adding text, so an empty
    // argument is still pushed.
    bool inArg = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            // A backslash escapes only inside quotes, where the next character is taken literally:
            // "a\"b" gives a"b. Outside quotes it is copied like any other character.
            if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            inArg = true;
        } else if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(current);
    return args;
}

std::string fileUrl(const fs::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : file.string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("/-_.~").find(static_cast<char>(c)) != std::string_view::npos) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::optional<fs::path> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return fs::path(name);
    for (const fs::path& dir : splitPaths(env("PATH"))) {
        const fs::path candidate = dir / name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> textHandlerCommand(const fs::path& file) {
    const std::optional<fs::path> entry = textHandlerEntry();
    if (!entry) return std::nullopt;
    const std::optional<std::string> exec = iniValue(*entry, "Desktop Entry", "Exec");
    if (!exec) return std::nullopt;
    std::vector<std::string> args;
    bool placed = false;
    // Codes are replaced after the split, so a path with spaces or quotes stays one argument.
    for (const std::string& arg : splitExec(*exec)) {
        if (arg == "%f" || arg == "%F") {
            args.push_back(file.string());
            placed = true;
        } else if (arg == "%u" || arg == "%U") {
            args.push_back(fileUrl(file));
            placed = true;
        } else if (arg.size() == 2 && arg[0] == '%') {
            continue;  // %i, %c, %k and the deprecated codes
        } else {
            std::string plain;
            // Codes within a longer argument are dropped and "%%" becomes "%": "50%%" gives "50%",
            // "--x%c" gives "--x". A lone "%" at the end is kept.
            for (std::size_t i = 0; i < arg.size(); ++i) {
                if (arg[i] == '%' && i + 1 < arg.size()) {
                    if (arg[i + 1] == '%') plain += '%';
                    ++i;  // a field code inside an argument goes
                    continue;
                }
                plain += arg[i];
            }
            args.push_back(plain);
        }
    }
    // This test must come before the path is appended; otherwise a blank Exec line would put the
    // file itself in the program's place. It also guarantees callers a front() element.
    if (args.empty()) return std::nullopt;
    if (!placed) args.push_back(file.string());
    return args;
}

bool openAsTextDocument(const fs::path& file) {
    const std::optional<std::vector<std::string>> command = textHandlerCommand(file);
    if (!command) return false;
    const std::optional<fs::path> program = findProgram(command->front());
    if (!program) return false;
    LaunchRequest request;
    request.program = *program;
    // The program name is left out because launchProgram puts request.program in argv[0] itself.
    request.arguments.assign(command->begin() + 1, command->end());
    // True means that the program started, not that it managed to show the file.
    return launchProgram(request).started;
}

}  // namespace process
