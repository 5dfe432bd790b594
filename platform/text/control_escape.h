// Outside text made safe for one line of a log or of the message window: control characters
// written as escapes, so that a text can neither start a line of its own nor carry a terminal
// escape sequence. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace text {

// CR, LF and TAB as \r \n \t, any other byte below 0x20 and DEL (0x7F) as \xHH; every other
// byte as it stands (UTF-8 and GBK text never hold these bytes inside a character).
std::string escapeControls(std::string_view text);

// Appends "\xHH" for `c` to `out` (upper-case hex digits).
void appendHexEscape(std::string& out, unsigned char c);

}  // namespace text
