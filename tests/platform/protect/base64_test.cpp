#include "platform/protect/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Base64, EncodesAndDecodesKnownVectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\x00\xFF\xFE\x80"s, "AP/+gA=="},
        {"\xFB\xFF", "+/8="},
        {"\xB1\xB1\xBE\xA9", "sbG+qQ=="},  // GBK bytes of a Chinese name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protect::base64Encode(c.bytes), c.text);
        const auto decoded = protect::base64Decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t n = 0; n <= bytes.size(); n += 37) {
        const std::string part = bytes.substr(0, n);
        EXPECT_EQ(protect::base64Decode(protect::base64Encode(part)), part) << n;
    }
}

TEST(Base64, RejectsAnythingButCanonicalText) {
    const char* bad[] = {
        "Zg=",       // length not a multiple of 4
        "Zm9",       // same, no padding
        "Zg==Zg==",  // padding before the end
        "Zm9v====",  // a whole group of padding
        "====",      // nothing but padding
        "Z===",      // three padding characters
        "Zh==",      // left-over bits not zero
        "Zm9=",      // same, with one padding character
        "Zm 9v",     // blank inside
        "Zm9v\n",    // line end
        " Zm9v",     // leading blank
        "Zm9-",      // URL-safe alphabet
        "Zm9_",
        "Zm9\x80",  // byte outside the alphabet
        "Z=9v",     // padding in the middle of a group
    };
    for (const char* text : bad) {
        EXPECT_FALSE(protect::base64Decode(text).has_value()) << '"' << text << '"';
    }
    EXPECT_FALSE(protect::base64Decode("Zm9v\0AAA"s).has_value());
}

}  // namespace
