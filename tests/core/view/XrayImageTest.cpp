#include "core/view/XrayImage.h"

#include "core/view/XrayPictures.h"
#include "support/TestSupport.h"

#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// The file as the view read it before: whatever Qt decoded, made 32-bit ARGB.
QImage OldRead(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(XrayImage, ReadsEachPictureInItsNarrowestFormatWithTheSamePixels) {
    const QString folder = MakeTestFolder("xray-read");
    const QImage grey = xray::MakeXray(QSize(61, 43), false);
    const QImage colour = xray::MakeXray(QSize(61, 43), true);
    QImage alpha = colour.convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(3, 4, qRgba(10, 20, 30, 40));
    QImage indexedGrey = grey.convertToFormat(QImage::Format_Indexed8);
    QImage indexedColour(8, 8, QImage::Format_Indexed8);
    indexedColour.setColorTable({qRgb(0, 0, 0), qRgb(250, 10, 10)});
    indexedColour.fill(1);
    // Grey down to the middle, colour below: a JPEG that turns out to be colour part way through.
    QImage greyThenColour = grey.convertToFormat(QImage::Format_RGB32);
    for (int y = greyThenColour.height() / 2; y < greyThenColour.height(); ++y)
        for (int x = 0; x < greyThenColour.width(); ++x)
            greyThenColour.setPixel(x, y, colour.pixel(x, y));
    QImage mono(16, 9, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(3, 3, 1);

    struct Case {
        const char* file;
        QImage picture;
        const char* format;
        QImage::Format kept;
        bool exact; // lossless file
    } cases[] = {
        {"grey.png", grey, "png", QImage::Format_Grayscale8, true},
        {"grey-as-colour.png", grey.convertToFormat(QImage::Format_RGB32), "png", QImage::Format_Grayscale8,
         true},
        {"grey16.png", grey.convertToFormat(QImage::Format_Grayscale16), "png", QImage::Format_Grayscale8,
         true},
        {"colour.png", colour, "png", QImage::Format_RGB32, true},
        {"opaque-alpha.png", colour.convertToFormat(QImage::Format_ARGB32), "png", QImage::Format_RGB32,
         true},
        {"alpha.png", alpha, "png", QImage::Format_ARGB32, true},
        {"indexed-grey.bmp", indexedGrey, "bmp", QImage::Format_Grayscale8, true},
        {"indexed-colour.png", indexedColour, "png", QImage::Format_RGB32, true},
        {"mono.png", mono, "png", QImage::Format_Grayscale8, true},
        {"grey.jpg", grey, "jpg", QImage::Format_Grayscale8, false},
        {"colour.jpg", colour, "jpg", QImage::Format_RGB32, false},
        {"grey-as-colour.jpg", grey.convertToFormat(QImage::Format_RGB32), "jpg", QImage::Format_Grayscale8,
         false},
        {"grey-then-colour.jpg", greyThenColour, "jpg", QImage::Format_RGB32, false},
    };
    for (const Case& c : cases) {
        const QString path = folder + "/" + c.file;
        ASSERT_TRUE(c.picture.save(path, c.format)) << c.file;
        const QImage read = ReadXrayImage(path);
        EXPECT_EQ(read.format(), c.kept) << c.file;
        // Whatever the format, the pixels are the ones the view showed before, bit for bit.
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), OldRead(path)) << c.file;
        if (c.exact) {
            EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
                      c.picture.convertToFormat(QImage::Format_ARGB32))
                << c.file;
        }
    }

    // A BMP with its rows stored top-down, which the import takes: the same picture.
    for (const QImage& picture : {grey, colour}) {
        const QString bottomUp = folder + "/bottom-up.bmp";
        ASSERT_TRUE(picture.save(bottomUp, "bmp"));
        const QString topDown = folder + "/top-down.bmp";
        WriteFileBytes(topDown, TopDownBmp(ReadFileBytes(bottomUp)));
        const QImage read = ReadXrayImage(topDown);
        EXPECT_EQ(read.format(), ReadXrayImage(bottomUp).format());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32));
    }

    EXPECT_TRUE(ReadXrayImage(folder + "/absent.png").isNull());
    WriteFileBytes(folder + "/broken.jpg", QByteArray("\xFF\xD8\xFF not really", 14));
    EXPECT_TRUE(ReadXrayImage(folder + "/broken.jpg").isNull());
    // A colour JPEG cut short: the rows that are there, the rest as the decoder fills it in, as
    // Qt reads it.
    const QString cut = folder + "/cut.jpg";
    ASSERT_TRUE(grey.convertToFormat(QImage::Format_RGB32).save(cut, "jpg"));
    QByteArray bytes = ReadFileBytes(cut);
    WriteFileBytes(cut, bytes.left(bytes.size() * 2 / 3));
    EXPECT_EQ(ReadXrayImage(cut).convertToFormat(QImage::Format_ARGB32), OldRead(cut));
}

TEST(XrayImage, KeepsAPictureInItsFormatWithoutCopying) {
    QImage grey = xray::MakeXray(QSize(20, 10), false);
    EXPECT_EQ(ToXrayFormat(grey).constBits(), grey.constBits());
    QImage colour = xray::MakeXray(QSize(20, 10), true);
    EXPECT_EQ(ToXrayFormat(colour).constBits(), colour.constBits());
    // Opaque with alpha: relabelled in place when nothing else holds it.
    QImage opaque = colour.convertToFormat(QImage::Format_ARGB32);
    const uchar* bits = opaque.constBits();
    const QImage kept = ToXrayFormat(std::move(opaque));
    EXPECT_EQ(kept.format(), QImage::Format_RGB32);
    EXPECT_EQ(kept.constBits(), bits);
    EXPECT_TRUE(ToXrayFormat(QImage()).isNull());
}
