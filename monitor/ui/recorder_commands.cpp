#include "monitor/ui/recorder_commands.h"

#include <QApplication>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/ui/document_ui_adapter.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"

bool FrameRecorderUi::askYesNo(int stringId, std::string_view text) {
    return showDocumentBox(stringId, text, monitor::BoxButtons::YesNo) == monitor::BoxAnswer::Yes;
}

void FrameRecorderUi::showMessage(int stringId, std::string_view text) {
    showDocumentBox(stringId, text, monitor::BoxButtons::Ok);
}

void FrameRecorderUi::beep() {
    QApplication::beep();
}

void bindRecorderCommands(CMainFrame& frame, monitor::CWaveformRecorder& recorder) {
    frame.onCommand(monitor::kCmdSaveWaveform, [&recorder] { recorder.OnSaveWaveform(); });
    frame.onUpdate(monitor::kCmdSaveWaveform, [&recorder](ui::CommandUi& s) {
        const monitor::SaveWaveformCommandState state = recorder.commandState();
        s.enable(state.enabled);
        s.setRadio(state.checked);
        const std::string_view text = monitor::monitorString(state.textId);
        if (!text.empty()) s.setText(text);
    });
}
