/*
 * Converts between UTF-8 and UTF-16 and moves text in and out of fixed-width little-endian byte
 * fields. Both conversions work one code point at a time, with nextUtf8 and appendUtf8 as the
 * UTF-8 ends, and bad input turns into U+FFFD without stopping the loop. Writing a field converts
 * the whole text first, so its length is checked in UTF-16 units before any unit is stored.
 */
#include "platform/text/utf16_field.h"

#include <algorithm>

namespace text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at `i` and moves `i` past it; an invalid sequence gives U+FFFD and
// moves by one byte.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to
    // 0, below 0x80, and is refused.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1Fu;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0Fu;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07u;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + length > s.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Moving by one byte lets the byte that broke the sequence be decoded on its own: E4
            // 41 gives U+FFFD and then 'A'.
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3Fu);
    }
    // Surrogate values are refused here, so utf8ToUtf16 creates surrogates only as proper pairs.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An odd last byte is not counted, so unitAt stays inside the field for each k below this count.
std::size_t fieldUnits(std::span<const std::uint8_t> field) {
    return field.size() / 2;
}

char16_t unitAt(std::span<const std::uint8_t> field, std::size_t k) {
    // The low byte comes first: 2D 4E gives 0x4E2D.
    return static_cast<char16_t>(field[2 * k] | (field[2 * k + 1] << 8));
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // One unit per byte is the upper bound: ASCII reaches it, while four bytes make only two
    // units.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextUtf8(utf8, i);
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its top bits give 0xD83D and its low ten bits
            // 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // A single unit takes at most three bytes, and a surrogate pair takes four for its two units.
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                (static_cast<char32_t>(utf16[i + 1]) - 0xDC00));
            // The low half was used with the high one, so it is stepped over here as well as by
            // the loop.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Only the lone surrogate is replaced; the unit after it is handled in the next round.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    return utf8ToUtf16(utf8).size();
}

std::u16string readUtf16Field(std::span<const std::uint8_t> field) {
    std::u16string out;
    for (std::size_t k = 0; k < fieldUnits(field); ++k) {
        const char16_t u = unitAt(field, k);
        if (u == 0) break;
        out += u;
    }
    return out;
}

bool utf16FieldTerminated(std::span<const std::uint8_t> field) {
    for (std::size_t k = 0; k < fieldUnits(field); ++k)
        if (unitAt(field, k) == 0) return true;
    return false;
}

bool writeUtf16Field(std::span<std::uint8_t> field, std::string_view utf8, bool keepTerminator) {
    // Zeroing first gives a short text its zero tail and leaves nothing of the old content when
    // the text is refused.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const std::u16string units = utf8ToUtf16(utf8);
    // A 10-byte field has 5 units, so 4 are left with a terminator. The check for zero units keeps
    // the unsigned subtraction from wrapping on an empty field.
    const std::size_t room = fieldUnits(field) - (keepTerminator && fieldUnits(field) > 0 ? 1 : 0);
    if (units.size() > room) return false;
    for (std::size_t k = 0; k < units.size(); ++k) {
        field[2 * k] = static_cast<std::uint8_t>(units[k] & 0xFF);
        field[2 * k + 1] = static_cast<std::uint8_t>(units[k] >> 8);
    }
    return true;
}

}  // namespace text
