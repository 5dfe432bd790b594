/*
 * Connects a waveform recorder to the main frame: the session adapter's tick drives its periodic
 * work, a menu command toggles saving, and FrameRecorderUi turns its questions into modal boxes.
 */
#include "monitor/ui/recorder_commands.h"

#include <QApplication>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/session_adapter.h"
#include "platform/ui/message_service.h"

bool FrameRecorderUi::askYesNo(int stringId, std::string_view text) {
    return ui::messageBox(text, ui::MessageButtons::YesNo, ui::MessageIcon::Default, stringId) == ui::IDYES;
}

void FrameRecorderUi::showMessage(int stringId, std::string_view text) {
    ui::messageBox(text, ui::MessageButtons::Ok, ui::MessageIcon::Default, stringId);
}

void FrameRecorderUi::beep() {
    QApplication::beep();
}

void bindRecorderCommands(CMainFrame& frame, monitor::CWaveformRecorder& recorder) {
    // The frame is the connection's context object, so Qt drops the lambda, which holds only a
    // reference to the recorder, when the frame is destroyed.
    QObject::connect(frame.session(), &SessionAdapter::recorderTick, &frame,
                     [&recorder] { recorder.OnRecorderTimer(); });
    frame.onCommand(monitor::kCmdSaveWaveform, [&recorder] { recorder.OnSaveWaveform(); });
    frame.onUpdate(monitor::kCmdSaveWaveform, [&recorder](ui::CommandUi& s) {
        const monitor::SaveWaveformCommandState state = recorder.commandState();
        s.enable(state.enabled);
        s.setRadio(state.checked);
        // An empty string leaves the item's present text alone.
        const std::string_view text = monitor::monitorString(state.textId);
        if (!text.empty()) s.setText(text);
    });
}
