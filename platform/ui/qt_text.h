// The one conversion of the engine's UTF-8 text (std::string, std::string_view, string-table
// entries) into a QString, used wherever the UI hands engine text to Qt.
#pragma once

#include <QString>
#include <string_view>

namespace ui {

inline QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace ui
