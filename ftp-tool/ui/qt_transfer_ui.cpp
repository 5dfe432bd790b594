#include "ftp-tool/ui/qt_transfer_ui.h"

#include "platform/text/control_escape.h"
#include "platform/ui/message_service.h"

namespace ftptool {

// The questions and boxes of the runs name remote files and carry the server's replies: their
// lines are shown escaped.
bool QtTransferUi::askYesNo(int stringId, const std::string& text) {
    return ui::messageBox(text::escapeControlsKeepingLines(text), ui::MessageButtons::YesNo,
                          ui::MessageIcon::Default, stringId) == ui::IDYES;
}

void QtTransferUi::showMessage(int stringId, const std::string& text) {
    ui::messageBox(text::escapeControlsKeepingLines(text), ui::MessageButtons::Ok, ui::MessageIcon::Default,
                   stringId);
}

void QtTransferUi::showLogMessage(const std::string& text) {
    if (logSink_) logSink_(text);
}

}  // namespace ftptool
