// The checks the site manager and the login dialog share on the texts the user typed: each text
// must fit its field of the site file, and is refused with the framework's length message
// (61716 with the field's limit) rather than cut; a text with a character the file cannot hold is
// refused with string 193. The focus goes to the field. GUI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/control_set.h"

namespace ftptool {

// True when `text` fits; otherwise shows the message, moves the focus to `id` and returns false.
bool checkSiteText(ui::ControlSet& controls, int id, const std::string& text, std::size_t maxUnits);

// The port text of an edit: empty gives `emptyPort`; a text that is not a number shows 61712, a
// number outside 1..65535 shows 61714; both move the focus to `id` and give nullopt.
std::optional<int> readPortText(ui::ControlSet& controls, int id, int emptyPort);

}  // namespace ftptool
