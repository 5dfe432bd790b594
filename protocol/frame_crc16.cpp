#include "protocol/frame_crc16.h"

#include <array>

namespace monitor {
namespace {

constexpr std::uint16_t kPolynomial = 0x8005;
constexpr int kSlices = 8;

// Slice 0: one entry per value of the high byte, the remainder of that byte shifted through the
// polynomial eight times. Slice k: the same byte followed by k zero bytes, so that eight bytes
// can be taken at once, each through its own slice.
using Slices = std::array<std::array<std::uint16_t, 256>, kSlices>;

constexpr Slices makeSlices() {
    Slices slices{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ kPolynomial)
                                      : static_cast<std::uint16_t>(crc << 1);
        }
        slices[0][byte] = crc;
    }
    for (std::size_t k = 1; k < kSlices; ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t before = slices[k - 1][byte];
            slices[k][byte] = static_cast<std::uint16_t>((before << 8) ^ slices[0][before >> 8]);
        }
    }
    return slices;
}

constexpr Slices kSlicesTable = makeSlices();
constexpr const std::array<std::uint16_t, 256>& kTable = kSlicesTable[0];

std::uint16_t byteStep(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
}

}  // namespace

std::uint16_t FrameCrc16(const std::uint8_t* data, std::size_t count) {
    std::uint16_t crc = 0;
    std::size_t i = 0;
    // Eight bytes at a time: the running CRC meets the first two, and every byte's contribution
    // after the bytes that follow it in the group comes from its own slice.
    for (; i + kSlices <= count; i += kSlices) {
        const std::uint8_t* p = data + i;
        crc = static_cast<std::uint16_t>(
            kSlicesTable[7][(p[0] ^ (crc >> 8)) & 0xFF] ^ kSlicesTable[6][(p[1] ^ crc) & 0xFF] ^
            kSlicesTable[5][p[2]] ^ kSlicesTable[4][p[3]] ^ kSlicesTable[3][p[4]] ^ kSlicesTable[2][p[5]] ^
            kSlicesTable[1][p[6]] ^ kSlicesTable[0][p[7]]);
    }
    for (; i < count; ++i) crc = byteStep(crc, data[i]);
    return crc;
}

std::uint16_t FrameCrc16(std::span<const std::uint8_t> bytes) {
    return FrameCrc16(bytes.data(), bytes.size());
}

std::uint16_t FrameCrc16Bytewise(const std::uint8_t* data, std::size_t count) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) crc = byteStep(crc, data[i]);
    return crc;
}

}  // namespace monitor
