#include "ftp-tool/ui/info_box.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/ui/message_service.h"

namespace ftptool {

void showInfoBox(int id, std::initializer_list<text::FormatArg> args) {
    ui::MessageRequest request;
    request.stringId = id;
    request.text = formatString(id, args);
    request.caption = std::string(ftpToolString(kInfoCaptionString));
    request.buttons = ui::MessageButtons::Ok;
    ui::messageService().show(request);
}

}  // namespace ftptool
