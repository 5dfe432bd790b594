// The checked printf formatter: what it fills, what it refuses, and that the locale changes no
// number.
#include "platform/text/printf_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "support/comma_locale.h"

namespace {

using text::formatPrintf;
using text::formatSignature;

// No conversion prints a bool: passing one does not compile.
static_assert(!std::is_constructible_v<text::FormatArg, bool>);
// Shutting out bool must not shut out char: the table below passes 'B' to %c without a cast.
static_assert(std::is_constructible_v<text::FormatArg, char>);

// One row of the table below. `got` is filled while the table is built, so every format has run
// before the first comparison. A refused format leaves it nullopt, which equals no string and so
// fails the row.
struct Filled {
    const char* what;
    std::optional<std::string> got;
    std::string want;
};

// The value's own type decides how it is read, not the length modifier. A negative int through %u
// or %x shows its 32-bit pattern, so -1 gives 4294967295, while a uint64 keeps all its digits.
// 2.25 with one decimal gives 2.2 because it lies exactly halfway and rounds to the even digit.
TEST(PrintfFormat, FillsConversionsOfTheRightType) {
    // The length is given because the constructor from a plain C string would stop at the NUL and
    // leave only "a".
    const std::string withNul("a\0b", 3);
    const Filled cases[] = {
        {"flags and widths", formatPrintf("%d-%02d %4d|%-3d|%+d", {2023, 7, 5, 1, 3}), "2023-07    5|1  |+3"},
        {"date and time", formatPrintf("%04d-%02d-%02d %d:%d:%.3f", {2024, 3, 9, 7, 5, 1.25}),
         "2024-03-09 7:5:1.250"},
        {"floating conversions",
         formatPrintf("%.1f %.4f %e %G %1f", {2.25, 39.90420151F, 1.5, 0.25, 9765.625}),
         "2.2 39.9042 1.500000e+00 0.25 9765.625000"},
        {"%G and %e", formatPrintf("%G|%e|%%", {0.000012, 1500.0}), "1.2E-05|1.500000e+03|%"},
        {"text, char and %%", formatPrintf("%s=%c%%", {"名", static_cast<int>('A')}), "名=A%"},
        {"text inside a UTF-8 format", formatPrintf("不能建立文件%s!", {"/tmp/a.txt"}),
         "不能建立文件/tmp/a.txt!"},
        {"unsigned conversions", formatPrintf("%u %x %X %o", {7U, 255, 255, 8}), "7 ff FF 10"},
        {"length modifiers ignored", formatPrintf("%ld %hd %lld %hhd", {1L, static_cast<short>(-2), 3LL, 4}),
         "1 -2 3 4"},
        {"mixed", formatPrintf("%ld|%u|%hd|%X|%c|%5.1f|%-3s|", {-7L, 4000000000U, 12, 255, 'B', 2.25, "x"}),
         "-7|4000000000|12|FF|B|  2.2|x  |"},
        {"text width and precision", formatPrintf("%-6s|%.2s|", {"ab", "xyz"}), "ab    |xy|"},
        {"smallest int64", formatPrintf("%d", {std::numeric_limits<std::int64_t>::min()}),
         "-9223372036854775808"},
        {"largest uint64", formatPrintf("%u", {std::numeric_limits<std::uint64_t>::max()}),
         "18446744073709551615"},
        {"-1 through %u shows a 32-bit int", formatPrintf("%u", {-1}), "4294967295"},
        {"INT_MIN through %x", formatPrintf("%x", {INT_MIN}), "80000000"},
        {"%c at 255", formatPrintf("%c", {255}), "\xff"},
        {"no conversion", formatPrintf("no conversion", {}), "no conversion"},
        {"plain %s keeps a NUL", formatPrintf("[%s]", {withNul}), "[" + withNul + "]"},
        {"widest width, past the small buffer", formatPrintf("%999d", {5}), std::string(998, ' ') + "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Nothing is converted between integer, floating and text, and the number of arguments must match
// exactly, with extra ones refused as well. The rest are range limits: %c takes 0 to 255, %d ends
// at the largest int64 (1 << 63 is one more), and %u takes negative values only down to INT_MIN,
// because below that there is no 32-bit pattern to show.
TEST(PrintfFormat, RefusesArgumentsThatDoNotAgree) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"float through an integer conversion", formatPrintf("%d", {1.5})},
        {"text through an integer conversion", formatPrintf("%d", {"text"})},
        {"integer through a floating conversion", formatPrintf("%.1f", {1})},
        {"integer through %f", formatPrintf("%f", {5})},
        {"number through %s", formatPrintf("%s", {1})},
        {"text through %c", formatPrintf("%c", {"A"})},
        {"missing argument", formatPrintf("%d %d", {1})},
        {"extra argument to a text without conversions", formatPrintf("", {1})},
        {"extra argument after the last conversion", formatPrintf("%d", {5, 6})},
        {"%c above 255", formatPrintf("%c", {256})},
        {"%c far above 255", formatPrintf("%c", {300})},
        {"%c below 0", formatPrintf("%c", {-1})},
        {"uint64 beyond int64 through %d", formatPrintf("%d", {std::uint64_t{1} << 63})},
        {"below INT_MIN through %u", formatPrintf("%u", {std::int64_t{INT_MIN} - 1})},
        {"far below INT_MIN through %u", formatPrintf("%u", {std::int64_t{-5000000000}})},
    };
    for (const auto& [what, got] : cases) EXPECT_EQ(got, std::nullopt) << what;
}

// Texts that are no valid format: never used as one, with or without arguments.
TEST(PrintfFormat, RefusesTextsThatAreNoFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"95%时", "bare '%' before a non-conversion"},
        {"占用空间超过95%时删除", "bare '%' in a real text"},
        {"80%", "'%' at the end"},
        {"%", "'%' alone"},
        {"%*d", "star width"},
        {"%.*f", "star precision"},
        {"%1234d", "four-digit width"},
        {"%99999d", "five-digit width"},
        {"%.1234f", "four-digit precision"},
        {"%n", "%n"},
        {"%p", "%p"},
        {"%lllld", "too many length modifiers"},
        {"%llld", "three l"},
        {"%hld", "h then l"},
        {"%lhd", "l then h"},
        {"%I64d", "I64"},
        {"%Lf", "long double"},
        {"%5", "width at the end"},
    };
    // Each text is tried without arguments and with one integer, so that a wrong argument count
    // cannot be the only reason for the refusal: "%1234d" with {1} would be a match if four-digit
    // widths were allowed. formatSignature must refuse the same texts, so a caller can use it to
    // check a format before any arguments exist.
    for (const auto& [format, what] : cases) {
        EXPECT_EQ(formatPrintf(format, {}), std::nullopt) << what;
        EXPECT_EQ(formatPrintf(format, {1}), std::nullopt) << what;
        EXPECT_EQ(formatSignature(format), std::nullopt) << what;
    }
}

