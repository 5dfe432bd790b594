// The path rules of the file-list view: what the current folder texts mean, where a double
// click or an up button leads, which downloads ask for conversion options, and the texts of the
// list rows. Local paths are POSIX paths ("/" separates, "/" is the root); remote paths are the
// recorder's ("/" is the root). Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ftptool {

// The local combo's text that stands for the desktop folder (string 144).
inline constexpr std::string_view kDesktopText = "桌面";

// The folders the remote root shows after a login, in the order they are inserted at row 0.
inline constexpr std::array<std::string_view, 5> kRemoteRootFolders = {"cal", "ctn", "evt", "freq", "log"};
bool isRemoteRootFolder(std::string_view name);

// The local folder a combo text names: the desktop text gives the desktop's path.
std::string localFolderFromText(std::string_view text, std::string_view desktopPath);

// The text with one trailing `separator` (added when it does not end with one).
std::string withTrailingSeparator(std::string_view text, char separator = '/');

// The local folder above `text`, or nullopt where the up button does nothing: a text without
// "/" (the desktop text, an empty text) or the root "/". A trailing "/" is ignored.
std::optional<std::string> localParentFolder(std::string_view text);

// A double click on the remote folder `name` while the remote folder is `current`: the listing
// pattern and the folder's path ("/" + name at the root, current + "/" + name elsewhere).
struct RemoteChild {
    std::string pattern;  // "/evt/*"
    std::string path;     // "/evt"
};
RemoteChild remoteChildFolder(std::string_view current, std::string_view name);

// The remote up button on `text`: `toRoot` for "/" and the folders right under it; otherwise
// the parent path (empty when the text holds no "/").
struct RemoteParent {
    bool toRoot = false;
    std::string parent;
};
RemoteParent remoteParentFolder(std::string_view text);

// A download of this remote path asks for the conversion options: its first four characters are
// exactly "/ctn" or "/evt".
bool asksDownloadOptions(std::string_view remotePath);

// The expected size of a row in bytes from its size text ("1.234" -> 1234): read as a decimal
// number, times 1000 in double precision, truncated. An empty or unreadable text gives 0.
std::int64_t expectedSizeFromText(std::string_view sizeText);

// "%Y-%m-%d %H:%M:%S" in local time.
std::string localTimeText(std::time_t time);
// "%4d-%2d-%2d %2d:%2d:%2d" in local time (blank-padded); every field -1 when the time is absent
// or cannot be converted.
std::string remoteTimeText(std::optional<std::int64_t> utcSeconds);

}  // namespace ftptool
