// The conversions between the engine's UTF-8 text (std::string, std::string_view, string-table
// entries) and QString, used wherever the UI hands text to Qt or takes it back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ui {

inline QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string utf8(const QString& text) {
    return text.toStdString();  // UTF-8 in Qt 6
}

}  // namespace ui
