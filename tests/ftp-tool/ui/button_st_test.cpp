// The owner-drawn button: its image rules as pure functions, and a real button painted offscreen
// in its states.
#include "ftp-tool/ui/button_st.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include "ftp-tool/ui/ftp_icons.h"
#include "support/qt_test_app.h"

namespace {

// Tests the button on two levels. The static image functions run on tiny hand-made pictures, so
// each result can be worked out on paper; the fixture then puts a real button on a green parent,
// sends it mouse events directly and compares grabbed pixels with the source bitmap or the
// palette. This colour marks the transparent pixels throughout: the copies must leave it exact,
// and painting must let the background through wherever it stands.
const QColor kMask(254, 1, 254);

// One row of pixels, left to right. RGB32 has no alpha of its own, so pixel() returns opaque
// values that compare directly with qRgb().
QImage oneRowImage(std::initializer_list<QRgb> pixels) {
    QImage image(static_cast<int>(pixels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (QRgb p : pixels) image.setPixel(x++, 0, p);
    return image;
}

TEST(ButtonImages, DarkerAndGreyCopiesLeaveTheTransparentColour) {
    const QImage image = oneRowImage({qRgb(200, 100, 40), qRgb(255, 0, 0), kMask.rgb(), qRgb(1, 3, 255)});
    const QImage darker = CButtonST::MakeDarkerCopy(image, kMask);
    EXPECT_EQ(darker.pixel(0, 0), qRgb(150, 75, 30));
    EXPECT_EQ(darker.pixel(1, 0), qRgb(191, 0, 0));  // 255 * 0.75 = 191.25, truncated
    // Darkened like the rest, the mask would become (190, 0, 190), no longer match the mask colour
    // and be painted as part of the picture.
    EXPECT_EQ(darker.pixel(2, 0), kMask.rgb());
    EXPECT_EQ(darker.pixel(3, 0), qRgb(0, 2, 191));
    const QImage grey = CButtonST::MakeGreyCopy(image, kMask);
    // Red weighs 0.299, so 255 gives 76.245 and all three channels become 76.
    EXPECT_EQ(grey.pixel(1, 0), qRgb(76, 76, 76));
    EXPECT_EQ(grey.pixel(0, 0), qRgb(123, 123, 123));  // 58.7 + 59.8 + 4.56 = 123.06
    EXPECT_EQ(grey.pixel(2, 0), kMask.rgb());
    // A null image is passed through as null, so a button without a picture needs no check first.
    EXPECT_TRUE(CButtonST::MakeDarkerCopy(QImage(), kMask).isNull());
}

TEST(ButtonImages, PlaceImageByAlignmentCaptionAndPress) {
    // A 40 × 20 button, a 16 × 10 image, margins 3, pressed offset 1.
    const QRect item(0, 0, 40, 20);
    struct Case {
        int align;
        bool caption;
        bool pressed;
        QPoint image;
        QRect captionAfter;
    };
    // Without a caption the image is centred: (40 - 16) / 2 = 12, (20 - 10) / 2 = 5. With one, 0
    // puts it at the left margin and the caption starts at 3 + 16 = 19; 1 puts it at the top; 2
    // puts it at 40 - 16 - 3 = 21 and the caption ends at 39 - 19 = 20. The unlisted value 7
    // leaves the image at the origin and the caption whole. A press adds 1 both ways.
    const Case cases[] = {
        {0, false, false, {12, 5}, item},
        {0, true, false, {3, 5}, QRect(QPoint(19, 0), item.bottomRight())},
        {0, true, true, {4, 6}, QRect(QPoint(19, 0), item.bottomRight())},
        {1, false, false, {12, 5}, item},
        {1, true, false, {12, 3}, QRect(QPoint(0, 10), item.bottomRight())},
        {2, false, false, {12, 5}, item},
        {2, true, false, {21, 5}, QRect(QPoint(3, 0), QPoint(39 - 19, 19))},
        {2, true, true, {22, 6}, QRect(QPoint(3, 0), QPoint(39 - 19, 19))},
        {7, true, true, {1, 1}, item},
    };
    for (const Case& c : cases) {
        // PlaceImage shrinks this rectangle in place, so each case starts from a fresh copy of the
        // whole item.
        QRect caption = item;
        CButtonST::ImageLayout layout;
        layout.align = c.align;
        const QPoint at = CButtonST::PlaceImage(layout, c.caption, item, caption, c.pressed, {16, 10}, 40);
        EXPECT_EQ(at, c.image) << c.align << c.caption << c.pressed;
        EXPECT_EQ(caption, c.captionAfter) << c.align << c.caption << c.pressed;
    }
    // In check mode a press does not move the image.
    QRect caption = item;
    CButtonST::ImageLayout check;
    check.checkMode = true;
    EXPECT_EQ(CButtonST::PlaceImage(check, false, item, caption, true, {16, 10}, 40), QPoint(12, 5));
}

// Holds a 24 × 24 button on a parent whose green differs from the button face, so a grabbed pixel
// tells which of the two was painted. The parent owns the button and deletes it, so there is no
// TearDown.
class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.resize(100, 60);
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(0, 128, 0));
        parent.setPalette(pal);
        button = new CButtonST(&parent);
        button->setGeometry(10, 10, 24, 24);
        // As the file lists set up their up-one-level buttons.
        ASSERT_EQ(button->LoadImagesById(ftptool::kUpFolderBitmap, kMask, CButtonST::kNoNormalImage, kMask),
                  CButtonST::kImagesSet);
        button->SetBorderDrawn(false, true);
        parent.show();
    }
    // Pixel coordinates in the result are widget coordinates, which holds as long as the device
    // pixel ratio is 1.
    QImage shot() { return button->grab().toImage(); }
    // `b` is the button that changed and `held` the buttons down after the event, so a release
    // passes no held button and a move has no `b`. sendEvent delivers at once; the state can be
    // checked on the next line.
    void send(QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), b, held, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }

    QWidget parent;
    CButtonST* button = nullptr;
};

