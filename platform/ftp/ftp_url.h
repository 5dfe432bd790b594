// How a remote path becomes the path of a libcurl FTP URL, and how a requested path splits into
// the folder to list and a name pattern. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ftp {

// The URL path for an absolute remote path ("/evt/a b.dat"): "/%2F" and the path's bytes with
// everything but letters, digits, "-._~" and "/" percent-encoded, so that the client sends the
// bytes as they are ("RETR /evt/a b.dat"), relative to nothing. A folder's URL path ends in "/"
// (libcurl lists a folder and retrieves a file). A path without a leading "/" is taken from the
// root as well.
std::string urlPath(std::string_view remotePath, bool folder);

struct ListTarget {
    std::string folder;   // the folder to list, as given without the pattern
    std::string pattern;  // a name pattern (fnmatch) the entries must match; empty: all
};

// A requested path whose last part holds '*', '?' or '[' lists its folder and filters by that
// pattern on this side ("/evt/*" lists "/evt" whole): servers disagree on globs in LIST, so none
// is ever sent. Any other path is listed as it stands. A trailing "/" is dropped except on "/".
ListTarget listTarget(std::string_view path);

}  // namespace ftp
