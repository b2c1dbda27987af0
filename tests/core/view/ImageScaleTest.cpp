/*
 * Checks ScaleImagePart, which scales a source picture to a target size and returns only the given
 * rectangle of that target. Whole results must stay within small limits of xray::OldScaled of the
 * same picture. A part must equal the same crop of the whole, pixel for pixel. Formats are kept:
 * Grayscale8 stays greyscale, alpha comes back as premultiplied ARGB32, and the other formats
 * tried come back as RGB32. A null source, an empty target or a part outside the target gives a
 * null picture.
 */
#include "core/view/ImageScale.h"

#include "core/view/XrayPictures.h"

#include <gtest/gtest.h>

namespace {

const QSize kXray(600, 400);

} // namespace

TEST(ImageScale, LooksLikeTheWholePictureScaledByQt) {
    struct Case {
        bool colour;
        QSize target;
    } cases[] = {
        {false, QSize(150, 100)},   // 25 %
        {false, QSize(177, 118)},   // a fit zoom of 0.296
        {false, QSize(300, 200)},   // 50 %
        {false, QSize(720, 480)},   // 120 %
        {false, QSize(2400, 1600)}, // 400 %
        {true, QSize(177, 118)},    {true, QSize(2400, 1600)},
    };
    for (const Case& c : cases) {
        const QImage source = xray::MakeXray(kXray, c.colour);
        // A part that covers the whole target asks for the complete scaled picture.
        const QImage ours = ScaleImagePart(source, c.target, QRect(QPoint(0, 0), c.target));
        ASSERT_EQ(ours.size(), c.target);
        EXPECT_EQ(ours.format(), c.colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
        const xray::difference d = xray::Compare(ours, xray::OldScaled(source, c.target));
        // Against xray::Compare: the largest difference is at most 24, the mean at most 0.6, and
        // over4 at most 0.002.
        EXPECT_LE(d.max, 24) << c.target.width();
        EXPECT_LE(d.mean, 0.6) << c.target.width();
        EXPECT_LE(d.over4, 0.002) << c.target.width();
        // Prints the measured differences so that each size's closeness can be read from the test
        // output.
        std::printf("%d %d: max %d mean %.3f over4 %.5f\n", c.colour, c.target.width(), d.max, d.mean,
                    d.over4);
    }
}

TEST(ImageScale, APartIsExactlyThatPartOfTheWhole) {
    const QImage grey = xray::MakeXray(QSize(300, 200), false);
    const QImage colour = xray::MakeXray(QSize(300, 200), true);
    struct Case {
        QSize target;
        QRect part;
    } cases[] = {
        {QSize(1200, 800), QRect(333, 217, 256, 190)},  // enlarged, from the middle
        {QSize(1200, 800), QRect(1100, 700, 300, 300)}, // over the corner: cut to the picture
        {QSize(359, 239), QRect(10, 20, 100, 90)},      // 120 %: mixed steps
        {QSize(88, 59), QRect(5, 7, 40, 30)},           // shrunk
    };
    for (const QImage* source : {&grey, &colour}) {
        for (const Case& c : cases) {
            const QImage whole = ScaleImagePart(*source, c.target, QRect(QPoint(0, 0), c.target));
            // The second case asks for 1100..1399 by 700..999 of a 1200 by 800 target, so the cut
            // keeps 100 by 100 at (1100, 700).
            const QRect cut = c.part & whole.rect();
            const QImage part = ScaleImagePart(*source, c.target, c.part);
            ASSERT_EQ(part.size(), cut.size());
            // Exact equality means a pixel's value depends only on its place in the target, not on
            // which part was requested.
            EXPECT_EQ(part, whole.copy(cut)) << c.target.width() << " " << c.part.x();
        }
    }
}

TEST(ImageScale, KeepsValuesAndFormats) {
    // Same size: the pixels as they are; a flat picture stays flat at any size.
    const QImage grey = xray::MakeXray(QSize(64, 48), false);
    // At the same size the pixels must come back unchanged.
    EXPECT_EQ(ScaleImagePart(grey, grey.size(), grey.rect()), grey);
    QImage flat(97, 61, QImage::Format_RGB32);
    flat.fill(qRgb(255, 0, 37));
    for (QSize target : {QSize(13, 7), QSize(97, 61), QSize(500, 333)}) {
        const QImage scaled = ScaleImagePart(flat, target, QRect(QPoint(0, 0), target));
        QImage expected(target, QImage::Format_RGB32);
        expected.fill(qRgb(255, 0, 37));
        // A uniform colour must stay exactly uniform when shrunk, kept or enlarged, so rounding
        // never shifts it.
        EXPECT_EQ(scaled, expected) << target.width();
    }

    // Alpha: averaged premultiplied, as Qt does; other formats come as 32-bit RGB.
    QImage alpha(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            alpha.setPixel(x, y, qRgba(200, x * 6, 50, x < 20 ? 255 : (y * 6) & 255));
    for (QSize target : {QSize(13, 17), QSize(90, 70)}) {
        const QImage scaled = ScaleImagePart(alpha, target, QRect(QPoint(0, 0), target));
        EXPECT_EQ(scaled.format(), QImage::Format_ARGB32_Premultiplied);
        const xray::difference d = xray::Compare(scaled, xray::OldScaled(alpha, target));
        EXPECT_LE(d.max, 2) << target.width();
    }
    QImage indexed(10, 10, QImage::Format_Indexed8);
    indexed.setColorTable({0xff102030u});
    indexed.fill(0);
    const QImage fromIndexed = ScaleImagePart(indexed, QSize(5, 5), QRect(0, 0, 5, 5));
    EXPECT_EQ(fromIndexed.format(), QImage::Format_RGB32);
    // A colour table with one entry, filled with index 0, gives that colour as an RGB32 pixel.
    EXPECT_EQ(fromIndexed.pixel(2, 2), 0xff102030u);

    EXPECT_TRUE(ScaleImagePart(QImage(), QSize(5, 5), QRect(0, 0, 5, 5)).isNull());
    // The part 5..7 lies wholly outside a 5 by 5 target, so nothing is left after the cut.
    EXPECT_TRUE(ScaleImagePart(grey, QSize(5, 5), QRect(5, 5, 3, 3)).isNull());
    EXPECT_TRUE(ScaleImagePart(grey, QSize(0, 5), QRect(0, 0, 3, 3)).isNull());
}

TEST(ImageScale, LargePicturesScaledInBandsMatchOneBand) {
    // Enough work for several threads: every band must continue the rows of the one before.
    const QImage source = xray::MakeXray(QSize(2000, 1500), false);
    const QSize target(700, 525);
    const QImage whole = ScaleImagePart(source, target, QRect(QPoint(0, 0), target));
    // Parts starting at rows 0, 260 and 500 must each match those rows of the whole.
    for (const QRect part : {QRect(0, 0, 700, 40), QRect(0, 260, 700, 3), QRect(0, 500, 700, 25)})
        EXPECT_EQ(ScaleImagePart(source, target, part), whole.copy(part)) << part.y();
}
