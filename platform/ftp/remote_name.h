// Remote names between the wire and the programs' UTF-8 text.
//
// A name travels as the server's bytes: they are kept next to the display text and sent back
// unchanged, so that a name the display cannot show exactly still reaches the right file.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ftp {

// isValidUtf8's whole check, for any bytes.
bool isValidUtf8Text(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). A listing checks every name: the short ASCII names nearly every one holds are
// checked here as two words.
inline bool isValidUtf8(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.size() <= 16) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, bytes.data(), sizeof head);
        std::memcpy(&tail, bytes.data() + bytes.size() - 8, sizeof tail);
        if (((head | tail) & 0x8080808080808080u) == 0) return true;
    }
    return isValidUtf8Text(bytes);
}

// The display text of a remote name: the bytes themselves when they are UTF-8, else read as GBK
// (the recorder's code page).
std::string displayName(std::string_view rawName);

// The bytes a local name (UTF-8) takes on the wire: GBK when GBK holds every character of it,
// as the recorder expects, else the UTF-8 text as it stands.
std::string wireName(std::string_view utf8Name);

// True when the bytes could not go into an FTP command line: a CR, LF or NUL would end the
// command early or start another one.
bool breaksCommandLine(std::string_view bytes);

// True when the bytes hold a control character (below 0x20: tab, CR, LF, NUL and the like).
// libcurl refuses such a path, dropping the connection with it, so a client never sends one.
bool holdsControlCharacter(std::string_view bytes);

}  // namespace ftp
