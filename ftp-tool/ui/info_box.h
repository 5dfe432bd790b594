// The FTP tool's own message boxes: an OK box with caption string 130 "信息显示" (the framework's
// boxes keep the application title), through the dialog layer's message service, so tests script
// them. GUI thread only.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/text/printf_format.h"

namespace ftptool {

// `text` is string `stringId` filled in, or an error text (`stringId` 0).
void infoBox(int stringId, const std::string& text);
// String `id`, used as a printf-style format with `args` when given.
void showInfoBox(int id, std::initializer_list<text::FormatArg> args = {});

}  // namespace ftptool
