/*
 * Turns the raw bytes of remote names into UTF-8 text and back, and tests bytes for characters
 * that must not be sent. The UTF-8 check decides whether displayName keeps the bytes or decodes
 * them as GBK; wireName goes the other way.
 */
#include "platform/ftp/remote_name.h"

#include <cstdint>
#include <cstring>

#include "platform/text/gbk_codec.h"

namespace ftp {

bool isValidUtf8Text(std::string_view bytes) {
    // Nearly every name is plain ASCII: eight bytes at a time while no byte has its top bit set,
    // the last eight (overlapping those before) at once.
    const auto ascii = [&](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        return (word & 0x8080808080808080u) == 0;
    };
    std::size_t i = 0;
    while (i + 8 <= bytes.size() && ascii(i)) i += 8;
    // Reached with one to seven bytes left and only ASCII before them: with 13 bytes, i is 8 and
    // the word read starts at 5.
    if (i < bytes.size() && i + 8 > bytes.size() && bytes.size() >= 8 && ascii(bytes.size() - 8)) return true;
    while (i < bytes.size()) {
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end is malformed: for E4 B8 alone, extra is 2 and 0 + 2 >= 2.
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<std::uint8_t>(bytes[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Indexed by extra, the smallest code point each length may carry: C0 80 decodes to 0,
        // below 0x80, so it is overlong.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string displayName(std::string_view rawName) {
    if (isValidUtf8(rawName)) return std::string(rawName);
    return text::gbkToUtf8(rawName);
}

std::string wireName(std::string_view utf8Name) {
    const std::string gbk = text::utf8ToGbk(utf8Name);
    // Decoding the GBK again shows whether anything was lost on the way.
    if (text::gbkToUtf8(gbk) == utf8Name) return gbk;
    return std::string(utf8Name);
}

bool breaksCommandLine(std::string_view bytes) {
    // The length 3 keeps the NUL in the set; without it the view would end before the NUL.
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool holdsControlCharacter(std::string_view bytes) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // count as control characters.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

}  // namespace ftp
