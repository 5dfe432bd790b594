// A fixed-width text field as the instrument sends it: N bytes of GBK text, zero padded, with a
// terminator only when the text is shorter than the field.
//
// The bytes are kept exactly as they arrived, so that a dialog can copy them back into a frame
// byte for byte. Every read stops at the first zero byte or at the field's width, whichever
// comes first: a field with no terminator inside is still read safely. Every write stays inside
// the field and never splits a double-byte character when it has to cut.
//
// Plain value, trivially copyable; no thread of its own (the owner's rules apply).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/control_escape.h"
#include "platform/text/fixed_field.h"
#include "platform/text/gbk_codec.h"

namespace monitor {

template <std::size_t N>
struct FixedText {
    static_assert(N > 0, "a text field has at least one byte");
    static constexpr std::size_t kWidth = N;

    std::array<char, N> bytes{};

    // The GBK bytes up to the first zero byte or the width.
    std::string_view gbk() const { return text::fixedFieldBytes(std::span<const char>(bytes)); }
    // The text as UTF-8.
    std::string text() const { return text::readFixedField(std::span<const char>(bytes)); }
    // The text as UTF-8 for showing and saving among other lines: control, bidirectional and
    // other invisible format characters escaped (control_escape.h), so a field from outside can
    // neither forge a line, carry a terminal escape nor reorder the words around it.
    std::string shownText() const { return text::escapeControls(text()); }
    bool empty() const { return bytes[0] == '\0'; }
    void clear() { bytes.fill('\0'); }

    // Stores UTF-8 text as GBK. With `keepTerminator` the last byte stays 0.
    void set(std::string_view utf8, bool keepTerminator = true) {
        text::writeFixedField(std::span<char>(bytes), utf8, keepTerminator);
    }

    // Stores GBK bytes as they are, up to their first zero byte; a text longer than the field is
    // cut at a character boundary. The rest of the field is zeroed.
    void setGbk(std::string_view gbkBytes) {
        const std::string_view upToNul = gbkBytes.substr(0, gbkBytes.find('\0'));
        const std::string_view fit = upToNul.size() <= N ? upToNul : text::truncateGbk(upToNul, N);
        clear();
        if (!fit.empty()) std::memcpy(bytes.data(), fit.data(), fit.size());
    }

    // Copies a text field of a received frame: the bytes up to its first zero byte, never more
    // than `wire` holds and never more than this field holds.
    void assignWire(std::span<const std::uint8_t> wire) { setGbk(text::fixedFieldBytes(wire)); }

    // Writes the text into a field of a frame being built: the GBK bytes as stored, cut at a
    // character boundary when `out` is narrower; the rest of `out` is zeroed.
    void writeTo(std::span<std::uint8_t> out) const {
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        const std::string_view stored = gbk();
        const std::string_view fit =
            stored.size() <= out.size() ? stored : text::truncateGbk(stored, out.size());
        if (!fit.empty()) std::memcpy(out.data(), fit.data(), fit.size());
    }

    friend bool operator==(const FixedText&, const FixedText&) = default;
};

}  // namespace monitor
