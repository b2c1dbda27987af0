/*
 * Checks the per-channel colour adjustments. AdjustChannel gives the result for one channel value,
 * and AdjustTable turns a rule and an amount into a lookup of 256 entries. AdjustImage and
 * ApplyAdjustTable write a table-mapped copy of a source picture into a display picture of the
 * same format. Each AdjustImage call starts again from the untouched source, so adjustments do not
 * stack, and alpha passes through unchanged. Null pictures, mismatched formats and formats that
 * are not handled are refused, and LoadAdjustSource reads a file in the format these calls accept.
 */
#include "core/view/ImageAdjust.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a Format_ARGB32 picture from pixels listed row by row. The height is the pixel count
// divided by the width, so four pixels at width 2 make a 2 by 2 picture.
QImage Picture(std::initializer_list<QRgb> pixels, int width) {
    const int height = static_cast<int>(pixels.size()) / width;
    QImage image(width, height, QImage::Format_ARGB32);
    int i = 0;
    for (QRgb p : pixels) {
        image.setPixel(i % width, i / width, p);
        ++i;
    }
    return image;
}

} // namespace

// The expected values follow three rules. Brightness adds the amount and clamps to 0..255: 10 +
// 128 = 138, and 200 + 128 is capped at 255. Contrast is (in - 128) * amount / 100 + 128, clamped:
// (100 - 128) * 2 + 128 = 72, amount 0 flattens every value to 128, and 100 is neutral. Invert is
// 255 - in and ignores the amount. The 150 case at 127 fixes how 126.5 comes out as 127.
TEST(ImageAdjust, ChannelRules) {
    struct Case {
        ImageAdjustRule rule;
        int amount;
        int in;
        int out;
    } cases[] = {
        {ImageAdjustRule::Brightness, 128, 200, 255}, {ImageAdjustRule::Brightness, 128, 10, 138},
        {ImageAdjustRule::Brightness, 128, 100, 228}, {ImageAdjustRule::Brightness, -128, 200, 72},
        {ImageAdjustRule::Brightness, -128, 10, 0},   {ImageAdjustRule::Brightness, 0, 77, 77},
        {ImageAdjustRule::Contrast, 200, 100, 72},    {ImageAdjustRule::Contrast, 200, 200, 255},
        {ImageAdjustRule::Contrast, 0, 3, 128},       {ImageAdjustRule::Contrast, 0, 250, 128},
        {ImageAdjustRule::Contrast, 150, 127, 127},   {ImageAdjustRule::Contrast, 100, 9, 9},
        {ImageAdjustRule::Contrast, 200, 20, 0},      {ImageAdjustRule::Invert, 0, 0, 255},
        {ImageAdjustRule::Invert, 55, 200, 55},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustChannel(c.rule, c.amount, c.in), c.out)
            << static_cast<int>(c.rule) << " " << c.amount << " " << c.in;
}

TEST(ImageAdjust, EveryAdjustmentStartsFromTheSourceAndKeepsAlpha) {
    const QImage source = Picture(
        {qRgba(200, 10, 100, 255), qRgba(0, 128, 255, 40), qRgba(1, 2, 3, 0), qRgba(90, 90, 90, 128)}, 2);
    QImage display = source.copy();
    ASSERT_TRUE(AdjustImage(source, display, ImageAdjustRule::Brightness, 128));
    EXPECT_EQ(display.pixel(0, 0), qRgba(255, 138, 228, 255));
    // The pixel with alpha 40 still has its stored colour shifted, 0 + 128 and 128 capped at 255,
    // with alpha kept as it was.
    EXPECT_EQ(display.pixel(1, 0), qRgba(128, 255, 255, 40));
    EXPECT_EQ(qAlpha(display.pixel(0, 1)), 0);
    EXPECT_EQ(display.pixel(1, 1), qRgba(218, 218, 218, 128));

    // Contrast after brightness: the contrast of the source, not of the brighter picture.
    ASSERT_TRUE(AdjustImage(source, display, ImageAdjustRule::Contrast, 200));
    // Source 200, 10 and 100 at contrast 200 give 255, 0 and 72. The brightened display would have
    // given 255, 148 and 255.
    EXPECT_EQ(display.pixel(0, 0), qRgba(255, 0, 72, 255));
    // Inverting twice shows the inverted source both times.
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(AdjustImage(source, display, ImageAdjustRule::Invert, 0));
        // 255 minus the source's 200, 10 and 100, the same after the second call.
        EXPECT_EQ(display.pixel(0, 0), qRgba(55, 245, 155, 255));
    }
    // Neutral settings give the source back.
    ASSERT_TRUE(AdjustImage(source, display, ImageAdjustRule::Contrast, 100));
    // Amount 100 maps each value to itself, so the display must equal the source exactly.
    EXPECT_EQ(display, source);
}

