// CButtonST: the FTP tool's owner-drawn push button (the file lists' up-one-level buttons).
//
// It paints itself: the background in its state colour (or nothing in transparent mode, where
// the parent shows through), a flat or a three-dimensional border, a bitmap whose transparent
// colour lets the background show (a hover image and an optional normal one, made darker or grey
// from the hover image on request), the caption, and a focus rectangle. A flat button shows a
// raised border while the mouse is over it (not when the mouse enters with the left button held)
// and a sunken one while pressed; pressing moves image and caption by one pixel right and down.
// A disabled button draws its bitmap greyed. In check mode a click toggles the checked state.
// A double click counts as two clicks.
//
// Left out, as nothing in the program uses them: icons, the drop-down menu, opening an address,
// the tooltip and the cursor. GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>

class CButtonST : public QAbstractButton {
    Q_OBJECT
  public:
    // Markers for the normal image of `SetImages`.
    static constexpr int kNoNormalImage = 0;
    static constexpr int kDarkerCopy = -3;
    static constexpr int kGreyCopy = -2;

    // `SetImages` results (an image's size is always readable here: 1 never occurs).
    static constexpr int kImagesSet = 0;
    static constexpr int kNoMask = 2;

    explicit CButtonST(QWidget* parent = nullptr);

    // Bitmap `hoverId` of the program (ftp_icons.h) as the hover image, with the normal image
    // `normalId` (another bitmap id or one of the markers). Result as `SetImages`.
    int LoadImagesById(int hoverId, QColor hoverTransparent, int normalId, QColor normalTransparent);
    // Replaces the images. A null hover image leaves the button without images (kImagesSet).
    int SetImages(const QImage& hover, QColor hoverTransparent, const QImage& normal,
                  QColor normalTransparent);
    int SetImages(const QImage& hover, QColor transparent, int normalMarker);
    void ReleaseImages();
    // Whether a flat button shows its hover and pressed border. Returns 0.
    int SetBorderDrawn(bool on, bool repaint);
    // Transparent mode: no background of its own, the parent shows through.
    void UseParentBackground(bool repaint);

    void setFlat(bool flat);
    void setCheckMode(bool on);
    bool checkMode() const { return checkMode_; }
    void setDefault(bool on);
    bool isDefault() const { return isDefault_; }

    bool hover() const { return hover_; }
    // Pressed as painted: held down, or checked in check mode.
    bool pressedState() const;
    bool borderWhenFlat() const { return borderWhenFlat_; }
    bool hasImages() const { return !hoverPixmap_.isNull(); }
    // The bitmap the button paints now (the normal one or the hover one), with its transparent
    // pixels cleared; null without images.
    QPixmap currentImage() const;
    // Where the image goes now (its top-left corner) in the button.
    QPoint imagePosition() const;

    // Check mode: BM_SETCHECK (1 and 2 check the button) and BM_GETCHECK.
    void SetCheck(int state);
    int GetCheck() const { return isChecked() ? 1 : 0; }

    // ---- the pure image rules ----

    // Each red, green and blue value v of every pixel other than `transparent` becomes (int)(0.75 v).
    static QImage MakeDarkerCopy(const QImage& image, QColor transparent);
    // Every pixel other than `transparent` becomes grey (int)(0.587 G + 0.299 R + 0.114 B).
    static QImage MakeGreyCopy(const QImage& image, QColor transparent);
    // The image with its `transparent` pixels see-through; null for a null image.
    static QPixmap MakeMaskedPixmap(const QImage& image, QColor transparent);

    struct ImageLayout {
        int align = 0;
        int marginX = 3;
        int marginY = 3;
        int pressedOffsetX = 1;
        int pressedOffsetY = 1;
        bool checkMode = false;
    };
    // The image's top-left corner for an image of `image` size in `item`; narrows `caption` to
    // make room for the image when there is a caption. `clientWidth` is the button's width.
    static QPoint PlaceImage(const ImageLayout& layout, bool hasCaption, const QRect& item, QRect& caption,
                             bool pressed, QSize image, int clientWidth);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override;

  private:
    void setHover(bool on);
    ImageLayout layout() const;
    void paintBackground(QPainter& p, QRect& r) const;
    void paintBorder(QPainter& p, const QRect& r) const;
    void paintBitmap(QPainter& p, bool hasCaption, QRect& caption) const;
    void paintCaption(QPainter& p, const QString& caption, QRect c) const;

    bool flat_ = true;
    bool hover_ = false;
    bool transparent_ = false;
    bool isDefault_ = false;
    bool checkMode_ = false;
    bool borderWhenFlat_ = true;
    bool focusWhenFlat_ = false;
    bool greyWhenDisabled_ = true;
    int imageAlign_ = 0;  // 0: the image left of the caption, 1: above it, 2: right of it
    QPixmap hoverPixmap_;
    QPixmap normalPixmap_;
};
