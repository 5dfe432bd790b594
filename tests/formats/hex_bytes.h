// Test helper: bytes from a text of hex pairs ("64 00 00 00 80 E1 01").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace formats_test {

// Spaces are skipped only between pairs: "64 00" gives two bytes, while "6 4" throws because the
// space is taken as a digit.
inline std::vector<std::uint8_t> hexBytes(std::string_view text) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::invalid_argument("not a hex digit");
    };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) throw std::invalid_argument("odd number of hex digits");
        // The first digit is the high half: "7F" gives 7 x 16 + 15 = 127.
        out.push_back(static_cast<std::uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
        i += 2;
    }
    return out;
}

}  // namespace formats_test
