/*
 * Hands the tool's string table and title id to the shared dialog code, then installs font
 * substitutes.
 */
#include "ftp-tool/ui/ftp_dialog_layer.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/message_service.h"

namespace ftptool {

void installDialogLayer() {
    ui::setAppStrings(ftpToolStrings(), kAppTitleString);
    ui::installFontSubstitutes();
}

}  // namespace ftptool
