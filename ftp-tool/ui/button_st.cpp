/*
 * Paints a push button from its state flags and up to two masked pixmaps, and keeps the hover flag
 * up to date from mouse, focus and window events. The setters and event handlers change flags and
 * ask for a repaint; paintEvent then draws background, border, image, caption and focus rectangle
 * in that order. The order matters, because the background step may shrink the border's rectangle
 * and the image step narrows the caption's. Hover is tracked only while the button is flat.
 */
#include "ftp-tool/ui/button_st.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "ftp-tool/ui/ftp_icons.h"

namespace {

bool sameColour(QRgb pixel, QColor colour) {
    // Alpha is left out, so a pixel matches by its red, green and blue alone.
    return qRed(pixel) == colour.red() && qGreen(pixel) == colour.green() && qBlue(pixel) == colour.blue();
}

// A three-dimensional rectangle: `topLeft` along the top and left edges, `bottomRight` along the
// others.
void draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // The first two lines stop one pixel short, so the top right and bottom left corners take the
    // second colour.
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

}  // namespace

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent) {
    // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoveEvent
    // would miss a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

int CButtonST::LoadImagesById(int hoverId, QColor hoverTransparent, int normalId, QColor normalTransparent) {
    const QImage hover = ftptool::ftpBitmap(hoverId);
    // The markers are sorted out before the bitmap lookup, as they are not bitmap ids. In that
    // case normalTransparent is unused and the hover image's colour serves both images.
    if (normalId == kNoNormalImage || normalId == kDarkerCopy || normalId == kGreyCopy)
        return SetImages(hover, hoverTransparent, normalId);
    return SetImages(hover, hoverTransparent, ftptool::ftpBitmap(normalId), normalTransparent);
}

int CButtonST::SetImages(const QImage& hover, QColor hoverTransparent, const QImage& normal,
                         QColor normalTransparent) {
    // The old images go first, so every return below leaves either a complete new set or none.
    ReleaseImages();
    if (hover.isNull()) {
        update();
        return kImagesSet;
    }
    hoverPixmap_ = MakeMaskedPixmap(hover, hoverTransparent);
    // The source image is not null here, so a null pixmap means that masking failed.
    if (hoverPixmap_.isNull()) {
        ReleaseImages();
        return kNoMask;
    }
    if (!normal.isNull()) {
        normalPixmap_ = MakeMaskedPixmap(normal, normalTransparent);
        if (normalPixmap_.isNull()) {
            ReleaseImages();
            return kNoMask;
        }
    }
    update();
    return kImagesSet;
}

int CButtonST::SetImages(const QImage& hover, QColor transparent, int normalMarker) {
    // The copies leave pixels of the transparent colour unchanged, so the same colour can mask
    // both the hover image and its copy.
    if (normalMarker == kDarkerCopy)
        return SetImages(hover, transparent, MakeDarkerCopy(hover, transparent), transparent);
    if (normalMarker == kGreyCopy)
        return SetImages(hover, transparent, MakeGreyCopy(hover, transparent), transparent);
    // Any other marker gives no normal image, and currentImage then returns the hover image in
    // every state.
    return SetImages(hover, transparent, QImage(), transparent);
}

void CButtonST::ReleaseImages() {
    hoverPixmap_ = QPixmap();
    normalPixmap_ = QPixmap();
}

int CButtonST::SetBorderDrawn(bool on, bool repaint) {
    borderWhenFlat_ = on;
    if (repaint) update();
    return 0;
}

void CButtonST::UseParentBackground(bool repaint) {
    transparent_ = true;
    // Both settings are needed: transparent_ stops paintEvent from filling the background, and the
    // attribute stops Qt from filling it beforehand.
    setAttribute(Qt::WA_NoSystemBackground, true);
    if (repaint) update();
}

void CButtonST::setFlat(bool flat) {
    flat_ = flat;
    // The event handlers leave hover alone when the button is not flat, so a highlight still on
    // here would stay on and keep selecting the hover image.
    if (!flat_) hover_ = false;
    update();
}

void CButtonST::setCheckMode(bool on) {
    checkMode_ = on;
    setCheckable(on);
    update();
}

void CButtonST::setDefault(bool on) {
    isDefault_ = on;
    update();
}

bool CButtonST::pressedState() const {
    return isDown() || (checkMode_ && isChecked());
}

void CButtonST::SetCheck(int state) {
    if (!checkMode_) return;
    setChecked(state == 1 || state == 2);
    update();
}

void CButtonST::nextCheckState() {
    // A button made checkable through setCheckable alone does not toggle on a click; checkMode_
    // must be on as well.
    if (checkMode_) QAbstractButton::nextCheckState();
}

// ---- images ----

QImage CButtonST::MakeDarkerCopy(const QImage& image, QColor transparent) {
    if (image.isNull()) return {};
    // In an indexed format setPixel would take a palette index, so the image is first converted to
    // one that holds colours directly.
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = out.pixel(x, y);
            if (sameColour(pixel, transparent)) continue;
            // The cast cuts the fraction off: 101 - 25.25 = 75.75 becomes 75.
            const auto darker = [](int v) { return static_cast<int>(v - v * 0.25); };
            out.setPixel(x, y, qRgb(darker(qRed(pixel)), darker(qGreen(pixel)), darker(qBlue(pixel))));
        }
    }
    return out;
}

