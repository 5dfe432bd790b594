// A progress bar that paints itself: the filled part in the highlight colour, the rest in the
// window colour, and a text centred over both, drawn twice with clipping so that it shows in
// the inverse colours on either side of the bar's edge. The text is the window text when one is
// set, else the percentage ("28%": the share truncated after scaling in double precision).
// Setting the position repaints at once, but only when the filled width changes. An empty range
// (lower ≥ upper) draws nothing and counts as an empty bar.
// GUI thread only.
#pragma once

#include <QWidget>
#include <string>

class CTextProgressCtrl : public QWidget {
    Q_OBJECT
  public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Returns `lower`.
    int SetRange(int lower, int upper);
    // Returns the previous position.
    int SetPos(int position);
    int GetPos() const { return pos_; }

    // The window text, shown in place of the percentage when not empty (UTF-8).
    void SetWindowText(const std::string& text);
    const std::string& GetWindowText() const { return text_; }
    void SetShowText(bool show);

    // The text the bar shows now (empty when it shows none).
    QString shownText() const;
    // Width of the filled part at the last repaint; -1 when unknown (after a resize).
    int filledWidth() const { return filledWidth_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The filled share of the bar, 0 for an empty range.
    double fraction() const;
    int filledWidthFor(int width) const;

    int pos_ = 0;
    int rangeMax_ = 100;
    int rangeMin_ = 0;
    std::string text_;
    bool showText_ = true;
    int filledWidth_ = -1;
};
