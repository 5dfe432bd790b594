// Text from outside on the screen: shown through the one escape of such text
// (platform/text/control_escape.h), so that a name or a reply can neither break a line nor,
// with invisible bidirectional or format characters, reorder or hide the program's own words
// around it. GUI thread only.
#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <string_view>

namespace ui {

// `utf8` as it is shown: every line escaped, the line breaks (LF) kept.
QString shownOutsideText(std::string_view utf8);
QString shownOutsideText(const QString& text);

// Shows the text of every cell of a list or table escaped on one line, while the items keep
// their text as it is (the actions that read it get the real name).
class OutsideTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

}  // namespace ui
