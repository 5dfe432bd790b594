// The recorder's command, its tick and its user: command 57603 (menu "运行(&R)", toolbar, Ctrl+S)
// starts and stops the waveform recorder, its menu item says "波形存盘(&S)" or "停止存盘(&S)" with a
// mark while recording, and the save-mode command 32780 stays disabled meanwhile (the document's
// update rule asks the recorder through its hooks). The recorder's work runs on the tick of the
// frame's session adapter (timer 3). The recorder's questions and boxes are the program's message
// boxes; its beep is the application's.
//
// GUI thread only. The frame and the recorder must outlive the binding's use (the frame drops
// its handlers when it goes; the program destroys the recorder only after the frame's session
// adapter let go of the document, so that timer 3 does nothing any more).
#pragma once

#include <string_view>

#include "monitor/core/recorder/waveform_recorder.h"

class CMainFrame;

class FrameRecorderUi : public monitor::RecorderUi {
  public:
    explicit FrameRecorderUi(CMainFrame& frame) : frame_(frame) {}
    bool askYesNo(int stringId, std::string_view text) override;
    void showMessage(int stringId, std::string_view text) override;
    void beep() override;

  private:
    CMainFrame& frame_;
};

void bindRecorderCommands(CMainFrame& frame, monitor::CWaveformRecorder& recorder);
