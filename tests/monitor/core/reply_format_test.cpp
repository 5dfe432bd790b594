// The checked printf formatter, and every string-table format the reply renderers fill, checked
// against the arguments the renderers give it.
#include "monitor/core/reply_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "monitor/core/monitor_strings.h"
#include "monitor/core/reply_test_support.h"

namespace {

using monitor::formatChecked;
using monitor::formatSignature;

TEST(ReplyFormat, FillsConversionsOfTheRightType) {
    // The width 4 pads 5 on the left, the minus sign pads 1 on the right, and the plus sign forces
    // a sign on 3.
    EXPECT_EQ(formatChecked("%d-%02d %4d|%-3d|%+d", {2023, 7, 5, 1, 3}), "2023-07    5|1  |+3");
    // 2.25 is exact in binary and lies midway, so it rounds to the even digit and gives 2.2. In
    // %1f the 1 is a width and not a precision, so six decimals remain.
    EXPECT_EQ(formatChecked("%.1f %.4f %e %G %1f", {2.25, 39.90420151F, 1.5, 0.25, 9765.625}),
              "2.2 39.9042 1.500000e+00 0.25 9765.625000");
    // %c takes its character as an integer argument, and %% takes no argument at all.
    EXPECT_EQ(formatChecked("%s=%c%%", {"名", static_cast<int>('A')}), "名=A%");
    EXPECT_EQ(formatChecked("%u %x %X %o", {7U, 255, 255, 8}), "7 ff FF 10");
    EXPECT_EQ(formatChecked("%ld %hd %lld", {1L, static_cast<short>(-2), 3LL}), "1 -2 3");
    EXPECT_EQ(formatChecked("%-6s|%.2s|", {"ab", "xyz"}), "ab    |xy|");
    // A plain %d must print the full 64 bits; cutting the argument to an int would give 0 here.
    EXPECT_EQ(formatChecked("%d", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808");
    EXPECT_EQ(formatChecked("no conversion", {}), "no conversion");
    // The explicit length 3 keeps the zero byte and the b; built from the literal alone, the
    // string would end after the a.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(formatChecked("[%s]", {withNul}), "[" + withNul + "]");
}

TEST(ReplyFormat, RefusesWhatDoesNotAgree) {
    // The order of the rows matters. The first five are refused because of the arguments and are
    // picked by index below; from the sixth on the format itself is at fault. A new malformed
    // format belongs at the end.
    const std::pair<std::string, std::string> bad[] = {
        {"%d", "float through an integer conversion"},
        {"%.1f", "integer through a floating conversion"},
        {"%s", "number through %s"},
        {"%d %d", "missing argument"},
        {"", "extra argument"},
        {"95%时", "bare '%' before a non-conversion"},
        {"80%", "'%' at the end"},
        {"%*d", "star width"},
        {"%1234d", "four-digit width"},
        {"%n", "%n"},
        {"%p", "%p"},
        {"%lllld", "too many length modifiers"},
    };
    EXPECT_EQ(formatChecked(bad[0].first, {1.5}), std::nullopt) << bad[0].second;
    EXPECT_EQ(formatChecked(bad[1].first, {1}), std::nullopt) << bad[1].second;
    EXPECT_EQ(formatChecked(bad[2].first, {1}), std::nullopt) << bad[2].second;
    EXPECT_EQ(formatChecked(bad[3].first, {1}), std::nullopt) << bad[3].second;
    EXPECT_EQ(formatChecked(bad[4].first, {1}), std::nullopt) << bad[4].second;
    // These formats are refused before any argument counts, so formatSignature must refuse them
    // too. The first five rows are left out of that check, since most of them are well formed.
    for (std::size_t i = 5; i < std::size(bad); ++i) {
        EXPECT_EQ(formatChecked(bad[i].first, {1}), std::nullopt) << bad[i].second;
        EXPECT_EQ(formatSignature(bad[i].first), std::nullopt) << bad[i].second;
    }
    // 300 does not fit in one byte, so it is refused and not cut down to another character.
    EXPECT_EQ(formatChecked("%c", {300}), std::nullopt);
    // -5000000000 is negative and also too large for 32 bits; wrapping it would print a number
    // that looks plausible.
    EXPECT_EQ(formatChecked("%u", {std::int64_t{-5000000000}}), std::nullopt);
}

TEST(ReplyFormat, NumbersUseAPointWhateverTheLocale) {
    // Declared outside the block so that the text is made while the comma locale object lives and
    // compared after it is gone.
    std::optional<std::string> text;
    {
        const monitor::testing::ScopedCommaLocale comma;
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be built here";
        text = formatChecked("%.2f %e %G %.1f%%", {12.3F, 1234.5, 0.5, 75.0});
    }
    EXPECT_EQ(text, "12.30 1.234500e+03 0.5 75.0%");
}

// Every string the renderers use as a format, with the argument kinds they pass (i integer,
// f floating, s text). The renderers themselves fail their tests when a call does not fit.
TEST(ReplyFormat, RendererFormatsTakeTheArgumentsTheRenderersGive) {
    const std::string f27(27, 'f');
    // One letter per argument, in order: "if" for 175 means an integer followed by a floating
    // number. An edit to the string table that swaps, adds or removes a conversion fails here,
    // before a renderer is run with it.
    const std::pair<int, std::string> formats[] = {
        {160, "isssfffss"},
        {161, "sisss"},
        {174, "f"},
        {175, "if"},
        {276, "i"},
        {350, "i"},
        {353, "i"},
        {359, "i"},
        {369, "iiiiif"},
        {370, "iiiiifiiiiif"},
        {371, "ii"},
        {373, "iiiiiif"},
        {374, "i"},
        {382, "iiiiii"},
        {385, "iiiiiif"},
        {386, "fff"},
        {400, "ffffffffffisis"},
        {404, "sisisi"},
        {421, "ifff"},
        {423, "iiiiiifff"},
        {426, "i"},
        {444, "iiis"},
        {445, "iiis"},
        {446, "iiis"},
        {447, "iiis"},
        {459, "iiis"},
        {450, "i"},
        {451, "i"},
        {455, "iiiiif" + std::string(9, 'f')},
        {456, "siiiiifff"},
        {461, "s"},
        {466, "is"},
        {467, "ff"},
        {481, "f"},
        {485, "sffffff"},
        {486, "siiiiiiffffff"},
        {487, "siiiiiiffffff"},
        {496, "iiiiiffsf" + f27},
        {497, "siiiiiif"},
        {505, "siiiiif" + std::string(6, 'f')},
        {510, "ff"},
        {515, "siiiiii" + std::string(10, 'f')},
        {516, "siiiiifs"},
    };
    for (const auto& [id, kinds] : formats) {
        // The comparison is exact, so a longer row such as 496 needs its 9 + 27 = 36 conversions
        // in this very order.
        EXPECT_EQ(formatSignature(monitor::monitorString(id)), kinds) << "string " << id;
    }
    // Texts the renderers append or show as they stand (some are not valid formats at all).
    for (const int id : {109, 118, 183, 184, 185, 186, 235, 243, 244, 327, 328, 329, 330, 331, 332,
                         349, 357, 358, 361, 362, 363, 402, 422, 424, 425, 452, 453, 478, 479, 480,
                         483, 484, 488, 489, 490, 491, 492, 493, 494, 495, 519, 520, 523, 524, 525}) {
        EXPECT_FALSE(monitor::monitorString(id).empty()) << "string " << id;
    }
    // 358 and 361 are not valid formats, so passing either through formatChecked would give no
    // text. They have to be shown directly.
    EXPECT_EQ(formatSignature(monitor::monitorString(358)), std::nullopt);
    EXPECT_EQ(formatSignature(monitor::monitorString(361)), std::nullopt);
}

}  // namespace
