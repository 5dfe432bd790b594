// The size text of the lists and of transfer results: bytes × 0.001 (thousands of bytes, not
// 1024) held in single precision, formatted "%.3f": 1234 bytes "1.234", 20,000,001 bytes
// "20000.002".
#pragma once

#include <cstdint>
#include <string>

namespace ftptool {

std::string sizeText(std::uint64_t bytes);

}  // namespace ftptool
