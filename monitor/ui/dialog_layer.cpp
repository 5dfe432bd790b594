/*
 * Hands the monitor's strings and title to the ui layer, then installs its font substitutes.
 */
#include "monitor/ui/dialog_layer.h"

#include "monitor/core/config/monitor_strings.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/message_service.h"

namespace monitor {

void installDialogLayer() {
    ui::setAppStrings(monitorStrings(), kAppTitleString);
    ui::installFontSubstitutes();
}

}  // namespace monitor
