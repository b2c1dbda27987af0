// The image open dialog's file types and the export helpers.
#include "core/view/ImageFileFilter.h"
#include "core/view/ViewExport.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

TEST(ImageFileFilter, AllPatternsFirstThenOneEntryPerCodecInLowerCase) {
    const std::vector<image_codec_info> codecs = {
        {QStringLiteral("BMP"), QStringLiteral("*.BMP;*.DIB;*.RLE")},
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("JPEG"), QStringLiteral("*.jpg;*.jpeg")}};
    EXPECT_EQ(BuildImageFilter(codecs),
              (QStringList{QStringLiteral("All Supported Files (*.bmp *.dib *.rle *.jpg *.jpeg)"),
                           QStringLiteral("BMP files (*.bmp *.dib *.rle)"),
                           QStringLiteral("JPEG files (*.jpg *.jpeg)")}));
    EXPECT_TRUE(BuildImageFilter({}).isEmpty());
}

TEST(ImageFileFilter, ThePluginsGiveTheCommonFormats) {
    const QStringList filter = BuildImageFilter(BuildImageCodecList());
    ASSERT_FALSE(filter.isEmpty());
    EXPECT_TRUE(filter.front().startsWith(QStringLiteral("All Supported Files (")));
    for (const char* pattern : {"*.png", "*.jpg", "*.bmp"})
        EXPECT_TRUE(filter.front().contains(QLatin1String(pattern))) << pattern;
}

TEST(ViewExport, CanvasFactorAndSafeWrite) {
    EXPECT_EQ(ExportScaleFactor(999, 5) * 999, 4995);
    EXPECT_EQ(ExportScaleFactor(999, 4) * 999, 3996);
    EXPECT_EQ(ExportScaleFactor(1000, 5) * 1000, 2000);

    const QString folder = MakeTestFolder(QStringLiteral("export-write"));
    const QString path = folder + QStringLiteral("/t.png");
    WriteFileBytes(path, "good old file");
    // A null picture writes nothing and leaves the old file.
    EXPECT_FALSE(WriteImageFile(QImage(), path, "png"));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("good old file"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    ASSERT_TRUE(WriteImageFile(image, path, "png"));
    const QImage back(path);
    EXPECT_TRUE(back.hasAlphaChannel());
    EXPECT_EQ(back.pixelColor(0, 0).alpha(), 0);
}
