/*
 * Turns two small text files into settings. Each reader builds its path with configFolder, gets
 * whole lines from readConfigLines, cuts them with splitConfigFields and parses the numbers; what
 * cannot be used leaves a 0 or the value already held. The fields are views into the line strings,
 * so the lines must outlive them.
 */
#include "monitor/core/config/config_files.h"

#include <iostream>

#include "platform/file/regular_file.h"
#include "platform/text/number_format.h"

namespace monitor {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::filesystem::path configFolder(const std::filesystem::path& appFolder) {
    return appFolder / "cfg";
}

std::optional<std::vector<std::string>> readConfigLines(const std::filesystem::path& file,
                                                        std::ostream& console) {
    const file::ReadResult read = file::readRegularFile(file, kMaxConfigFileBytes, file::LinkRule::Follow);
    if (!read.ok()) {
        if (read.fault != file::ReadFault::Missing) console << "configuration: " << read.detail << '\n';
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string_view rest = read.bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        // Without a further LF the rest of the text is the last line. A closing LF adds no empty
        // line: "a\n" gives one line, and an empty file gives an empty list, not nullopt.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The original readers worked on C strings: nothing after a NUL byte counts.
        if (const auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string_view> splitConfigFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::int32_t ReadModelFlag(const std::filesystem::path& appFolder) {
    const auto lines = readConfigLines(configFolder(appFolder) / "model.cfg");
    if (!lines) return 0;
    for (const auto& line : *lines) {
        const auto fields = splitConfigFields(line);
        if (fields.empty()) continue;
        // The first line with fields decides: a different word or a lone one gives 0, even if a
        // later line would match.
        if (fields.size() < 2 || fields[0] != "DUVADARID") return 0;
        return text::parseInteger<std::int32_t>(fields[1]).value_or(0);
    }
    return 0;
}

MenuConfig ReadMenuConfig(const std::filesystem::path& appFolder) {
    MenuConfig config;
    const auto lines = readConfigLines(configFolder(appFolder) / "menu.cfg");
    if (!lines) return config;
    // One flat list over all lines, so a keyword and its number may stand on different lines.
    std::vector<std::string_view> tokens;
    for (const auto& line : *lines) {
        for (const auto field : splitConfigFields(line)) tokens.push_back(field);
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool calibration = tokens[i] == "CALIBRATION";
        if (!calibration && tokens[i] != "TV-MODE") continue;
        if (i + 1 >= tokens.size()) break;
        const auto number = text::parseInteger<std::int32_t>(tokens[i + 1]);
        // The failed token is not stepped over: in "CALIBRATION TV-MODE 2" the loop looks at
        // TV-MODE next and angleSwitch becomes 2.
        if (!number) continue;
        if (calibration) {
            config.calibrationFlag = *number != 0 ? 1 : 0;
        } else {
            config.angleSwitch = *number;
        }
        ++i;
    }
    return config;
}

}  // namespace monitor
