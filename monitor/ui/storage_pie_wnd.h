// CStoragePieWnd: the storage usage of the instrument as a pie with a two-line legend (used in
// magenta, free in blue), in the status panel. GUI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class CStoragePieWnd : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kId = 115;

    explicit CStoragePieWnd(QWidget* parent = nullptr);

    // Stores the used fraction (kept within 0..1; not a number counts as 0) and the two legend
    // texts, and repaints the whole window.
    void SetUsage(float fraction, const QString& usedText, const QString& freeText);

    float fraction() const { return fraction_; }
    const QString& usedText() const { return usedText_; }
    const QString& freeText() const { return freeText_; }
    QSize sizeHint() const override { return {160, 120}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString usedText_;
    QString freeText_;
    QColor freeColour_{0, 0, 255};
    QColor usedColour_{255, 0, 255};
    float fraction_ = 0.0f;
    QFont font_;
};
