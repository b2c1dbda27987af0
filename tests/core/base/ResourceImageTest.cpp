/*
 * Checks that theApp.LoadResourceImage decodes every tooth picture listed in the ToothPictures.h
 * tables with its kind's size, premultiplied ARGB32 format, transparent corners and a visible
 * outline in its column's colour. It also checks that three further resources have fixed sizes,
 * and that every failed load leaves the caller's image exactly as it was.
 */
#include "core/app/PlovitanApp.h"

#include "core/tracing/ToothPictures.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

TEST(ResourceImage, EveryToothPictureHasItsKindsSizeAndColour) {
    for (int table = 0; table < kToothFillStyles; ++table) {
        for (int kind = 0; kind < kToothKinds; ++kind) {
            for (int column = 0; column < kToothColours; ++column) {
                const int id = kToothPictureIds[table][kind][column];
                QImage image;
                // ASSERT stops the test at the first picture that cannot be loaded, so the size
                // and colour checks never run on a null image.
                ASSERT_TRUE(theApp.LoadResourceImage(id, QStringLiteral("PNG"), image)) << id;
                EXPECT_EQ(image.size(), kToothPictureSizes[kind]) << id;
                EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied) << id;
                // Line art on a transparent ground, drawn in the column's colour.
                EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << id;
                EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0) << id;
                const QColor colour = CColorRef(kToothColumnColours[column]).ToQColor();
                int outline = 0;
                // Samples every other pixel in each direction, about a quarter of the picture.
                // Only exact matches with the column colour count, so blended edge pixels are not
                // counted.
                for (int y = 0; y < image.height(); y += 2)
                    for (int x = 0; x < image.width(); x += 2)
                        outline += image.pixelColor(x, y) == colour;
                EXPECT_GT(outline, 100) << id;
            }
        }
    }
    struct Picture {
        int id;
        QSize size;
    };
    // Further resource ids checked only for their size.
    for (const Picture& p : {Picture{578, {1177, 209}}, Picture{581, {72, 72}}, Picture{582, {72, 72}}}) {
        QImage image;
        ASSERT_TRUE(theApp.LoadResourceImage(p.id, QStringLiteral("PNG"), image)) << p.id;
        EXPECT_EQ(image.size(), p.size) << p.id;
    }
}

TEST(ResourceImage, MissingOrUndecodablePicturesLeaveTheImage) {
    struct Case {
        int id;
        const char* type;
    };
    // 9998 is compiled into this test program with bytes that are no picture.
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/png/9998.png")));
    // Cases: an id with no resource, id 423 requested as JPG, the undecodable 9998, and a negative
    // id.
    for (const Case& c : {Case{9999, "PNG"}, Case{423, "JPG"}, Case{9998, "PNG"}, Case{-1, "PNG"}}) {
        // A filled 3 x 3 green image, so any change made by a failed load shows in its size or
        // centre pixel.
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_FALSE(theApp.LoadResourceImage(c.id, QString::fromLatin1(c.type), image)) << c.id;
        EXPECT_EQ(image.size(), QSize(3, 3));
        EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
    }
}
