// The finished picture of an image view, whatever zoom the view is at: the X-ray pixel for pixel,
// the tracing's lines at width 3 without point markers in any mode, the photo and the turn in place.
#include "core/view/FinishedImage.h"

#include "SuperimposeTestSupport.h"

#include "core/base/Watermark.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>

namespace {

constexpr int kBackground = 120;
const QRect kChecker(10, 10, 64, 48);

// Flat grey with a block of one-pixel checkerboard, which any resampling turns grey.
QImage Xray() {
    QImage image(420, 460, QImage::Format_Grayscale8);
    image.fill(kBackground);
    for (int y = kChecker.top(); y <= kChecker.bottom(); ++y)
        for (int x = kChecker.left(); x <= kChecker.right(); ++x)
            image.scanLine(y)[x] = (x + y) % 2 ? 255 : 0;
    return image;
}

// The face tracing as a view at `zoom` holds it (positions and records at the zoom), every contour
// counted in both modes, with white lines and a horizontal line at y 420 of the X-ray.
CurvedObjectInfo TracingAt(double zoom) {
    CurvedObjectInfo t =
        FaceTracing(0, [zoom](CZevraPoint p) { return CZevraPoint(p.x * zoom, p.y * zoom); });
    CurvedObject line;
    line.kind = ContourOpenCurve;
    line.groupMask = GroupSoftTissue;
    AnchorPoint a, b;
    a.type = b.type = PointAnchor;
    a.pt = CZevraPoint(40 * zoom, 420 * zoom);
    b.pt = CZevraPoint(380 * zoom, 420 * zoom);
    line.points = {a, b};
    t.objects.push_back(line);
    for (CurvedObject& c : t.objects) {
        c.modeMask = 3;
        c.RebuildPath();
    }
    t.SetColorSetting(SlotLines, CColorRef(0xFFFFFF));
    t.SetScale(zoom);
    return t;
}

int MaxDifference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size())
        return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(FinishedImage, IsTheXrayPixelForPixelWithLinesOfWidthThreeAtEveryZoomAndMode) {
    const QImage xray = Xray();
    const auto render = [&](double zoom, int measureMode, bool lines) {
        CurvedObjectInfo tracing = TracingAt(zoom);
        tracing.widths = {9, 9, 9, 9}; // the tracing's own width is not the picture's
        const std::list<CurvedObjectInfo*> tracings{&tracing};
        finished_image_source source;
        source.xray = xray;
        source.tracings = &tracings;
        source.tracingLines = lines;
        source.shown.measureMode = measureMode;
        return RenderFinishedImage(source);
    };
    const QImage reference = render(1.0, 1, true);
    ASSERT_EQ(reference.size(), xray.size());

    // The checkerboard survives as it is.
    for (int y = kChecker.top(); y <= kChecker.bottom(); ++y)
        for (int x = kChecker.left(); x <= kChecker.right(); ++x)
            ASSERT_EQ(qGray(reference.pixel(x, y)), (x + y) % 2 ? 255 : 0) << x << "," << y;
    // The line at y 420 covers three pixels' worth of a column.
    double coverage = 0;
    for (int y = 410; y <= 430; ++y)
        coverage += double(qGray(reference.pixel(200, y)) - kBackground) / (255 - kBackground);
    EXPECT_NEAR(coverage, kFinishedImagePenWidth, 0.2);

    // The same picture at any zoom, and in Simple mode, which shows markers on the screen.
    struct Case {
        double zoom;
        int measureMode;
    };
    for (const Case c : {Case{0.25, 1}, Case{4.0, 1}, Case{1.0, 2}, Case{0.25, 2}, Case{4.0, 2}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", mode " << c.measureMode);
        EXPECT_EQ(MaxDifference(render(c.zoom, c.measureMode, true), reference), 0);
    }

    // Lines hidden: the X-ray alone.
    EXPECT_EQ(MaxDifference(render(0.25, 2, false), xray), 0);
}

