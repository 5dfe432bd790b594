// How a dialog built from a template fits the screen it opens on.
//
// A template has a fixed size. When that size (with the window's frame) fits the screen's
// available area the dialog opens as the template draws it. When it does not, the dialog opens
// within the area: its form (every control but the button strip) goes into a scroll area, and
// the button strip stays where the user sees it, at the dialog's bottom (or its right edge).
//
// The button strip is the run of push buttons that lies below every other control of the
// template (a row at the bottom), or else to the right of every other control (a column); a
// template with neither scrolls as a whole.
//
// Pure geometry in pixels; the dialog applies it (dialog.h). GUI thread only (QRect and QSize
// are plain values, but the callers are widgets).
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

namespace ui {

// Room a window's frame (title bar and borders) takes around its client area, in logical
// pixels: window systems do not tell it before a window is first shown, and a dialog is fitted
// before that.
inline constexpr QMargins kWindowFrameAllowance{4, 36, 4, 4};

// The client area a window may take on a screen whose available area is `available`.
QSize clientAreaOf(QSize available);

// One control of a template, as the fitting sees it.
struct FitControl {
    QRect rect;  // pixels of the template
    bool pushButton = false;
};

enum class StripSide { None, Bottom, Right };

// The button strip of a template of `size` pixels: the side it stands on and the part of the
// template it takes (from half-way between the form's last control and the strip's first
// button, but no more than the strip's own depth before it, to the template's edge).
struct ButtonStrip {
    StripSide side = StripSide::None;
    QRect region;
    QRect buttons;  // the strip's buttons together
};
ButtonStrip findButtonStrip(const std::vector<FitControl>& controls, QSize size);

struct DialogFit {
    bool scrolled = false;
    QSize size;          // the dialog's client size
    QRect formArea;      // where the form's scroll area lies in the dialog (scrolled only)
    QSize formSize;      // the size of the form inside it: the template without the strip
    QPoint stripOffset;  // how far the strip's controls move (scrolled only)
};

// Fits a template of `size` pixels with `strip` into a client area of `area`, a scroll bar
// being `scrollBar` pixels wide.
DialogFit fitDialog(QSize size, const ButtonStrip& strip, QSize area, int scrollBar);

}  // namespace ui
