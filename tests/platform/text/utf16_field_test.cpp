// UTF-16 conversion and fixed-width UTF-16LE fields.
#include "platform/text/utf16_field.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(Utf16, ConvertsBothWaysIncludingSurrogatePairs) {
    const std::string text = "站点A-\xF0\x9F\x98\x80";  // CJK, ASCII and one character outside the BMP
    const std::u16string units = text::utf8ToUtf16(text);
    EXPECT_EQ(units, (std::u16string{u'站', u'点', u'A', u'-', 0xD83D, 0xDE00}));
    EXPECT_EQ(text::utf16ToUtf8(units), text);
    EXPECT_EQ(text::utf16Length(text), 6u);
    // Invalid input becomes U+FFFD, never dropped silently or read past.
    EXPECT_EQ(text::utf16ToUtf8(std::u16string{u'a', 0xD800}), "a\xEF\xBF\xBD");
    EXPECT_EQ(text::utf16ToUtf8(std::u16string{0xDC00, u'b'}),
              "\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(text::utf8ToUtf16("\xE7\xAB"), (std::u16string{0xFFFD, 0xFFFD}));  // a cut character
    EXPECT_EQ(text::utf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));  // an overlong form
}

TEST(Utf16Field, ReadStopsAtTheTerminatorOrTheFieldsEnd) {
    std::array<std::uint8_t, 8> field{'a', 0, 'b', 0, 0, 0, 'c', 0};
    EXPECT_EQ(text::readUtf16Field(field), u"ab");
    EXPECT_TRUE(text::utf16FieldTerminated(field));
    field = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
    EXPECT_EQ(text::readUtf16Field(field), u"abcd");  // no terminator: the field's four units only
    EXPECT_FALSE(text::utf16FieldTerminated(field));
    const std::array<std::uint8_t, 5> odd{'x', 0, 'y', 0, 'z'};  // a last half unit is not read
    EXPECT_EQ(text::readUtf16Field(odd), u"xy");
}

TEST(Utf16Field, WriteRefusesATextThatDoesNotFit) {
    std::vector<std::uint8_t> field(8, 0xEE);
    EXPECT_TRUE(text::writeUtf16Field(field, "站a"));
    EXPECT_EQ(field, (std::vector<std::uint8_t>{0xD9, 0x7A, 'a', 0, 0, 0, 0, 0}));
    // Three units fit with the terminator, four do not; without the terminator four fit.
    EXPECT_TRUE(text::writeUtf16Field(field, "abc"));
    EXPECT_FALSE(text::writeUtf16Field(field, "abcd"));
    EXPECT_EQ(field, std::vector<std::uint8_t>(8, 0));  // refused: nothing of it stays
    EXPECT_TRUE(text::writeUtf16Field(field, "abcd", false));
    EXPECT_EQ(text::readUtf16Field(field), u"abcd");
}

}  // namespace
