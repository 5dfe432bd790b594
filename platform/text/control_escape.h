// Outside text made safe for one line of a log, of the message window or of a window of the FTP
// tool: characters that could start a line of their own, carry a terminal escape or, unseen,
// reorder or hide the words around them are written as escapes. This is the one escape of text
// from outside (instrument strings, FTP names and replies, files' contents) in both programs.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The text (UTF-8) with these written as escapes:
//   - CR, LF and TAB as \r \n \t, any other byte below 0x20 and DEL (0x7F) as \xHH;
//   - the C1 controls U+0080..U+009F, the line and paragraph separators U+2028 and U+2029, and
//     every invisible format character (Unicode general category Cf: the bidirectional
//     embeddings, overrides and isolates U+202A..U+202E and U+2066..U+2069, the marks U+200E,
//     U+200F and U+061C, the zero-width characters U+200B..U+200D and U+2060..U+2064, the
//     byte-order mark U+FEFF, the soft hyphen U+00AD and the others) as \uXXXX (upper-case hex
//     digits; \U00XXXXXX above U+FFFF).
// Every other character stays as it stands, and so does a byte that is not part of a valid UTF-8
// sequence. Text in GBK is converted to UTF-8 first (its bytes could read as one of the above).
std::string escapeControls(std::string_view text);

// The same for a text of several lines joined by LF, such as a message of the program's own
// with outside text in it: every line escaped as above, the LFs between them kept.
std::string escapeControlsKeepingLines(std::string_view text);

// Whether `codePoint` is escaped by escapeControls.
bool isEscapedCodePoint(char32_t codePoint);

// Appends "\xHH" for `c` to `out` (upper-case hex digits).
void appendHexEscape(std::string& out, unsigned char c);

}  // namespace text
