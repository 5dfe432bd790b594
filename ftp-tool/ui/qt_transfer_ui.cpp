#include "ftp-tool/ui/qt_transfer_ui.h"

#include "platform/ui/message_service.h"

namespace ftptool {

bool QtTransferUi::askYesNo(int stringId, const std::string& text) {
    return ui::messageBox(text, ui::MessageButtons::YesNo, ui::MessageIcon::Default, stringId) == ui::IDYES;
}

void QtTransferUi::showMessage(int stringId, const std::string& text) {
    ui::messageBox(text, ui::MessageButtons::Ok, ui::MessageIcon::Default, stringId);
}

void QtTransferUi::showLogMessage(const std::string& text) {
    if (logSink_) logSink_(text);
}

}  // namespace ftptool
