// Base64 text of binary data (the standard alphabet "A-Z a-z 0-9 + /", '=' padding, no line
// breaks): how protected secrets are stored in the text files of both programs.
//
// Decoding is strict: the text must be exactly what `base64Encode` makes of some bytes. Any
// other character (blanks and line ends too), a length that is not a multiple of four,
// misplaced padding or non-zero bits left over in the last group fail the decode.
// Thread-safe: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protect {

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace protect
