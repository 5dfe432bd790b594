#include "protocol/frame_crc16.h"

#include <array>

namespace monitor {
namespace {

constexpr std::uint16_t kPolynomial = 0x8005;

// One entry per value of the high byte: the remainder of that byte shifted through the
// polynomial eight times.
constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ kPolynomial)
                                      : static_cast<std::uint16_t>(crc << 1);
        }
        table[byte] = crc;
    }
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

std::uint16_t FrameCrc16(const std::uint8_t* data, std::size_t count) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
    }
    return crc;
}

std::uint16_t FrameCrc16(std::span<const std::uint8_t> bytes) {
    return FrameCrc16(bytes.data(), bytes.size());
}

}  // namespace monitor
