// CPELTOFTPView: the message pane below the file lists, a list in list mode that keeps every
// connection and transfer event of the session, a line each, the latest at the bottom and
// scrolled into view (`ShowLogMessage`). A text of several lines gives a line each. GUI thread
// only.
#pragma once

#include <QListWidget>
#include <QStringList>
#include <string_view>

class CPELTOFTPView : public QListWidget {
    Q_OBJECT
  public:
    explicit CPELTOFTPView(QWidget* parent = nullptr);

    // Appends `text` (UTF-8), shown as plain text.
    void ShowLogMessage(std::string_view text);
    // The latest line, empty when none.
    QString shownText() const;
    // Every line, oldest first.
    QStringList lines() const;
};
