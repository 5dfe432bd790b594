#include "monitor/ui/sweep_colours.h"

#include "monitor/core/config/monitor_strings.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

const SweepColours& sweepColours() {
    static const SweepColours colours;
    return colours;
}

QFont monitorFont() {
    // The same substitutes as the dialogs' fonts: whichever is made first, "宋体" resolves to one
    // face in the whole program.
    ui::installFontSubstitutes();
    QFont font(ui::qs(monitor::monitorString(460)));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
