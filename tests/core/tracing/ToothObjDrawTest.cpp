/*
 * Checks how a tooth chooses and paints its picture. LoadImage picks a picture resource from the
 * tooth's kind, a colour, a view and a fill style. Draw places that picture at its corner point
 * and turns it about the translation point. DrawHandles and DrawOcclusalLine paint the drag
 * handles and the incisor axis. DrawOcclusalLine also records each tooth's point in a shared
 * occlusal_points, whose own Draw paints the occlusal line only once all four teeth are found.
 */
#include "core/tracing/ToothObj.h"
#include "core/tracing/ToothPictures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A fresh transparent canvas for each check, so any pixel with non-zero alpha was painted by the
// call under test.
QImage Canvas() {
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// An exact colour match: anti-aliased edge pixels fail it, so the probes sit well inside or well
// outside shapes.
bool Is(const QImage& image, int x, int y, QColor colour) {
    return image.pixelColor(x, y) == colour;
}

bool IsClear(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).alpha() == 0;
}

} // namespace

TEST(ToothObjDraw, LoadImagePicksThePictureByColourViewAndFill) {
    struct Case {
        int kind;
        uint32_t colour;
        int viewKind, fillStyle;
        int id;
    };
    // Each case checks the resource id chosen, and that the loaded picture has the kind's size
    // from kToothPictureSizes, both as an image and through PictureSize.
    const Case cases[] = {
        {ToothLowerIncisor, 0x123456, ToothViewImage, ToothFillOutline, 478}, // unlisted colour: black
        {ToothUpperMolar, 0xFF0000, ToothViewImage, ToothFillOutline, 494},
        {ToothLowerMolar, 0x0066FF, ToothViewImage, ToothFillGradient, 526},
        {ToothUpperIncisor, 0x0000FF, ToothViewMerge, ToothFillFull, 434},
        {ToothLowerIncisor, 0x00FF00, ToothViewSuperimposition, ToothFillOutline, 436}, // always full
        {ToothUpperMolar, 0xFFFFFF, ToothViewImage, 7, 507}, // unknown fill: outline
        {ToothLowerMolar, 0x800080, ToothViewSuperimposition, ToothFillGradient, 429},
    };
    for (const Case& c : cases) {
        CToothObj t;
        t.kind = c.kind;
        ASSERT_TRUE(t.LoadImage(CColorRef(c.colour), c.viewKind, c.fillStyle)) << c.id;
        EXPECT_EQ(t.resourceId, c.id);
        EXPECT_EQ(t.image.size(), kToothPictureSizes[c.kind]) << c.id;
        EXPECT_EQ(t.PictureSize(), QSizeF(kToothPictureSizes[c.kind]));
    }
    // Kind 4 has no picture, so LoadImage reports failure and leaves the image null.
    CToothObj other;
    other.kind = 4;
    EXPECT_FALSE(other.LoadImage(CColorRef(0xFF0000), ToothViewImage, ToothFillOutline));
    EXPECT_TRUE(other.image.isNull());
}

TEST(ToothObjDraw, PictureIsPlacedAtItsCornerAndTurnedAboutItsPivot) {
    CToothObj t;
    // A solid 20 by 10 picture whose corner is (40, 45) and pivot (50, 50) covers x 40..59 and y
    // 45..54 when unturned. Each case probes two opposite corners inside and one pixel past every
    // edge.
    t.image = QImage(20, 10, QImage::Format_ARGB32_Premultiplied);
    t.image.fill(Qt::red);
    t.points[0].pt = CZevraPoint(50, 50);
    t.points[2].pt = CZevraPoint(40, 45);
    t.width = 20;
    t.height = 10;

    struct Probe {
        int x, y;
        bool painted;
    };
    struct Case {
        int angle;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {0,
         {{40, 45, true},
          {59, 54, true},
          {39, 50, false},
          {60, 50, false},
          {50, 44, false},
          {50, 55, false}}},
        // A quarter turn clockwise about (50, 50): the box becomes x 45..55, y 40..60.
        {90,
         {{45, 40, true},
          {54, 59, true},
          {44, 50, false},
          {55, 50, false},
          {50, 39, false},
          {50, 60, false}}},
    };
    for (const Case& c : cases) {
        t.angle = c.angle;
        QImage image = Canvas();
        QPainter g(&image);
        // The two shifts cancel, so the painter holds an explicitly set transform equal to the
        // identity, which Draw must hand back unchanged.
        g.translate(3, 0);
        g.translate(-3, 0);
        const QTransform before = g.worldTransform();
        t.Draw(g);
        EXPECT_EQ(g.worldTransform(), before) << "transform restored";
        g.end();
        for (const Probe& p : c.probes)
            EXPECT_EQ(Is(image, p.x, p.y, Qt::red), p.painted) << c.angle << ": " << p.x << "," << p.y;
    }

    // Without a picture nothing is drawn.
    CToothObj empty;
    // A size without an image: Draw must paint nothing rather than an empty box.
    empty.width = empty.height = 10;
    QImage image = Canvas();
    QPainter g(&image);
    empty.Draw(g);
    g.end();
    EXPECT_TRUE(IsClear(image, 0, 0));
}

