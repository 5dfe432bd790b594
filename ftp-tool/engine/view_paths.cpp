/*
 * Stateless helpers that turn the view's folder texts, row texts and times into paths, sizes and
 * display strings. Local and remote paths follow separate rules, so their parent functions differ
 * in result type and in how they report the root. Input that cannot be read gives a fallback value
 * and no exception of its own.
 */
#include "ftp-tool/engine/view_paths.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/printf_format.h"

namespace ftptool {

bool isRemoteRootFolder(std::string_view name) {
    return std::find(kRemoteRootFolders.begin(), kRemoteRootFolders.end(), name) != kRemoteRootFolders.end();
}

std::string localFolderFromText(std::string_view text, std::string_view desktopPath) {
    return std::string(text == kDesktopText ? desktopPath : text);
}

std::string withTrailingSeparator(std::string_view text, char separator) {
    std::string s(text);
    if (s.empty() || s.back() != separator) s.push_back(separator);
    return s;
}

std::optional<std::string> localParentFolder(std::string_view text) {
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    const std::size_t slash = text.rfind('/');
    // Tested after the trimming, so "//" has become "/" and also gives nullopt.
    if (slash == std::string_view::npos || text == "/") return std::nullopt;
    // Cutting at 0 would leave an empty text, so "/home" gets the root spelled out.
    if (slash == 0) return std::string("/");
    return std::string(text.substr(0, slash));
}

RemoteChild remoteChildFolder(std::string_view current, std::string_view name) {
    const std::string base =
        current == "/" ? "/" + std::string(name) : std::string(current) + "/" + std::string(name);
    return {base + "/*", base};
}

RemoteParent remoteParentFolder(std::string_view text) {
    const std::size_t p = text.rfind('/');
    // The last slash decides: "/evt" has it at 0 and leads to the root, while "/evt/a" gives
    // "/evt".
    if (p == 0) return {true, {}};
    if (p == std::string_view::npos) return {false, {}};
    return {false, std::string(text.substr(0, p))};
}

bool asksDownloadOptions(std::string_view remotePath) {
    return remotePath.starts_with("/ctn") || remotePath.starts_with("/evt");
}

std::int64_t expectedSizeFromText(std::string_view sizeText) {
    double value = 0;
    // from_chars ignores the locale and stops at the first character that does not fit, so "1.5x"
    // gives 1500.
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), value);
    // The isfinite test is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || !std::isfinite(value) || value < 0) return 0;
    const double bytes = value * 1000.0;
    // The limit lies below the int64 maximum of about 9.22e18, past which the cast would be
    // undefined.
    if (bytes >= 9.0e18) return 0;
    return static_cast<std::int64_t>(bytes);
}

std::string localTimeText(std::time_t time) {
    std::tm local{};
    // localtime_r fills the caller's own tm, not a shared one, which keeps this usable on any
    // thread.
    if (::localtime_r(&time, &local) == nullptr) return {};
    char buffer[32];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

std::string remoteTimeText(std::optional<std::int64_t> utcSeconds) {
    int fields[6] = {-1, -1, -1, -1, -1, -1};
    std::tm local{};
    if (utcSeconds) {
        const auto time = static_cast<std::time_t>(*utcSeconds);
        if (::localtime_r(&time, &local) != nullptr) {
            // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024.
            fields[0] = local.tm_year + 1900;
            fields[1] = local.tm_mon + 1;
            fields[2] = local.tm_mday;
            fields[3] = local.tm_hour;
            fields[4] = local.tm_min;
            fields[5] = local.tm_sec;
        }
    }
    return text::formatPrintf("%4d-%2d-%2d %2d:%2d:%2d",
                              {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]})
        .value_or(std::string());
}

}  // namespace ftptool