TEST(FinishedImage, ThePhotoAndTheTurnLieWhereTheViewShowsThemAtAnyZoom) {
    const QImage xray = Xray();
    QImage photo(50, 100, QImage::Format_RGB32);
    photo.fill(QColor(255, 0, 0));
    const QPointF centre(210, 230);
    const auto placed = [](double zoom) {
        head_photo_placement p;
        p.rect = QRectF(200 * zoom, 150 * zoom, 50 * zoom, 100 * zoom);
        p.glabella = CZevraPoint(210 * zoom, 160 * zoom);
        p.angle = 20;
        return p;
    };
    const auto render = [&](double zoom) {
        finished_image_source source;
        source.xray = xray;
        source.turned = true;
        source.turnCentre = centre;
        source.turnAngle = 15;
        source.headPhoto = &photo;
        source.photo = placed(zoom);
        source.photoZoom = zoom;
        source.photoOpacity = 0.5;
        return RenderFinishedImage(source);
    };
    const QImage reference = render(1.0);
    for (double zoom : {0.25, 4.0}) {
        SCOPED_TRACE(zoom);
        EXPECT_LE(MaxDifference(render(zoom), reference), 1);
    }

    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(15);
    turn.translate(-centre.x(), -centre.y());
    // The photo's middle, half transparent red over the grey X-ray, turned with it.
    const QPoint middle =
        turn.map(HeadPhotoTransform(placed(1.0), QSizeF(50, 100)).map(QPointF(25, 50))).toPoint();
    const QRgb over = reference.pixel(middle);
    EXPECT_NEAR(qRed(over), (255 + kBackground) / 2, 3);
    EXPECT_NEAR(qGreen(over), kBackground / 2, 3);
    // The corner the turned X-ray leaves uncovered is white.
    EXPECT_EQ(reference.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(FinishedImage, HoldsTheXrayOfEveryFormatAsDrawnOnWhite) {
    QImage colour(40, 30, QImage::Format_RGB32);
    QImage translucent(40, 30, QImage::Format_ARGB32);
    QImage palette(40, 30, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            colour.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
            translucent.setPixel(x, y, qRgba(x * 6, 90, y * 8, (x * 5) % 256));
            palette.setPixel(x, y, (x + y) % 2);
        }
    const struct Case {
        const char* name;
        QImage xray;
        double opacity;
    } cases[] = {{"grey", Xray(), 1.0},         {"grey faded", Xray(), 0.4}, {"colour", colour, 1.0},
                 {"colour faded", colour, 0.4}, {"alpha", translucent, 1.0}, {"palette", palette, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finished_image_source source;
        source.xray = c.xray;
        source.xrayOpacity = c.opacity;
        source.tracingLines = false;
        QImage onWhite(c.xray.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        {
            QPainter g(&onWhite);
            g.setOpacity(c.opacity);
            g.drawImage(0, 0, c.xray);
        }
        const QImage picture = RenderFinishedImage(source);
        EXPECT_FALSE(picture.hasAlphaChannel());
        EXPECT_EQ(MaxDifference(picture, onWhite), 0);
    }
}

// However the picture holds its pixels, the tracing and the watermark (text and picture) land on
// it as on an opaque colour copy of the X-ray, and the JPEG written of it is the same file.
TEST(FinishedImage, DrawsAndWritesAsOnAColourCopyOfTheXray) {
    QImage colour(420, 460, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    QImage mark(30, 20, QImage::Format_ARGB32);
    mark.fill(QColor(0, 200, 0, 120));
    const QString markPath =
        MakeTestFolder(QStringLiteral("finished_watermark")) + QStringLiteral("/mark.png");
    ASSERT_TRUE(mark.save(markPath));
    CAppConfig config;
    config.AddPicWaterMark = true;
    config.WaterMarkString = QStringLiteral("Zevra");
    config.WaterMarkSize = 24;
    config.colorWaterMark = CColorRef(0x2040FF);
    config.WaterMarkImage = markPath;

    for (const QImage& xray : {Xray(), colour}) {
        SCOPED_TRACE(xray.format());
        CurvedObjectInfo tracing = TracingAt(0.5);
        tracing.SetColorSetting(SlotLines, CColorRef(0x3366CC));
        const std::list<CurvedObjectInfo*> tracings{&tracing};
        finished_image_source source;
        source.xray = xray;
        source.tracings = &tracings;
        QImage picture = RenderFinishedImage(source);
        DrawWatermark(picture, QPointF(picture.width(), picture.height()), config);

        QImage expected = xray.convertToFormat(QImage::Format_RGB32);
        {
            QPainter g(&expected);
            g.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            tracing_draw_options options;
            options.showContours = true;
            CurvedObjectInfo copy;
            DrawTracingPicture(g, tracing, 1.0, kFinishedImagePenWidth, options, copy);
        }
        DrawWatermark(expected, QPointF(expected.width(), expected.height()), config);
        ASSERT_NE(MaxDifference(expected, xray.convertToFormat(QImage::Format_RGB32)), 0);
        EXPECT_EQ(MaxDifference(picture, expected), 0);

        const auto jpeg = [](const QImage& image) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            EXPECT_TRUE(QImageWriter(&buffer, "jpg").write(image));
            return buffer.data();
        };
        EXPECT_EQ(jpeg(picture), jpeg(expected));
    }
}