TEST_F(ButtonTest, TheMaskColourShowsTheBackgroundAndAPressShiftsTheImage) {
    const QImage bitmap = ftptool::ftpBitmap(ftptool::kUpFolderBitmap);
    const QPoint at = button->imagePosition();
    EXPECT_EQ(at, QPoint(4, 4));
    const QColor face = button->palette().color(QPalette::Button);
    const QImage up = shot();
    int masked = 0;
    int drawn = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb source = bitmap.pixel(x, y);
            const QRgb shown = up.pixel(at.x() + x, at.y() + y);
            if (QColor(source) == kMask) {
                ++masked;
                EXPECT_EQ(QColor(shown), face) << x << "," << y;
            } else {
                ++drawn;
                EXPECT_EQ(shown, source) << x << "," << y;
            }
        }
    }
    // Both counts must be above zero, or a bitmap with no mask pixels, or nothing but mask, would
    // pass the loop without testing one of the rules.
    EXPECT_GT(masked, 0);
    EXPECT_GT(drawn, 0);

    button->setDown(true);
    EXPECT_EQ(button->imagePosition(), at + QPoint(1, 1));
    const QImage down = shot();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (QColor(bitmap.pixel(x, y)) != kMask) {
                EXPECT_EQ(down.pixel(at.x() + 1 + x, at.y() + 1 + y), bitmap.pixel(x, y));
            }
        }
    }
    button->setDown(false);

    // Transparent mode: the parent's pixels show where the mask is.
    button->UseParentBackground(true);
    // Grabbed through the parent, so its background is in the picture. Pixel (0, 0) is the
    // button's corner, outside the image that starts at (4, 4).
    const QImage overParent = parent.grab(button->geometry()).toImage();
    EXPECT_EQ(QColor(overParent.pixel(0, 0)), QColor(0, 128, 0));
}

TEST_F(ButtonTest, HoverFollowsTheMouseButNotADragFromElsewhere) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->hover());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->hover());
    // Moving in with the left button held shows no hover.
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button->hover());
    // A move with no button held is enough to set the hover again; no new enter event is needed.
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(button->hover());
    // Disabling clears it.
    button->setEnabled(false);
    EXPECT_FALSE(button->hover());
}

