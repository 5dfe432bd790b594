// The checksum of instrument frames: CRC-16 with polynomial 0x8005, initial value 0, bits taken
// most significant first, no reflection and no final XOR (check value 0xFEE8 for the ASCII
// bytes "123456789"). It covers a frame's code, length and payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace monitor {

// CRC over `count` bytes at `data`; a count of 0 gives 0. Pure; callable from any thread.
// Takes eight bytes at a time through sliced tables.
std::uint16_t FrameCrc16(const std::uint8_t* data, std::size_t count);
std::uint16_t FrameCrc16(std::span<const std::uint8_t> bytes);
// The same CRC one byte at a time through one table: the plain form the sliced one must agree
// with.
std::uint16_t FrameCrc16Bytewise(const std::uint8_t* data, std::size_t count);

}  // namespace monitor
