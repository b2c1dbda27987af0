#include "core/view/HeadPhotoPlacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QSizeF kPhoto(640, 800);

void ExpectNear(QPointF actual, CZevraPoint expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y, 1e-6) << what;
}

CZevraPoint ToMark(QPointF p) {
    return CZevraPoint(p.x(), p.y());
}

} // namespace

TEST(HeadPhotoPlacement, PhotoMarksLandOnTheXrayMarksForEveryScaleAndTurn) {
    // The photo points the user marks, in photo pixels.
    const QPointF photoGlabella(321.5, 140.25), photoMenton(300.75, 690.5);
    struct Case {
        double loadScale;
        CZevraPoint start; // where the photo's corner is when the marks are clicked
        double startAngle; // a photo already turned by an earlier placement
        CZevraPoint xGlabella, xMenton;
    };
    const Case cases[] = {
        {1.0, {0, 0}, 0, {400, 200}, {380, 760}},          // same size, nearly vertical
        {0.37, {0, 0}, 0, {812.3, 95.7}, {790.1, 1410.9}}, // enlarged about 4 times
        {2.5, {-50, 30}, 0, {100, 100}, {120, 300}},       // shrunk
        {1.0, {10, 10}, 0, {500, 500}, {500, 1000}},       // exactly vertical
        {1.0, {0, 0}, 0, {500, 500}, {-200, 480}},         // turned by more than 90 degrees
        {0.8, {0, 0}, 200, {300, 300}, {900, 320}},        // starting turned, crossing 360
        {1.3, {5, 5}, 359.9, {250.5, 250.5}, {251.5, 900.5}},
    };
    for (const Case& c : cases) {
        head_photo_placement p;
        PlaceLoadedHeadPhoto(p, kPhoto, c.loadScale);
        MoveHeadPhoto(p, kPhoto, c.start.x, c.start.y);
        p.angle = c.startAngle;
        // The user clicks the two photo points where they are shown. A turned photo turns about
        // its glabella mark, so the first click sets the centre of that turn.
        const QTransform unturned = HeadPhotoTransform(p, kPhoto);
        p.glabella = ToMark(unturned.map(photoGlabella));
        p.menton = ToMark(HeadPhotoTransform(p, kPhoto).map(photoMenton));

        SetHeadPhotoTranslation(p, kPhoto, c.xGlabella);
        SetHeadPhotoRotation(p, kPhoto, c.xMenton);

        const QTransform placed = HeadPhotoTransform(p, kPhoto);
        ExpectNear(placed.map(photoGlabella), c.xGlabella, "glabella");
        ExpectNear(placed.map(photoMenton), c.xMenton, "menton");
        EXPECT_EQ(p.glabella, c.xGlabella);
        EXPECT_EQ(p.menton, c.xMenton);
        EXPECT_GE(p.angle, 0.0);
        EXPECT_LE(p.angle, 360.0);
    }
}

TEST(HeadPhotoPlacement, StepsFollowTheGivenFormulas) {
    head_photo_placement p;
    PlaceLoadedHeadPhoto(p, QSizeF(200, 300), 1.0);
    p.glabella = CZevraPoint(100, 100);
    p.menton = CZevraPoint(100, 200);
    // Twice the distance, a quarter turn: twice the scale, the corner twice as far from glabella.
    SetHeadPhotoRotation(p, QSizeF(200, 300), CZevraPoint(-100, 100));
    EXPECT_DOUBLE_EQ(p.scale, 2.0);
    EXPECT_NEAR(p.angle, 90.0, 1e-12);
    EXPECT_EQ(p.rect, QRectF(-100, -100, 400, 600));
    // Turns add up; a whole turn is stored as 0.
    SetHeadPhotoRotation(p, QSizeF(200, 300), CZevraPoint(100, -100));
    EXPECT_NEAR(p.angle, 180.0, 1e-9);
    SetHeadPhotoRotation(p, QSizeF(200, 300), CZevraPoint(300, 100));
    EXPECT_NEAR(p.angle, 270.0, 1e-9);
    SetHeadPhotoRotation(p, QSizeF(200, 300), CZevraPoint(100, 300));
    EXPECT_NEAR(p.angle, 0.0, 1e-9);
    SetHeadPhotoRotation(p, QSizeF(200, 300), CZevraPoint(100, -100));
    // Translation carries both marks and the rectangle by the same amount.
    SetHeadPhotoTranslation(p, QSizeF(200, 300), CZevraPoint(110.5, 90.25));
    EXPECT_EQ(p.glabella, CZevraPoint(110.5, 90.25));
    EXPECT_EQ(p.menton, CZevraPoint(110.5, -109.75));
    EXPECT_NEAR(p.rect.left(), -89.5, 1e-9);
    EXPECT_NEAR(p.rect.top(), -109.75, 1e-9);
}

TEST(HeadPhotoPlacement, CoincidentMarksKeepThePhotosSize) {
    head_photo_placement p;
    PlaceLoadedHeadPhoto(p, kPhoto, 0.5);
    p.glabella = CZevraPoint(50, 60);
    p.menton = CZevraPoint(50, 60);
    SetHeadPhotoRotation(p, kPhoto, CZevraPoint(80, 90));
    EXPECT_EQ(p.scale, 0.5);
    EXPECT_EQ(p.angle, 0.0);
    EXPECT_EQ(p.rect, QRectF(0, 0, 320, 400));
    EXPECT_EQ(p.menton, CZevraPoint(80, 90));
    // A target on the glabella mark would shrink the photo to nothing: the size stays as well.
    SetHeadPhotoRotation(p, kPhoto, CZevraPoint(50, 60));
    EXPECT_EQ(p.scale, 0.5);
    EXPECT_TRUE(std::isfinite(HeadPhotoTransform(p, kPhoto).m11()));
}

TEST(HeadPhotoPlacement, ZoomScalesThePlacementAndKeepsUnsetMarks) {
    head_photo_placement p;
    PlaceLoadedHeadPhoto(p, kPhoto, 1.0);
    p.glabella = CZevraPoint(100, 50);
    ScaleHeadPhotoPlacement(p, kPhoto, 2.0);
    EXPECT_EQ(p.glabella, CZevraPoint(200, 100));
    EXPECT_EQ(p.menton, kUnsetHeadPhotoMark);
    EXPECT_EQ(p.rect, QRectF(0, 0, 1280, 1600));
    ScaleHeadPhotoPlacement(p, kPhoto, 0.5);
    EXPECT_EQ(p.glabella, CZevraPoint(100, 50));
    EXPECT_EQ(p.scale, 1.0);
}

TEST(HeadPhotoPlacement, UnreadableOrEmptyPhotoGivesAReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("face.jpg"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& path : {garbage, empty, dir.filePath(QStringLiteral("missing.jpg"))}) {
        QString en, cn;
        EXPECT_TRUE(ReadHeadPhoto(path, &en, &cn).isNull()) << path.toStdString();
        EXPECT_FALSE(en.isEmpty());
        EXPECT_FALSE(cn.isEmpty());
    }
    const QString good = dir.filePath(QStringLiteral("good.png"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(good));
    QString en;
    EXPECT_EQ(ReadHeadPhoto(good, &en, nullptr).size(), QSize(4, 3));
    EXPECT_TRUE(en.isEmpty());
}
