// UTF-16 text: conversion from and to UTF-8 (the text inside both programs), and fixed-width
// UTF-16LE fields of files (the FTP tool's site file and last-folder file).
//
// A field of N units holds the text followed by zero units to its end. Reading stops at the first
// zero unit or at the field's end, whichever comes first, so a field without a terminator is never
// read past. Writing refuses a text that does not fit (with its terminator when one is asked for)
// instead of cutting it: a cut host name names another host.
//
// Invalid sequences (a lone surrogate, bad UTF-8) become U+FFFD. Thread-safe: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace text {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Number of UTF-16 units the UTF-8 text takes.
std::size_t utf16Length(std::string_view utf8);

// The text of a UTF-16LE field of `field.size() / 2` units, up to its first zero unit.
std::u16string readUtf16Field(std::span<const std::uint8_t> field);
// True when the field holds a zero unit (the text is terminated inside it).
bool utf16FieldTerminated(std::span<const std::uint8_t> field);

// Writes `utf8` into the field as UTF-16LE and zeroes the rest. False, with the field all zero,
// when the text takes more than the field's units (one fewer with `keepTerminator`).
bool writeUtf16Field(std::span<std::uint8_t> field, std::string_view utf8, bool keepTerminator = true);

}  // namespace text
