// The monitor's strings by number (UTF-8). `monitorString` also finds the framework's shared
// strings (61712 and the other data-exchange messages); an unknown id gives an empty text.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/printf_format.h"
#include "platform/text/string_table.h"

namespace monitor {

inline constexpr int kAppTitleString = 57344;  // "快速数据服务": caption of every message box

const text::StringTable& monitorStrings();
std::string_view monitorString(int id);
// String `id` (one conversion) filled with `argument` by the checked formatter; the string as it
// stands should the two not agree. The argument is never read as a format.
std::string formatMonitorString(int id, text::FormatArg argument);

}  // namespace monitor
