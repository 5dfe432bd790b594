// Dialog units to pixels, from the dialog font's metrics, and the dialog fonts themselves.
//
// The base units are those of the dialog font: the x base unit is the average width of the 52
// Latin letters (rounded as the original platform does), the y base unit the font's line height.
// A rectangle of x dialog units is x * baseX / 4 pixels wide, of y units y * baseY / 8 high.
// GUI thread only (fonts need the application object).
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <string_view>

#include "platform/ui/dialog_template.h"

namespace ui {

struct DialogBaseUnits {
    int x = 0;  // pixels per 4 horizontal dialog units
    int y = 0;  // pixels per 8 vertical dialog units
};

DialogBaseUnits baseUnits(const QFont& font);

int dluToPixelsX(int dlu, DialogBaseUnits units);
int dluToPixelsY(int dlu, DialogBaseUnits units);
QRect dluToPixels(DluRect rect, DialogBaseUnits units);
QSize dluToPixels(int width, int height, DialogBaseUnits units);

// How much larger than the templates' own 9 points the application's font is: the dialog fonts,
// and with them the dialog units, grow by this factor, as the original dialogs grew with the
// system's font when the user asked for larger text. 1 for an application font of 9 points or
// less; at most 4.
double dialogTextScale();

// The font of a template: the face (through the substitutes below) at the point size on a
// 96-dots-per-inch raster, as the original dialogs were laid out, times `dialogTextScale`.
QFont dialogFont(std::string_view face, int points);
QFont dialogFont(const DialogTemplate& tmpl);

// Maps the original program's Windows font faces ("宋体", "MS Shell Dlg", ...) to the CJK fonts
// of this system (Debian's fonts-noto-cjk). Idempotent; call once after the application object
// exists, before the first dialog is built. `dialogFont` calls it as well.
void installFontSubstitutes();

}  // namespace ui
