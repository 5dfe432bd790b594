// Dialog 100: the FTP tool's About box, with the program's icon, its name and version, and one
// line on what it does. GUI thread only.
#pragma once

#include "platform/ui/dialog.h"

class CAboutDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 100;
    static constexpr int kIconId = 128;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CAboutDlg(QWidget* parent = nullptr);
};
