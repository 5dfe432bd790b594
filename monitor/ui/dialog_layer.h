// Start-up of the dialog layer for the monitor: the message boxes' strings and caption (the
// monitor's string table, title string 57344) and the dialog fonts. Call once after the
// application object exists, before the first dialog or message box.
#pragma once

namespace monitor {

void installDialogLayer();

}  // namespace monitor
