// CPELTOFTPView: the message pane below the file lists, a list in list mode that always shows
// one line, the latest connection or transfer event (`ShowLogMessage`). GUI thread only.
#pragma once

#include <QListWidget>
#include <string_view>

class CPELTOFTPView : public QListWidget {
    Q_OBJECT
  public:
    explicit CPELTOFTPView(QWidget* parent = nullptr);

    // Deletes every line, then shows `text` (UTF-8) as line 0.
    void ShowLogMessage(std::string_view text);
    // The line shown, empty when none.
    QString shownText() const;
};