// The signature has one letter per conversion, in order: i for integers, f for floating, s for
// text. %c counts as i because it takes a number, and %% adds nothing because it uses no argument,
// so "%d %s %%" gives "is". The last row combines all five flags and three-digit width and
// precision, the longest accepted.
TEST(PrintfFormat, SignatureNamesTheKindOfEachConversion) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"100%% 完成", ""},
        {"%d %s %%", "is"},
        {"%d %s %.1f", "isf"},
        {"%u%x%X%o%c%i", "iiiiii"},
        {"%f%F%e%E%g%G", "ffffff"},
        {"%-+ #05.2hhd %lld %999.999s", "iis"},
    };
    for (const auto& [format, kinds] : cases) EXPECT_EQ(formatSignature(format), kinds) << format;
}

TEST(PrintfFormat, NumbersUseAPointWhateverTheLocale) {
    // Declared outside the block so that the results are made under the comma locale but compared
    // after its scope has ended.
    std::optional<std::string> first;
    std::optional<std::string> second;
    {
        const testsupport::ScopedCommaLocale comma;
        // Without an active comma locale the comparisons would pass and prove nothing. GTEST_SKIP
        // returns from the test, so they are not reached and the run is reported as skipped.
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be built here";
        first = formatPrintf("%.2f %e %G %.1f%%", {12.3F, 1234.5, 0.5, 75.0});
        second = formatPrintf("%.1f|%g|%e", {1.5, 2.5, 0.5});
    }
    EXPECT_EQ(first, "12.30 1.234500e+03 0.5 75.0%");
    EXPECT_EQ(second, "1.5|2.5|5.000000e-01");
}

}  // namespace
