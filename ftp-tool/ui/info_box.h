// The FTP tool's own message boxes: an OK box with a text from its string table and the caption
// "信息显示" (string 130), through the dialog layer's message service. GUI thread only.
#pragma once

#include <initializer_list>

#include "platform/text/printf_format.h"

namespace ftptool {

// String `id`, used as a printf-style format with `args` when given.
void showInfoBox(int id, std::initializer_list<text::FormatArg> args = {});

}  // namespace ftptool
