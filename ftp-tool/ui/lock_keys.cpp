/*
 * Reads the lock lamps from the X server through Qt's native X11 interface, and returns nullopt
 * when that interface or its display is missing or Qt has no xcb support.
 */
#include "ftp-tool/ui/lock_keys.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif

namespace ftptool {

std::optional<LockKeys> lockKeyState() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) return std::nullopt;
    // The indicators by name: their numbers depend on the keyboard map.
    const auto lit = [display](const char* name) {
        // True asks only for an existing atom; an unknown name yields None and counts as off.
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
    };
    return LockKeys{lit("Caps Lock"), lit("Num Lock"), lit("Scroll Lock")};
#else
    return std::nullopt;
#endif
}

}  // namespace ftptool
