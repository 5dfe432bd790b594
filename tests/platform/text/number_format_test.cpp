/*
 * Pins down which number texts are accepted and how numbers are written. A parse takes the whole
 * text or gives nullopt: blanks around the number are allowed, but anything left over, or a value
 * out of range, refuses it.
 */
#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include "support/comma_locale.h"

namespace {

TEST(NumberFormat, IntegerParseRule) {
    struct Case {
        const char* text;
        // Each text is parsed as both types because the sign rule differs: int takes "+7" and
        // "-7", unsigned takes neither. INT_MIN is written as -2147483647 - 1 because the literal
        // 2147483648 does not fit in an int.
        std::optional<int> asInt;
        std::optional<unsigned> asUnsigned;
    };
    const Case cases[] = {
        {"0", 0, 0u},
        {"  42\t", 42, 42u},
        {"+7", 7, std::nullopt},
        {"-7", -7, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"4 2", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"- 1", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"-2147483648", -2147483647 - 1, std::nullopt},
        {"4294967296", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::parseInteger<int>(c.text), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(text::parseInteger<unsigned>(c.text), c.asUnsigned) << '"' << c.text << '"';
    }
    EXPECT_EQ(text::parseInteger<std::int64_t>("-9223372036854775808"), INT64_MIN);
    // One above the largest int64 is refused, not wrapped or clamped.
    EXPECT_EQ(text::parseInteger<std::int64_t>("9223372036854775808"), std::nullopt);
}

TEST(NumberFormat, DoubleParseAndFormatIgnoreTheLocale) {
    // A locale with a decimal comma must not change what we read or write.
    const testsupport::ScopedCommaLocale comma;
    EXPECT_EQ(text::parseDouble(" 3.25 "), 3.25);
    EXPECT_EQ(text::parseDouble("-1e3"), -1000.0);
    EXPECT_EQ(text::parseDouble("+0.5"), 0.5);
    EXPECT_EQ(text::parseDouble("3,25"), std::nullopt);
    EXPECT_EQ(text::parseDouble(""), std::nullopt);
    EXPECT_EQ(text::parseDouble("inf"), std::nullopt);
    EXPECT_EQ(text::parseDouble("1.5x"), std::nullopt);
    EXPECT_EQ(text::formatFixed(3.14159, 2), "3.14");
    EXPECT_EQ(text::formatFixed(-0.5, 1), "-0.5");
    EXPECT_EQ(text::formatFixed(10000000.0, 1), "10000000.0");
    EXPECT_EQ(text::formatShortest(0.1), "0.1");
    EXPECT_EQ(text::formatShortest(1e300).substr(0, 4), "1e+3");
}

TEST(NumberFormat, ShortestFloatReadsBackAsTheSameFloat) {
    EXPECT_EQ(text::formatShortestFloat(0.1F), "0.1");
    EXPECT_EQ(text::formatShortestFloat(-3.7018428F), "-3.7018428");
    EXPECT_EQ(text::formatShortestFloat(0.0F), "0");
    for (const float value :
         {-3.7018428F, 1.0F / 3.0F, 1.17549435e-38F, 3.40282347e38F, -2.5e-7F, 98696.04F}) {
        // The text is parsed as a double and must be narrowed before comparing: "0.1" read as a
        // double differs from 0.1F widened to double, but rounds back to the same float. The list
        // includes the smallest normal and the largest finite float.
        const std::optional<double> back = text::parseDouble(text::formatShortestFloat(value));
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_EQ(static_cast<float>(*back), value);
    }
}

}  // namespace
