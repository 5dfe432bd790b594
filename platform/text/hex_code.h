// A 16-bit code (a frame or packet code) as the logs and messages show it: "0x" and four
// upper-case hex digits, "0x55FF".
#pragma once

#include <cstdint>
#include <string>

namespace text {

inline std::string hexCode(std::uint16_t code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
    return out;
}

}  // namespace text
