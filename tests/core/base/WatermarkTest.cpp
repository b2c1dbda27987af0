#include "core/app/PlovitanApp.h"

#include "support/TestSupport.h"

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kPaper(Qt::white);

// Restores the settings record after each test.
class Watermark : public ::testing::Test {
protected:
    void SetUp() override {
        saved = theApp.m_config;
        theApp.m_config.AddPicWaterMark = true;
        theApp.m_config.WaterMarkString = QStringLiteral("Zevra");
        theApp.m_config.fontPicWaterMark = QStringLiteral("DejaVu Sans");
        theApp.m_config.colorWaterMark = CColorRef(0xFF0000);
        theApp.m_config.WaterMarkSize = 32;
        theApp.m_config.WaterMarkImage.clear();
    }
    void TearDown() override { theApp.m_config = saved; }

    static QImage Paper(int w = 400, int h = 300) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(kPaper);
        return image;
    }
    static QSizeF TextSize() {
        QFont font(theApp.m_config.fontPicWaterMark);
        font.setPixelSize(theApp.m_config.WaterMarkSize);
        return theApp.MeasureWatermarkText(font, theApp.m_config.WaterMarkString);
    }
    // Bounds of the pixels of that colour (any pixel not paper when colour is invalid).
    static QRect Bounds(const QImage& image, QColor colour = QColor()) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool hit = colour.isValid() ? c == colour : c != kPaper;
                if (hit)
                    r |= QRect(x, y, 1, 1);
            }
        return r;
    }
    static QString Picture(const QString& name, int w, int h) {
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString path = MakeTestFolder(name) + "/mark.png";
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    CAppConfig saved;
};

void ExpectNear(int actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1.0) << what;
}

// Whole pixels of one colour across a picture drawn `expected` wide at a fractional position:
// the partly covered pixels at both ends are blended, so one pixel less than the whole part of
// the size may remain.
void ExpectCoveredPixels(int actual, double expected, const char* what) {
    EXPECT_GE(actual, std::floor(expected) - 1) << what;
    EXPECT_LE(actual, std::ceil(expected)) << what;
}

} // namespace

TEST_F(Watermark, OffLeavesTheImageAlone) {
    theApp.m_config.AddPicWaterMark = false;
    theApp.m_config.WaterMarkImage = Picture("off", 40, 20);
    QImage image = Paper();
    const QImage before = image.copy();
    theApp.DrawWatermark(image, QPointF(image.width(), image.height()));
    EXPECT_EQ(image, before);
}

TEST_F(Watermark, TextSitsFiftyPixelsInFromTheCorner) {
    const QSizeF text = TextSize();
    ASSERT_GT(text.width(), 40);
    ASSERT_GT(text.height(), 15);
    QImage image = Paper();
    theApp.DrawWatermark(image, QPointF(400, 300));
    const QRect drawn = Bounds(image);
    // Centred on its own width, 5 pixels left of the block's centre; bottom 50 pixels up.
    ExpectNear(drawn.right() + 1, 400 - 50 - 5, "right");
    ExpectNear(drawn.bottom() + 1, 300 - 50, "bottom");
    ExpectNear(drawn.width(), text.width(), "width");
    ExpectNear(drawn.height(), text.height(), "height");
    EXPECT_GT(Bounds(image, QColor(0, 0, 255)).width(), 0) << "in the configured colour";
}

TEST_F(Watermark, PictureAboveTheTextShrinksToItsWidth) {
    const QSizeF text = TextSize();
    struct Case {
        const char* name;
        int w, h;
        double drawnW, drawnH;
    };
    const Case cases[] = {
        {"wide", 400, 40, text.width(), 40 * text.width() / 400}, // shrunk to the text
        {"narrow", 20, 10, 20, 10},                               // kept
    };
    for (const Case& c : cases) {
        theApp.m_config.WaterMarkImage = Picture(c.name, c.w, c.h);
        QImage image = Paper();
        theApp.DrawWatermark(image, QPointF(400, 300));
        // The block is as wide as the wider of picture and text; the picture is centred on it.
        const double block = std::max(c.drawnW, text.width());
        const QRect red = Bounds(image, QColor(Qt::red));
        ExpectCoveredPixels(red.width(), c.drawnW, c.name);
        ExpectCoveredPixels(red.height(), c.drawnH, c.name);
        ExpectNear(red.left(), 400 - 50 - block / 2 - c.drawnW / 2, c.name);
        ExpectNear(red.bottom() + 1, 300 - 50 - text.height(), c.name);
        const QRect all = Bounds(image);
        ExpectNear(all.bottom() + 1, 250, c.name);
        if (c.drawnW >= text.width())
            ExpectNear(all.right() + 1, 350, c.name);
    }
}

TEST_F(Watermark, EmptyTextHidesThePictureAndSmallImagesClip) {
    theApp.m_config.WaterMarkImage = Picture("empty", 100, 50);
    theApp.m_config.WaterMarkString.clear();
    QImage image = Paper();
    const QImage before = image.copy();
    theApp.DrawWatermark(image, QPointF(400, 300));
    EXPECT_EQ(image, before);

    // An image smaller than the watermark gets what falls inside it.
    theApp.m_config.WaterMarkString = QStringLiteral("Zevra");
    theApp.m_config.WaterMarkImage.clear();
    QImage small = Paper(80, 70);
    theApp.DrawWatermark(small, QPointF(80, 70));
    EXPECT_FALSE(Bounds(small).isEmpty());
}
