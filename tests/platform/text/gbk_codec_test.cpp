#include "platform/text/gbk_codec.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>

#include <cstdlib>

namespace {

struct RoundTrip {
    const char* utf8;
    const char* gbk;
};

TEST(GbkCodec, RoundTripsAsciiAndChinese) {
    const RoundTrip cases[] = {
        {"", ""},
        {"ABC 123", "ABC 123"},
        {"北京", "\xB1\xB1\xBE\xA9"},
        {"快速数据服务", "\xBF\xEC\xCB\xD9\xCA\xFD\xBE\xDD\xB7\xFE\xCE\xF1"},
        {"S1-台站", "S1-\xCC\xA8\xD5\xBE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(text::gbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(text::gbkByteLength(c.utf8), std::string_view(c.gbk).size());
    }
}

TEST(GbkCodec, BadInputIsReplacedAndTheRestKept) {
    // A cut double-byte character at the end.
    EXPECT_EQ(text::gbkToUtf8("AB\xB1"), "AB\xEF\xBF\xBD");
    // A lead byte followed by a byte that cannot trail (below 0x40): the digit survives.
    EXPECT_EQ(text::gbkToUtf8("\xB1"
                              "1\xB1\xB1"),
              "\xEF\xBF\xBD"
              "1北");
    // Invalid UTF-8 in the middle does not stop the conversion.
    EXPECT_EQ(text::utf8ToGbk("A\xFF"
                              "B北"),
              "A?B\xB1\xB1");
    // A character GBK cannot hold.
    EXPECT_EQ(text::utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST(GbkCodec, TruncateNeverSplitsADoubleByteCharacter) {
    const std::string gbk = "A\xB1\xB1\xBE\xA9";  // "A北京": 1 + 2 + 2 bytes
    EXPECT_EQ(text::truncateGbk(gbk, 0), "");
    EXPECT_EQ(text::truncateGbk(gbk, 1), "A");
    EXPECT_EQ(text::truncateGbk(gbk, 2), "A");
    EXPECT_EQ(text::truncateGbk(gbk, 3), "A\xB1\xB1");
    EXPECT_EQ(text::truncateGbk(gbk, 4), "A\xB1\xB1");
    EXPECT_EQ(text::truncateGbk(gbk, 5), gbk);
    EXPECT_EQ(text::truncateGbk(gbk, 99), gbk);
}

// Without a GBK converter (here: no file can be opened, so iconv cannot load its GBK module)
// the codec does not throw; it keeps ASCII and replaces every other character. Run in a fresh
// child process, where no earlier call has loaded the module; the child exits with 0 only when
// every check held (12: the converter was there after all, 13: a wrong text, 14: it threw).
int convertWithoutFiles() {
    rlimit saved{};
    if (::getrlimit(RLIMIT_NOFILE, &saved) != 0) return 10;
    rlimit none = saved;
    none.rlim_cur = 0;  // no new descriptor at all
    if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return 11;
    const iconv_t probe = ::iconv_open("UTF-8", "GBK");
    const bool noConverter = probe == reinterpret_cast<iconv_t>(-1);
    if (!noConverter) ::iconv_close(probe);
    int failures = 0;
    bool threw = false;
    try {
        failures += text::gbkToUtf8("S1-\xCC\xA8\xD5\xBE!") != "S1-\xEF\xBF\xBD\xEF\xBF\xBD!";
        // A lead byte before a byte that cannot trail: only the lead byte is replaced.
        failures += text::gbkToUtf8("\xB1:\xB1") != "\xEF\xBF\xBD:\xEF\xBF\xBD";
        failures += text::utf8ToGbk("S1-台站 x\xFF") != "S1-?? x?";
        failures += text::gbkByteLength("北京ab") != 4;
    } catch (...) {
        threw = true;
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);  // the sanitizers' exit checks open files
    if (!noConverter) return 12;
    if (threw) return 14;
    return failures == 0 ? 0 : 13;
}

TEST(GbkCodecDeathTest, WithoutAConverterAsciiIsKeptAndEverythingElseReplaced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(convertWithoutFiles()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
