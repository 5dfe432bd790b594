#include "platform/ui/outside_text.h"

#include "platform/text/control_escape.h"
#include "platform/ui/qt_text.h"

namespace ui {

QString shownOutsideText(std::string_view utf8) {
    return qs(text::escapeControlsKeepingLines(utf8));
}

QString shownOutsideText(const QString& text) {
    return shownOutsideText(utf8(text));
}

QString OutsideTextDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    // One cell, one line: a line break in a name is escaped too.
    if (value.userType() == QMetaType::QString) return qs(text::escapeControls(utf8(value.toString())));
    return QStyledItemDelegate::displayText(value, locale);
}

}  // namespace ui
