// The monitor's main window.
//
// For now a plain frame with an empty central widget, titled with the application title
// (string 57344); the toolbar, the status bar and the status panel, and the waveform view as
// its central widget, come with the frame and the view. GUI thread only.
#pragma once

#include <QMainWindow>

class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    explicit CMainFrame(QWidget* parent = nullptr);
};