QImage CButtonST::MakeGreyCopy(const QImage& image, QColor transparent) {
    if (image.isNull()) return {};
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = out.pixel(x, y);
            if (sameColour(pixel, transparent)) continue;
            // The weights add up to 1, so the sum stays within 0 to 255 and the mask below changes
            // nothing. Red 100, green 200 and blue 40 give 29.9 + 117.4 + 4.56 = 151.86, cut to
            // 151.
            const double sum = 0.587 * qGreen(pixel) + 0.299 * qRed(pixel) + 0.114 * qBlue(pixel);
            const int g = static_cast<int>(sum) & 0xFF;
            out.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return out;
}

QPixmap CButtonST::MakeMaskedPixmap(const QImage& image, QColor transparent) {
    if (image.isNull()) return {};
    // The result needs an alpha channel to hold the cleared pixels.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            // Only exact matches are cleared; a shade one step away stays visible.
            if (sameColour(out.pixel(x, y), transparent)) out.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return QPixmap::fromImage(out);
}

QPoint CButtonST::PlaceImage(const ImageLayout& l, bool hasCaption, const QRect& item, QRect& caption,
                             bool pressed, QSize image, int clientWidth) {
    const int w = image.width();
    const int h = image.height();
    int left = item.left();
    int top = item.top();
    switch (l.align) {
        case 0:
            if (hasCaption) {
                left += l.marginX;
                // With a margin of 3 and an image 16 wide in an item starting at 0, the image sits
                // at 3 and the caption starts at 19.
                caption.setLeft(caption.left() + l.marginX + w);
            } else {
                left += (item.width() - w) / 2;
            }
            top += (item.height() - h) / 2;
            break;
        case 1:
            left += (item.width() - w) / 2;
            if (hasCaption) {
                top = l.marginY;
                caption.setTop(caption.top() + h);
            } else {
                top += (item.height() - h) / 2;
            }
            break;
        case 2:
            if (hasCaption) {
                // The right edge must be cut first, as it reads the caption's old left edge. In a
                // button 100 wide with a margin of 3 and an image 16 wide, the caption runs from 3
                // to 99 - 19 = 80 and the image starts at 81.
                caption.setRight(caption.right() - (l.marginX + caption.left() + w));
                caption.setLeft(l.marginX);
                left = clientWidth - l.marginX - w;
            } else {
                left += (item.width() - w) / 2;
            }
            // Centred vertically like the other alignments, with or without a caption.
            top += (item.height() - h) / 2;
            break;
        default:
            break;
    }
    // In check mode the image stays in place, as the caption does in paintCaption, so a button
    // that stays checked is not drawn shifted.
    if (pressed && !l.checkMode) {
        left += l.pressedOffsetX;
        top += l.pressedOffsetY;
    }
    return {left, top};
}

CButtonST::ImageLayout CButtonST::layout() const {
    ImageLayout l;
    // Margins and pressed offsets keep the defaults of ImageLayout.
    l.align = imageAlign_;
    l.checkMode = checkMode_;
    return l;
}

QPixmap CButtonST::currentImage() const {
    // The normal image gives way to the hover image when pressed, or when hovered outside check
    // mode; in check mode hovering alone does not switch images.
    if (!normalPixmap_.isNull() && !pressedState() && (checkMode_ || !hover_)) return normalPixmap_;
    return hoverPixmap_;
}

QPoint CButtonST::imagePosition() const {
    // A throwaway copy, since PlaceImage writes to the caption rectangle. The other arguments must
    // match those in paintBitmap, or the reported position would differ from the painted one.
    QRect caption = rect();
    return PlaceImage(layout(), !text().isEmpty(), rect(), caption, pressedState(), currentImage().size(),
                      width());
}

// ---- painting ----

