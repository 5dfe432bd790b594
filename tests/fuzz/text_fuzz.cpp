// The text codec and the number parsers on any bytes: GBK decoding never fails or grows without
// bound, a text that round-trips is stable, truncation keeps whole characters within the limit;
// number parsing either refuses or gives a value that formats back to a text that parses to the
// same value; the checked formatter never takes input text as a format of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/text/gbk_codec.h"
#include "platform/text/number_format.h"
#include "platform/text/printf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = text::gbkToUtf8(input);
    FUZZ_CHECK(utf8.size() <= 3 * size + 3);
    const std::string gbk = text::utf8ToGbk(utf8);
    FUZZ_CHECK(text::gbkToUtf8(gbk) == text::gbkToUtf8(text::utf8ToGbk(text::gbkToUtf8(gbk))));
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, size / 2, size}) {
        const std::string_view cut = text::truncateGbk(input, limit);
        FUZZ_CHECK(cut.size() <= limit && input.substr(0, cut.size()) == cut);
    }

    if (const auto n = text::parseInt64(input)) {
        FUZZ_CHECK(text::parseInt64(std::to_string(*n)) == n);
    }
    if (const auto u = text::parseUInt64(input)) {
        FUZZ_CHECK(text::parseUInt64(std::to_string(*u)) == u);
    }
    if (const auto d = text::parseDouble(input)) {
        const std::string shortest = text::formatShortest(*d);
        const auto back = text::parseDouble(shortest);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == *d || (*back != *back && *d != *d));
    }

    // The input as a format: with mismatched arguments it is refused, never used; as an argument
    // it is copied as it stands.
    (void)text::formatPrintf(input, {1, 2.5, "x"});
    const auto copied = text::formatPrintf("%s", {input});
    FUZZ_CHECK(copied.has_value());
    if (input.find('\0') == std::string_view::npos) FUZZ_CHECK(*copied == input);
    return 0;
}
