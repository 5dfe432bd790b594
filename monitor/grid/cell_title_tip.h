// CCellTitleTip: shows the whole text of a grid cell whose text is cut off, in a small window
// laid over the cell while the pointer rests on it.
//
// The grid calls Show from its mouse moves and HandleMouseMove before each; the tip hides when
// the pointer leaves the hover rectangle (the cell), on any key or button press, on scrolling,
// when the application becomes inactive and when the grid's window loses the activation (a box
// comes up) or hides. While it shows, it watches the pointer wherever the program hears of it
// (a move, or the pointer entering or leaving any of its widgets or windows) and hides as soon as
// the pointer is off the cell: the pointer may leave the grid without one move over it, or after
// the grid was told it left. The tip never takes the focus or the mouse: clicks pass through to
// the grid.
//
// Thread: GUI thread. Ownership: a child object of the grid, shown as its own tool-tip window.
#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class CCellTitleTip : public QWidget {
    Q_OBJECT

  public:
    explicit CCellTitleTip(QWidget* owner);

    // Remembers the widget whose client coordinates Show is given (the grid's viewport).
    bool Create(QWidget* gridClient);
    bool IsCreated() const { return !client_.isNull(); }

    // `textRect` and `hoverRect` (the cell rectangle; the text rectangle when none) are inclusive
    // rectangles in the grid's client coordinates. The tip shows " text " in `font` (the grid's
    // font when none) at the text rectangle when that text does not fit in it, unless a tip is
    // showing already or no widget has the keyboard focus; the hover rectangle is updated in any
    // case.
    void Show(const QRect& textRect, const QString& text, int xOffset, const QRect* hoverRect = nullptr,
              const QFont* font = nullptr);
    void Hide();
    // Hides the tip once the pointer (grid client coordinates) leaves the hover rectangle.
    void HandleMouseMove(const QPoint& p);

    QRect HoverRect() const { return hover_; }
    QString ShownText() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Hides the tip unless `global` (screen coordinates) is on the hover rectangle.
    void hideUnlessOnCell(const QPoint& global);
    void watchPointer(bool on);

    QPointer<QWidget> client_;
    QRect hover_;
    QString text_;
    QFont font_;
    bool watching_ = false;
};