void CButtonST::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    // This may shrink r by the black frame, so that the border drawn next lies inside it.
    if (!transparent_) paintBackground(p, r);
    paintBorder(p, r);
    // Starts as the whole button; paintBitmap takes the image's share away before paintCaption
    // uses the rest.
    QRect caption = rect();
    const QString captionText = text();
    if (hasImages()) paintBitmap(p, !captionText.isEmpty(), caption);
    if (!captionText.isEmpty()) paintCaption(p, captionText, caption);
    if (hasFocus() && (!flat_ || focusWhenFlat_)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void CButtonST::paintBackground(QPainter& p, QRect& r) const {
    if (!flat_ && (hasFocus() || isDefault_)) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height,
        // hence the -1 on the right and bottom.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    // The hovered, focused and normal colours are all the button face unless a user sets others.
    p.fillRect(r, palette().color(QPalette::Button));
}

void CButtonST::paintBorder(QPainter& p, const QRect& r) const {
    const QPalette& pal = palette();
    const bool pressed = pressedState();
    // Pressed is tested before hover because a flat button can be both, and must then get the
    // sunken border, dark at the top left, not the raised one.
    if (pressed && flat_) {
        if (borderWhenFlat_) draw3dRect(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    } else if (pressed) {
        p.setPen(pal.color(QPalette::Dark));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (!flat_) {
        const int l = r.left();
        const int t = r.top();
        const int rt = r.right() + 1;  // the original's exclusive right and bottom edges
        const int b = r.bottom() + 1;
        // Two rings of one pixel each: Light and Shadow outside, Midlight and Dark inside. The
        // order settles the corners, as the Shadow lines overwrite the ends of the Light and
        // Midlight lines.
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(l, b - 1, l, t);
        p.drawLine(l, t, rt - 1, t);
        p.setPen(pal.color(QPalette::Midlight));
        p.drawLine(l + 1, b - 1, l + 1, t + 1);
        p.drawLine(l + 1, t + 1, rt - 1, t + 1);
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(l, b - 1, rt - 1, b - 1);
        p.drawLine(rt - 1, b - 1, rt - 1, t);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(l + 1, b - 2, rt - 2, b - 2);
        p.drawLine(rt - 2, b - 2, rt - 2, t + 1);
    } else if (hover_ && borderWhenFlat_) {
        draw3dRect(p, r, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    }
}

void CButtonST::paintBitmap(QPainter& p, bool hasCaption, QRect& caption) const {
    QPixmap image = currentImage();
    const QPoint at =
        PlaceImage(layout(), hasCaption, rect(), caption, pressedState(), image.size(), width());
    if (!isEnabled() && greyWhenDisabled_) {
        QStyleOption option;
        option.initFrom(this);
        image = style()->generatedIconPixmap(QIcon::Disabled, image, &option);
    }
    p.drawPixmap(at, image);
}

void CButtonST::paintCaption(QPainter& p, const QString& caption, QRect c) const {
    // The same one pixel as the pressed offsets in ImageLayout; the two must agree for image and
    // caption to move together.
    if (pressedState() && !checkMode_) c.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (!isEnabled()) {
        // The light copy goes down first, one pixel right and down, and the dark text over it,
        // which makes the caption look engraved.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(c.translated(1, 1), flags, caption);
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(c, flags, caption);
        return;
    }
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(c, flags, caption);
}

// ---- hover ----

void CButtonST::setHover(bool on) {
    // Mouse moves call this constantly, so an unchanged state returns without a repaint.
    if (hover_ == on) return;
    hover_ = on;
    update();
}

void CButtonST::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!flat_) return;
    // Entering with the left button held (a drag from elsewhere) does not highlight.
    if ((QGuiApplication::mouseButtons() & Qt::LeftButton) && !hover_) return;
    setHover(true);
}

void CButtonST::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    if (!flat_) return;
    // While the left button is held, hover can be lost but not gained: after dragging out of the
    // button, coming back does not highlight it until the mouse button is released.
    if ((event->buttons() & Qt::LeftButton) && !hover_) return;
    // Qt keeps sending moves to a pressed widget when the mouse is outside it, so the position has
    // to be tested.
    setHover(rect().contains(event->position().toPoint()));
}

void CButtonST::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (flat_) setHover(false);
}

void CButtonST::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    // This clears the highlight even with the mouse still over the button; the next move without
    // the left button held brings it back.
    if (flat_) setHover(false);
}

void CButtonST::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Both events also come for the opposite change, so the present state is tested too. Hover is
    // dropped at once, without waiting for the mouse to leave.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && flat_) setHover(false);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && flat_) setHover(false);
}
