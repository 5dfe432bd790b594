/*
 * Checks what the user typed into a dialog field. Both functions refuse in the same way: they show
 * a message, move the focus to the field and select its whole text, so that typing replaces it.
 */
#include "ftp-tool/ui/site_fields.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/site_record.h"
#include "ftp-tool/ui/info_box.h"
#include "platform/text/utf16_field.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_service.h"

namespace ftptool {

bool checkSiteText(ui::ControlSet& controls, int id, const std::string& text, std::size_t maxUnits) {
    if (fitsSiteField(text, maxUnits)) return true;
    // With the text's own length as the limit, only its characters can still fail, which tells a
    // text that is too long from one that cannot be stored.
    if (fitsSiteField(text, text::utf16Length(text))) {
        ui::showFramework(ui::kMsgStringSize, {std::to_string(maxUnits)});
    } else {
        showInfoBox(kUnstorableTextString);
    }
    controls.gotoDlgCtrl(id);
    controls.setEditSel(id, 0, -1);
    return false;
}

// Blanks alone give `emptyPort`, which is returned without a range check; "70000" parses but is
// refused by the range.
std::optional<int> readPortText(ui::ControlSet& controls, int id, int emptyPort) {
    const std::string text = controls.itemText(id);
    if (text.find_first_not_of(" \t") == std::string::npos) return emptyPort;
    const std::optional<std::int32_t> port = ui::parseDialogInt32(text);
    if (!port) {
        ui::showFramework(ui::kMsgParseInt, {});
    } else if (!validPort(*port)) {
        ui::showFramework(ui::kMsgIntRange, {"1", "65535"});
    } else {
        return *port;
    }
    controls.gotoDlgCtrl(id);
    controls.setEditSel(id, 0, -1);
    return std::nullopt;
}

}  // namespace ftptool
