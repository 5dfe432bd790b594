/*
 * Percent-encodes remote paths for URLs and splits requested paths at the last slash into folder
 * and pattern, keeping no state between calls.
 */
#include "platform/ftp/ftp_url.h"

namespace ftp {

std::string urlPath(std::string_view remotePath, bool folder) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    while (!remotePath.empty() && remotePath.front() == '/') remotePath.remove_prefix(1);
    std::string out = "/%2F";
    for (const char ch : remotePath) {
        // Unsigned, so that bytes from 0x80 up index kHex within 0 to 15: 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    // The root stays "/%2F", and "/evt/" gets no second slash.
    if (folder && !remotePath.empty() && out.back() != '/') out += '/';
    return out;
}

ListTarget listTarget(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.find_first_of("*?[") == std::string_view::npos) return {std::string(path), {}};
    ListTarget target;
    target.folder = slash == std::string_view::npos || slash == 0 ? "/" : std::string(path.substr(0, slash));
    if (last != "*") target.pattern = std::string(last);
    return target;
}

}  // namespace ftp
