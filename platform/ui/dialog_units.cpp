/*
 * Turns dialog units into pixels and builds the fonts they are measured against. A template's face
 * and point size become a pixel-sized font, baseUnits measures that font, and the dluToPixels
 * functions scale by the result, so units taken from another font would not match the controls'
 * text.
 */
#include "platform/ui/dialog_units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/ui/qt_text.h"

namespace ui {
namespace {

// Integer division truncates towards zero, so half is added to a positive product and subtracted
// from a negative one: 5 units at base 6 over 4 give (30 + 2) / 4 = 8, and -5 give -8.
int mulDiv(int value, int numerator, int denominator) {
    // Rounded like the original platform's MulDiv: half away from zero.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

DialogBaseUnits baseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The total over 26 is twice the average letter width, and the added 1 rounds a half up: 390
    // pixels give 15, then 16 / 2 = 8.
    const int average = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    return DialogBaseUnits{average > 0 ? average : 1, metrics.height() > 0 ? metrics.height() : 1};
}

int dluToPixelsX(int dlu, DialogBaseUnits units) {
    return mulDiv(dlu, units.x, 4);
}
int dluToPixelsY(int dlu, DialogBaseUnits units) {
    return mulDiv(dlu, units.y, 8);
}

// At base x 6, a rectangle at 3 with width 3 runs from pixel 5 to 9 and is 4 wide; its width
// converted alone would be 5 and overlap the right neighbour.
QRect dluToPixels(DluRect rect, DialogBaseUnits units) {
    const int left = dluToPixelsX(rect.x, units);
    const int top = dluToPixelsY(rect.y, units);
    // Right and bottom are converted as edges, so that neighbouring controls meet exactly.
    const int right = dluToPixelsX(rect.x + rect.width, units);
    const int bottom = dluToPixelsY(rect.y + rect.height, units);
    return QRect(left, top, right - left, bottom - top);
}

QSize dluToPixels(int width, int height, DialogBaseUnits units) {
    return QSize(dluToPixelsX(width, units), dluToPixelsY(height, units));
}

void installFontSubstitutes() {
    static const bool done = [] {
        const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                 QStringLiteral("Noto Sans CJK TC")};
        const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")};
        QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
        QFont::insertSubstitutions(QStringLiteral("SimSun"), serif);
        QFont::insertSubstitutions(QStringLiteral("新宋体"), serif);
        QFont::insertSubstitutions(QStringLiteral("黑体"), cjk);
        QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg"), cjk);
        QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg 2"), cjk);
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), cjk);
        return true;
    }();
    (void)done;
}

double dialogTextScale() {
    const QFont app = QGuiApplication::font();
    double points = app.pointSizeF();
    // A font sized in pixels reports no positive point size; 16 pixels count as 12 points.
    if (points <= 0 && app.pixelSize() > 0) points = app.pixelSize() * 72.0 / 96.0;
    if (!(points > 0)) return 1.0;
    return std::clamp(points / kDefaultFontPoints, 1.0, 4.0);
}

QFont dialogFont(std::string_view face, int points) {
    installFontSubstitutes();
    QFont font(qs(face));
    // Nine points at scale 1 give 9 * 96 / 72 = 12 pixels, whatever the screen's resolution.
    const double scaled = (points > 0 ? points : kDefaultFontPoints) * 96.0 * dialogTextScale() / 72.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(scaled))));
    return font;
}

QFont dialogFont(const DialogTemplate& tmpl) {
    return dialogFont(tmpl.fontFace, tmpl.fontPoints);
}

}  // namespace ui
