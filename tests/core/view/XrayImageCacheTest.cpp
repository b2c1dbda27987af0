#include "core/view/XrayImageCache.h"

#include "core/view/ImageScale.h"
#include "core/view/XrayPictures.h"

#include <gtest/gtest.h>

namespace {

const QSize kWindow(320, 200);

qint64 Area(QSize s) {
    return qint64(s.width()) * s.height();
}

} // namespace

TEST(XrayImageCache, AboveTheWindowSizeHoldsOnlyThePartInViewWithAMargin) {
    const QImage source = xray::MakeXray(QSize(600, 400), false);
    CXrayImageCache cache;
    const double zoom = 4.0;
    const QSize full(2400, 1600);
    const QImage whole = ScaleImagePart(source, full, QRect(QPoint(0, 0), full));

    const QRect view(QPoint(1000, 700), kWindow);
    xray_piece piece = cache.Get(source, zoom, view, kWindow);
    ASSERT_FALSE(piece.image.isNull());
    EXPECT_EQ(piece.image.format(), QImage::Format_Grayscale8);
    const QRect held(piece.origin, piece.image.size());
    EXPECT_TRUE(held.contains(view));
    EXPECT_LE(Area(held.size()), Area(kWindow) * 16 / 10);
    EXPECT_EQ(piece.image, whole.copy(held)) << "the same pixels as the whole picture scaled";
    EXPECT_EQ(cache.Builds(), 1);

    // A small scroll stays inside the margin; a larger one scales the new part.
    piece = cache.Get(source, zoom, view.translated(30, -20), kWindow);
    EXPECT_EQ(cache.Builds(), 1);
    EXPECT_EQ(QRect(piece.origin, piece.image.size()), held);
    const QRect far = view.translated(900, 500);
    piece = cache.Get(source, zoom, far, kWindow);
    EXPECT_EQ(cache.Builds(), 2);
    EXPECT_TRUE(QRect(piece.origin, piece.image.size()).contains(far));
    EXPECT_EQ(piece.image, whole.copy(QRect(piece.origin, piece.image.size())));

    // Nothing in view, nothing made; the corner of the picture is cut to the picture.
    EXPECT_TRUE(cache.Get(source, zoom, QRect(5000, 5000, 10, 10), kWindow).image.isNull());
    piece = cache.Get(source, zoom, QRect(2300, 1550, 320, 200), kWindow);
    EXPECT_TRUE(QRect(QPoint(0, 0), full).contains(QRect(piece.origin, piece.image.size())));

    // A painter over the whole zoomed picture (an export) gets it, and the cache does not keep it.
    const int builds = cache.Builds();
    piece = cache.Get(source, zoom, QRect(QPoint(0, 0), full), kWindow);
    EXPECT_EQ(piece.image, whole);
    piece = cache.Get(source, zoom, QRect(QPoint(2300, 1550), QSize(50, 50)), kWindow);
    EXPECT_EQ(cache.Builds(), builds + 1) << "the part held before is still there";
}

TEST(XrayImageCache, UpToAboutTheWindowSizeHoldsTheWholePicture) {
    const QImage source = xray::MakeXray(QSize(600, 400), true);
    CXrayImageCache cache;
    // 0.5 gives 300 x 200: smaller than the window with its margins.
    const xray_piece piece = cache.Get(source, 0.5, QRect(0, 0, 10, 10), kWindow);
    EXPECT_EQ(piece.origin, QPoint(0, 0));
    EXPECT_EQ(piece.image.size(), QSize(300, 200));
    EXPECT_EQ(piece.image.format(), QImage::Format_RGB32);
    cache.Get(source, 0.5, QRect(200, 100, 100, 100), kWindow);
    EXPECT_EQ(cache.Builds(), 1);
}

TEST(XrayImageCache, ASliderStepOnlyLooksUpTheScaledPicture) {
    for (bool colour : {false, true}) {
        const QImage source = xray::MakeXray(QSize(600, 400), colour);
        CXrayImageCache cache;
        const QRect view(QPoint(0, 0), kWindow);
        const QImage plain = cache.Get(source, 0.5, view, kWindow).image;
        ASSERT_EQ(cache.Builds(), 1);

        for (int brightness : {10, 60, -40}) {
            const adjust_table table = AdjustTable(ImageAdjustRule::Brightness, brightness);
            xray_adjustment live;
            live.live = &table;
            const QImage shown = cache.Get(source, 0.5, view, kWindow, live).image;
            QImage expected(plain.size(), plain.format());
            ASSERT_TRUE(ApplyAdjustTable(plain, expected, table));
            EXPECT_EQ(shown.convertToFormat(expected.format()), expected) << brightness;
            // Grey goes through the table as a palette over the scaled picture's own bytes;
            // colour through one copy of the piece.
            if (!colour) {
                EXPECT_EQ(shown.constBits(), plain.constBits()) << brightness;
            }
            EXPECT_EQ(cache.HeldBytes(), plain.sizeInBytes() * (colour ? 2 : 1)) << brightness;
        }
        EXPECT_EQ(cache.Builds(), 1) << "no step scaled the picture again";

        // The adjustment off again: the scaled picture as it is, without scaling it again.
        EXPECT_EQ(cache.Get(source, 0.5, view, kWindow).image, plain);
        EXPECT_EQ(cache.Builds(), 1);
        EXPECT_EQ(cache.HeldBytes(), plain.sizeInBytes());
    }
}
