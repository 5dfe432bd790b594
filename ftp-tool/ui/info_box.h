// The FTP tool's own message boxes: an OK box with caption string 130 "信息显示" (the
// framework's boxes keep the application title). Through the dialog layer's message service,
// so tests script them. GUI thread only.
#pragma once

#include <string>

namespace ftptool {

// `text` is string `stringId` filled in, or an error text (`stringId` 0).
void infoBox(int stringId, const std::string& text);

}  // namespace ftptool