TEST(ToothObjDraw, HandlesAndConstructionLines) {
    CToothObj t;
    t.kind = ToothUpperIncisor;
    // Points 0 and 6 are the translation and rotation handles, and 7 to 9 are the three landmarks;
    // the others are left at the origin.
    const CZevraPoint at[] = {{20, 20}, {0, 0},   {0, 0},   {0, 0},   {0, 0},
                              {0, 0},   {40, 20}, {60, 20}, {80, 20}, {100, 20}};
    for (int i = 0; i < CToothObj::kPointCount; ++i)
        t.points[i].pt = at[i];
    const QColor blue(0, 0, 255), green(0, 255, 0);
    // The handles at points 0 and 6 come out blue whatever colour is passed, at radius 4 even when
    // radius is 3 or 0. The landmarks take the given colour and appear only for a positive radius.
    for (int radius : {3, 0}) {
        QImage image = Canvas();
        QPainter g(&image);
        t.DrawHandles(g, green, radius);
        g.end();
        EXPECT_TRUE(Is(image, 20, 20, blue));
        EXPECT_TRUE(Is(image, 40, 20, blue));
        EXPECT_TRUE(Is(image, 23, 20, blue)) << "handles have radius 4";
        for (int x : {60, 80, 100})
            EXPECT_EQ(Is(image, x, 20, green), radius > 0) << x << " radius " << radius;
    }

    // The incisor's axis: tip, root, and on to twice its length.
    t.points[8].pt = CZevraPoint(100.5, 100);
    // With the tip at y 100 and the root at y 60, the axis runs from the tip through the root to
    // 100 − 2 × 40 = 20. So pixels at y 99, 60 and 21 are red, and y 18 and 101 stay clear; x
    // 100.5 keeps column 100 inside the line.
    t.points[9].pt = CZevraPoint(100.5, 60);
    occlusal_points occlusal;
    QImage image = Canvas();
    {
        QPainter g(&image);
        t.DrawOcclusalLine(g, occlusal);
        occlusal.Draw(g); // three points missing: no line
    }
    EXPECT_TRUE(occlusal.found[ToothUpperIncisor]);
    EXPECT_EQ(occlusal.pt[ToothUpperIncisor], t.points[8].pt);
    for (int y : {99, 60, 21})
        EXPECT_TRUE(Is(image, 100, y, Qt::red)) << y;
    EXPECT_TRUE(IsClear(image, 100, 18));
    EXPECT_TRUE(IsClear(image, 100, 101));
    // occlusal.Draw with only the upper incisor found paints nothing here.
    EXPECT_TRUE(IsClear(image, 60, 105));

    // A molar only records its occlusal landmark.
    CToothObj molar;
    molar.kind = ToothLowerMolar;
    molar.points[7].pt = CZevraPoint(100, 106);
    // The molar's point 8 is set far off, so that recording it, or drawing anything there, would
    // show; the record must come from point 7.
    molar.points[8].pt = CZevraPoint(1, 1);
    image = Canvas();
    {
        QPainter g(&image);
        molar.DrawOcclusalLine(g, occlusal);
    }
    EXPECT_EQ(occlusal.pt[ToothLowerMolar], CZevraPoint(100, 106));
    EXPECT_TRUE(IsClear(image, 1, 1));

    // The occlusal line: from 0.4 beyond the molars' midpoint to 0.3 beyond the incisors'.
    occlusal.pt = {CZevraPoint(100, 105), CZevraPoint(100, 106), CZevraPoint(200, 105),
                   CZevraPoint(200, 106)};
    occlusal.found = {true, true, true, true};
    image = Canvas();
    {
        QPainter g(&image);
        occlusal.Draw(g);
    }
    for (int x : {60, 100, 150, 229})
        EXPECT_TRUE(Is(image, x, 105, Qt::red)) << x;
    for (int x : {58, 231})
        EXPECT_TRUE(IsClear(image, x, 105)) << x;
}
