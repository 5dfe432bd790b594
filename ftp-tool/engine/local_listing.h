// The entries of a local folder as the file-list view shows them, kept compactly as a remote
// listing is (ftp::FtpEntryList): a folder may hold tens of thousands of files.
//
// Each entry's wire name and display text are the name's bytes as the file system gives them.
// A folder (a link to a folder counts as one) has no size and no time; any other entry has its
// size in bytes when it is a regular file (else 0) and its last-write time (seconds since
// 1970-01-01 UTC, 0 when it cannot be read). Entries come in the order the file system gives
// them, "." and ".." left out. Pure file-system reads; any thread.
#pragma once

#include <filesystem>

#include "platform/ftp/ftp_entry_list.h"

namespace ftptool {

// The entries of `folder`; an empty list when it cannot be read, the entries read so far when
// reading stops part-way.
ftp::FtpEntryList listLocalFolder(const std::filesystem::path& folder);

}  // namespace ftptool
