/*
 * Builds an OK message request under the tool's own caption and hands it to the message service;
 * the formatting variant fills its string in first and takes the same path, so its arguments are
 * escaped too.
 */
#include "ftp-tool/ui/info_box.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/text/control_escape.h"
#include "platform/ui/message_service.h"

namespace ftptool {

void infoBox(int stringId, const std::string& text) {
    ui::MessageRequest request;
    request.stringId = stringId;
    request.text = text::escapeControlsKeepingLines(text);  // names and replies from outside
    request.caption = std::string(ftpToolString(kInfoCaptionString));
    request.buttons = ui::MessageButtons::Ok;
    ui::messageService().show(request);
}

void showInfoBox(int id, std::initializer_list<text::FormatArg> args) {
    infoBox(id, formatString(id, args));
}

}  // namespace ftptool
