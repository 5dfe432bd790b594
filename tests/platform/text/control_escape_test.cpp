/*
 * Checks that characters which could change or hide how an outside text is displayed come out as
 * visible escapes, while ordinary text and malformed UTF-8 pass through unchanged. A table drives
 * the strict form, and a second test covers the variant for messages of several lines, which
 * differs in letting \n through.
 */
#include "platform/text/control_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Outside texts as they arrive (UTF-8) and as they are shown.
TEST(ControlEscape, ControlBidiAndFormatCharactersAreShownEscaped) {
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text and CJK", "rec_001.evt 记录器", "rec_001.evt 记录器"},
        {"controls", std::string("a\r\nb\tc\x01\x1B[31m\x7F", 13), "a\\r\\nb\\tc\\x01\\x1B[31m\\x7F"},
        {"right-to-left override", "rtl\u202Etxt.sh", "rtl\\u202Etxt.sh"},
        {"embeddings, overrides, pop", "\u202A\u202B\u202C\u202D\u202E",
         "\\u202A\\u202B\\u202C\\u202D\\u202E"},
        {"isolates", "\u2066a\u2067b\u2068c\u2069", "\\u2066a\\u2067b\\u2068c\\u2069"},
        {"marks", "\u200E\u200F\u061C", "\\u200E\\u200F\\u061C"},
        {"zero-width and invisible operators", "a\u200B\u200C\u200Db\u2060\u2064",
         "a\\u200B\\u200C\\u200Db\\u2060\\u2064"},
        {"byte-order mark and soft hyphen", "\uFEFFpass\u00ADword", "\\uFEFFpass\\u00ADword"},
        {"line and paragraph separators", "one\u2028two\u2029three", "one\\u2028two\\u2029three"},
        {"C1 controls", "\u0085\u009B31m", "\\u0085\\u009B31m"},
        {"format characters beyond the BMP", "tag\U000E0041\U000E007F", "tag\\U000E0041\\U000E007F"},
        {"neighbours stay", "\u2027\u2030\u2065\u00AC\u00AE", "\u2027\u2030\u2065\u00AC\u00AE"},
        {"bytes that are no UTF-8 stay", std::string("\xB1\xB1\xE2\x80", 4),
         std::string("\xB1\xB1\xE2\x80", 4)},
        {"an overlong form is no character", std::string("\xC0\x8A", 2), std::string("\xC0\x8A", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::escapeControls(c.text), c.shown);
    }
}

TEST(ControlEscape, AMessageKeepsItsOwnLineBreaks) {
    // Only \n is kept. The \r inside the second line is still escaped, and so is the U+202E in the
    // first.
    EXPECT_EQ(text::escapeControlsKeepingLines("下载文件a\u202Eb失败！！！\n550 No\rsuch\n"),
              "下载文件a\\u202Eb失败！！！\n550 No\\rsuch\n");
    EXPECT_EQ(text::escapeControlsKeepingLines(""), "");
}

}  // namespace
