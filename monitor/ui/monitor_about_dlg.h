// The About box (dialog 100): the program's title, its name and version, the maker's line and
// an OK button. Shown modally by CPlenvarApp::OnAppAbout. GUI thread only.
#pragma once

#include <QDialog>

class CMonitorAboutDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 100;

    explicit CMonitorAboutDlg(QWidget* parent = nullptr);
};
