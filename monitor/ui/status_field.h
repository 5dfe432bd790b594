// A read-only value field of the status panel: a QLineEdit that looks exactly like one, but whose
// frame is not drawn again each time its text changes.
//
// The panel's level fields change on every tick of the waveform view; drawing a line edit's
// frame (an antialiased rounded rectangle) and the group box behind it each time was half of the
// tick's work. A status field keeps a picture of itself without its text: what its parent shows
// under it with the style's line-edit panel drawn on top, made the same way the screen is made,
// so the pixels are the same. A text change draws that picture and the new text. The picture is
// made again when the field's size, place, state or palette changes, or its parent's size.
//
// GUI thread only.
#pragma once

#include <QLineEdit>
#include <QPixmap>

class CStatusField : public QLineEdit {
  public:
    explicit CStatusField(QWidget* parent);

  private:
    class PanelStyle;
    friend class PanelStyle;

    // Draws the picture of the field without its text at `at` (the panel's rectangle), made
    // first with `drawPanel` when it is missing or out of date; false when the field cannot
    // keep one (no parent), and the panel is then drawn as usual.
    template <class DrawPanel>
    bool drawCachedPanel(QPainter& painter, const QRect& at, int state, DrawPanel drawPanel) const;

    mutable QPixmap picture_;
    mutable QString pictureKey_;
};
