/*
 * Writes UTF-8 text into fixed-width GBK fields and reads it back, checking that neither direction
 * goes past the given width. Widths count GBK bytes, not characters, so a Chinese character takes
 * two.
 */
#include "platform/text/fixed_field.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(FixedField, WriteCutsOnCharacterBoundaryAndZeroPads) {
    struct Case {
        std::size_t width;
        bool keepTerminator;
        const char* utf8;
        std::string expectedBytes;  // without the padding
    };
    const Case cases[] = {
        {8, true, "AB", "AB"},
        {4, true, "ABCDEF", "ABC"},
        {4, false, "ABCDEF", "ABCD"},
        {4, true, "北京", "\xB1\xB1"},  // 3 bytes of room: the second character does not fit
        {5, true, "北京", "\xB1\xB1\xBE\xA9"},
        {4, false, "A北京", "A\xB1\xB1"},  // never half a character
        {1, true, "A", ""},
    };
    for (const auto& c : cases) {
        // The buffer is wider than the largest field (16 against 8), so buffer[c.width] exists and
        // its '#' reveals a write past the end. The same filler shows up any padding byte that was
        // not set to zero.
        std::array<char, 16> buffer;
        buffer.fill('#');
        text::writeFixedField(std::span<char>(buffer.data(), c.width), c.utf8, c.keepTerminator);
        EXPECT_EQ(std::string(buffer.data(), c.expectedBytes.size()), c.expectedBytes) << c.utf8;
        for (std::size_t i = c.expectedBytes.size(); i < c.width; ++i) EXPECT_EQ(buffer[i], '\0') << i;
        EXPECT_EQ(buffer[c.width], '#') << "wrote past the field";
    }
}

TEST(FixedField, ReadIsBoundedByTheWidth) {
    const char full[6] = {'S', 'I', 'T', 'E', '0', '1'};  // no terminator inside
    EXPECT_EQ(text::readFixedField(std::span<const char>(full, 4)), "SITE");
    EXPECT_EQ(text::readFixedField(std::span<const char>(full, 6)), "SITE01");
    const char terminated[6] = {'\xB1', '\xB1', '\0', 'X', 'Y', 'Z'};
    EXPECT_EQ(text::readFixedField(std::span<const char>(terminated, 6)), "北");
    // With width 2 the field ends after the lead byte 0xB1, and that half character is read as
    // U+FFFD, the bytes EF BF BD.
    const char cut[3] = {'A', '\xB1', '\xB1'};
    EXPECT_EQ(text::readFixedField(std::span<const char>(cut, 2)), "A\xEF\xBF\xBD");
}

TEST(FixedField, RoundTripThroughUnsignedBytes) {
    // The text takes 7 of the 12 bytes, so the read has to stop at the zero padding.
    std::array<std::uint8_t, 12> field{};
    text::writeFixedField(field, "台站-01");
    EXPECT_EQ(text::readFixedField(std::span<const std::uint8_t>(field)), "台站-01");
}

}  // namespace
