// Fixed-width text fields of wire records and files: GBK bytes, zero padded.
//
// Writing converts UTF-8 to GBK, never writes past the field and never splits a double-byte
// character; the rest of the field is zeroed. Reading stops at the first NUL or at the field's
// width, whichever comes first: a field with no terminator inside is still read safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace text {

// Writes `utf8` into `field`. With `keepTerminator` the last byte stays 0, so a reader that
// expects a C string finds one; without it the text may fill the whole field.
void writeFixedField(std::span<std::uint8_t> field, std::string_view utf8, bool keepTerminator = true);
void writeFixedField(std::span<char> field, std::string_view utf8, bool keepTerminator = true);

// The GBK bytes of the field up to its first NUL or its width.
std::string_view fixedFieldBytes(std::span<const std::uint8_t> field);
std::string_view fixedFieldBytes(std::span<const char> field);

// The field's text as UTF-8.
std::string readFixedField(std::span<const std::uint8_t> field);
std::string readFixedField(std::span<const char> field);

}  // namespace text
