// Conversion between UTF-8 (the text inside both programs) and GBK (code page 936: the
// instrument's text fields, the configuration files, the site list, data-file text fields).
// Convert at those edges and nowhere else.
//
// Both directions are total: they never stop early and never drop the rest of the text.
// An invalid or cut GBK sequence becomes U+FFFD; a character GBK cannot hold becomes '?'.
// Thread-safe: every call uses its own converter. Nothing throws.
//
// When the system cannot make a converter (iconv has no GBK module, or no file could be opened
// to load it), both directions fall back to ASCII only: ASCII bytes are kept and every other
// character becomes U+FFFD (from GBK) or '?' (to GBK), and the console gets one note.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// Length in bytes of the first GBK character of `gbk` (1 for ASCII and for a lone or cut lead
// byte, 2 for a double-byte character). `gbk` must not be empty.
std::size_t gbkCharLength(std::string_view gbk);

// The longest prefix of the GBK text that is at most `maxBytes` long and does not split a
// double-byte character.
std::string_view truncateGbk(std::string_view gbk, std::size_t maxBytes);

// Number of bytes the UTF-8 text takes in GBK (what a length limit on a GBK field counts).
std::size_t gbkByteLength(std::string_view utf8);

}  // namespace text
