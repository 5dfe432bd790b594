// Start-up of the dialog layer for the FTP tool: the message boxes' strings and caption (the
// tool's string table, title string 57344) and the dialog fonts. Call once after the
// application object exists, before the first dialog or message box.
#pragma once

namespace ftptool {

void installDialogLayer();

}  // namespace ftptool
