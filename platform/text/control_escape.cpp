/*
 * Rewrites UTF-8 text so that control and invisible characters appear as backslash escapes.
 * escapeControls decides ASCII bytes on the spot; higher ones go through decodeOne and a lookup in
 * a sorted range table. Each round moves on by at least one byte, so malformed input cannot stall
 * it. A backslash already in the text is not doubled, so the result is for reading and cannot be
 * reliably turned back.
 */
#include "platform/text/control_escape.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace text {
namespace {

// Both ends belong to the range. The table must stay sorted and free of overlaps for the binary
// search in isEscapedCodePoint.
struct Range {
    char32_t first;
    char32_t last;
};

// C1 controls, the separators of lines and paragraphs, and the format characters (Cf) of
// Unicode 15, in order.
constexpr Range kEscaped[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// The code point of the well-formed UTF-8 sequence at the start of `s` (shortest form, no
// surrogate, at most U+10FFFF) and its length; length 0 when there is none.
char32_t decodeOne(std::string_view s, std::size_t& length) {
    length = 0;
    // Reads the first byte unchecked, so the caller must pass a non-empty view.
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t extra = 0;
    char32_t cp = 0;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could begin only overlong forms; as
    // leads they all end in the failure branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() <= extra) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    // Indexed by the number of continuation bytes: E0 80 AF yields 0x2F, below 0x800, and is
    // refused as overlong.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    length = extra + 1;
    return cp;
}

void appendCodePointEscape(std::string& out, char32_t cp) {
    char buffer[16];
    if (cp <= 0xFFFF) {
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(cp));
    } else {
        std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(cp));
    }
    out += buffer;
}

}  // namespace

bool isEscapedCodePoint(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return true;
    const Range* end = std::end(kEscaped);
    // Finds the first range that does not end before cp, the only one that can hold it. For 0x2030
    // that is 0x2060..0x2064, which starts later, so the answer is no.
    const Range* it = std::lower_bound(std::begin(kEscaped), end, cp,
                                       [](const Range& r, char32_t c) { return r.last < c; });
    return it != end && it->first <= cp;
}

void appendHexEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '\r':
                    out += "\\r";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        appendHexEscape(out, c);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        const char32_t cp = decodeOne(text.substr(i), length);
        if (length == 0) {
            out += static_cast<char>(c);  // not UTF-8: the byte as it stands
            // Skips one byte only, so a valid character right after the bad byte is still
            // recognised.
            ++i;
            continue;
        }
        if (isEscapedCodePoint(cp)) {
            appendCodePointEscape(out, cp);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string escapeControlsKeepingLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t end = text.find('\n');
        // In the last round end is npos and substr takes the rest. A CR before the LF is still
        // escaped; only the LF itself is kept.
        out += escapeControls(text.substr(0, end));
        if (end == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace text
