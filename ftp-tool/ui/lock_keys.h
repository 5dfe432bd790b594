// The lock keys' state for the status bar's CAP, NUM and SCRL indicators, as the window system
// reports it. Only X11 reports it (through its keyboard extension's named indicators); elsewhere,
// and on the offscreen platform, there is no state and the indicators stay blank. GUI thread only.
#pragma once

#include <optional>

namespace ftptool {

struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
    bool operator==(const LockKeys&) const = default;
};

// The state now, or nullopt where the window system does not report it.
std::optional<LockKeys> lockKeyState();

}  // namespace ftptool