TEST(ImageAdjust, RefusesPicturesItCannotAdjust) {
    const QImage source = Picture({qRgb(1, 2, 3)}, 1);
    QImage missing;
    // A null display, an RGB32 display against the ARGB32 source, and a null source are each
    // refused. The RGB32 display is also checked to be unchanged.
    EXPECT_FALSE(AdjustImage(source, missing, ImageAdjustRule::Invert, 0));
    QImage rgb32 = source.convertToFormat(QImage::Format_RGB32);
    const QImage before = rgb32;
    EXPECT_FALSE(AdjustImage(source, rgb32, ImageAdjustRule::Invert, 0));
    EXPECT_EQ(rgb32, before);
    QImage display = source.copy();
    EXPECT_FALSE(AdjustImage(QImage(), display, ImageAdjustRule::Invert, 0));
    // A smaller display picture gets only the area both cover.
    const QImage wide = Picture({qRgb(10, 10, 10), qRgb(20, 20, 20)}, 2);
    QImage narrow = Picture({qRgb(0, 0, 0)}, 1);
    // Only pixel (0, 0) lies in both pictures, so 10 inverts to 245 and the second source pixel is
    // not used.
    ASSERT_TRUE(AdjustImage(wide, narrow, ImageAdjustRule::Invert, 0));
    EXPECT_EQ(narrow.pixel(0, 0), qRgb(245, 245, 245));
}

TEST(ImageAdjust, EveryKeptFormatGetsTheSameChannels) {
    // The rule of each channel is one table, whatever the format the picture is kept in.
    const adjust_table table = AdjustTable(ImageAdjustRule::Contrast, 150);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(table[v], AdjustChannel(ImageAdjustRule::Contrast, 150, v)) << v;

    QImage grey(256, 1, QImage::Format_Grayscale8);
    for (int v = 0; v < 256; ++v)
        grey.scanLine(0)[v] = uchar(v);
    QImage greyOut(grey.size(), grey.format());
    // Grayscale8 goes through the table one byte per pixel.
    ASSERT_TRUE(ApplyAdjustTable(grey, greyOut, table));
    QImage rgb(256, 1, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        rgb.setPixel(v, 0, qRgb(v, 255 - v, v / 2));
    QImage rgbOut(rgb.size(), rgb.format());
    ASSERT_TRUE(AdjustImage(rgb, rgbOut, ImageAdjustRule::Contrast, 150));
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(greyOut.scanLine(0)[v], table[v]) << v;
        // In RGB32, red, green and blue each go through the one table on their own.
        EXPECT_EQ(rgbOut.pixel(v, 0), qRgb(table[v], table[255 - v], table[v / 2])) << v;
    }

    // Premultiplied pixels are looked up by their colour, then premultiplied again.
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    *reinterpret_cast<QRgb*>(premultiplied.bits()) = qPremultiply(qRgba(200, 100, 20, 128));
    QImage premultipliedOut(premultiplied.size(), premultiplied.format());
    // Inverting 200, 100 and 20 gives 55, 155 and 235. The tolerance of 2 allows for rounding when
    // premultiplying at alpha 128.
    ASSERT_TRUE(AdjustImage(premultiplied, premultipliedOut, ImageAdjustRule::Invert, 0));
    const QRgb inverted = qUnpremultiply(*reinterpret_cast<const QRgb*>(premultipliedOut.constBits()));
    EXPECT_EQ(qAlpha(inverted), 128);
    EXPECT_NEAR(qRed(inverted), 55, 2);
    EXPECT_NEAR(qGreen(inverted), 155, 2);
    EXPECT_NEAR(qBlue(inverted), 235, 2);

    // One format on both sides, and one of these four.
    QImage wrongKind(1, 1, QImage::Format_RGB888);
    QImage wrongOut = wrongKind.copy();
    // RGB888 is refused even with a matching output, and a grey input with an RGB32 output is
    // refused for the mismatch.
    EXPECT_FALSE(ApplyAdjustTable(wrongKind, wrongOut, table));
    EXPECT_FALSE(ApplyAdjustTable(grey, rgbOut, table));
}

TEST(ImageAdjust, LoadsTheFileInTheFormatTheViewKeeps) {
    const QString folder = MakeTestFolder("adjust-load");
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    ASSERT_TRUE(grey.save(folder + "/grey.png"));
    // A greyscale PNG comes back as Grayscale8, not widened to 32 bits.
    const QImage loaded = LoadAdjustSource(folder + "/grey.png");
    ASSERT_EQ(loaded.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(loaded.size(), QSize(3, 2));
    EXPECT_EQ(loaded.pixel(2, 1), qRgb(77, 77, 77));

    WriteFileBytes(folder + "/broken.jpg", QByteArray("\xFF\xD8\xFF not really", 14));
    // A damaged .jpg and an absent file both give a null picture.
    EXPECT_TRUE(LoadAdjustSource(folder + "/broken.jpg").isNull());
    EXPECT_TRUE(LoadAdjustSource(folder + "/absent.png").isNull());
}