TEST_F(ButtonTest, NormalImageDarkerOrGreyShowsUntilHovered) {
    const QImage bitmap = oneRowImage({qRgb(200, 100, 40), kMask.rgb()});
    ASSERT_EQ(button->SetImages(bitmap, kMask, CButtonST::kDarkerCopy), CButtonST::kImagesSet);
    EXPECT_EQ(button->currentImage().toImage().pixel(0, 0), qRgb(150, 75, 30));
    // In the image ready for painting the mask colour has become full transparency.
    EXPECT_EQ(qAlpha(button->currentImage().toImage().pixel(1, 0)), 0);
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(button->hover());
    EXPECT_EQ(button->currentImage().toImage().pixel(0, 0), qRgb(200, 100, 40));
    // Set while the button is still hovered, so the grey copy shows only after the leave event
    // below.
    ASSERT_EQ(button->SetImages(oneRowImage({qRgb(255, 0, 0)}), kMask, CButtonST::kGreyCopy), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->currentImage().toImage().pixel(0, 0), qRgb(76, 76, 76));
}

TEST_F(ButtonTest, BordersFollowTheStateAndTheLook) {
    const QPalette& pal = button->palette();
    const QColor face = pal.color(QPalette::Button);
    // Flat without its border: nothing around the face, hovered or pressed.
    EXPECT_EQ(shot().pixel(0, 0), face.rgb());
    // Flat with its border: raised while hovered, sunken while pressed.
    button->SetBorderDrawn(true, true);
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(button->hover());
    // The light comes from the top left: a raised border is light at (0, 0) and dark at the
    // opposite corner (23, 23). Pressed, the two colours swap.
    EXPECT_EQ(shot().pixel(0, 0), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(shot().pixel(23, 23), pal.color(QPalette::Dark).rgb());
    button->setDown(true);
    EXPECT_EQ(shot().pixel(0, 0), pal.color(QPalette::Dark).rgb());
    EXPECT_EQ(shot().pixel(23, 23), pal.color(QPalette::Light).rgb());
    button->setDown(false);
    // Not flat and the default button: framed black, the 3-D border inside.
    button->setFlat(false);
    button->setDefault(true);
    EXPECT_EQ(shot().pixel(0, 0), QColor(Qt::black).rgb());
    // The black frame takes the outermost pixel, which moves the light edge in by one.
    EXPECT_EQ(shot().pixel(1, 1), pal.color(QPalette::Light).rgb());
}

// Qt delivers the second press of a quick pair as a double-click event. The button has to take it
// as a press, or the release after it would give no click and fast clicking would lose every
// second one.
TEST_F(ButtonTest, ADoubleClickCountsAsTwoClicks) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ButtonTest, CheckModeTogglesAndTakesTheIndeterminateStateAsChecked) {
    button->setCheckMode(true);
    // The state 2 is stored as 1, so the click that follows turns the check off instead of
    // stepping through a third state.
    button->SetCheck(2);
    EXPECT_EQ(button->GetCheck(), 1);
    EXPECT_TRUE(button->pressedState());
    button->click();
    EXPECT_EQ(button->GetCheck(), 0);
    EXPECT_FALSE(button->pressedState());
    // Without check mode, clicks do not check.
    button->setCheckMode(false);
    button->click();
    EXPECT_EQ(button->GetCheck(), 0);
}

// Only picture pixels are compared, as the background under the mask says nothing about greying.
// The test asks that some of them change, not for exact grey values.
TEST_F(ButtonTest, DisabledDrawsTheImageGreyed) {
    const QPoint at = button->imagePosition();
    const QImage bitmap = ftptool::ftpBitmap(ftptool::kUpFolderBitmap);
    button->setEnabled(false);
    const QImage shown = shot();
    int changed = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (QColor(bitmap.pixel(x, y)) != kMask &&
                shown.pixel(at.x() + x, at.y() + y) != bitmap.pixel(x, y))
                ++changed;
    EXPECT_GT(changed, 0);
}

}  // namespace
