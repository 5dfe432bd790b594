// The About box (dialog 100 "关于SOVEK-RZ-MON"): the program's icon, its name and version, the
// maker's line and an OK button. Shown modally by CPlenvarApp::OnAppAbout; OK, Esc and the close
// box end it. GUI thread only.
#pragma once

#include "platform/ui/dialog.h"

class QWidget;

class CMonitorAboutDlg : public ui::Dialog {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 100;
    // Our own ids for the controls a test or a style looks for.
    static constexpr int kIconId = 1000;
    static constexpr int kProgramLineId = 1001;
    static constexpr int kMakerLineId = 1002;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CMonitorAboutDlg(QWidget* parent = nullptr);
};

// Runs dialog 100 modally (through the installed dialog runner).
void runAboutDialog(QWidget* parent = nullptr);
