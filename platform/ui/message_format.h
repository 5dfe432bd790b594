// Filling the framework's messages, such as 61714 "“请填入一个在%1和%2之间的整数。”": "%1" to "%9"
// are replaced by the given texts. The string tables' printf-style formats are filled by
// text::formatPrintf (platform/text/printf_format.h) instead.
// Qt-free; any thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ui {

// `text` with each "%N" (N from 1 to 9) replaced by argument N; a place without an argument, and
// every other '%', stays as it stands.
std::string insertArgs(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace ui
