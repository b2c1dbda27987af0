/*
 * Unit checks for the tooth object's geometry. They cover the template names and indices each kind
 * gives its three landmarks, and how UpdateSize turns the two spanning landmarks into a drawn
 * width, height and angle. They also cover how Fit places the ten points for incisors and molars,
 * how Refit shifts them, and the picture lookup helpers. Fit fills both the positions and the
 * polar records held in each point, so its checks cover both.
 */
#include "core/tracing/ToothObj.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/ToothPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares positions only, to within 1e-9, and leaves names and types to the individual checks.
void ExpectAt(const AnchorPoint& p, CZevraPoint expected, const char* what) {
    EXPECT_NEAR(p.pt.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(p.pt.y, expected.y, 1e-9) << what;
}

// Degenerate fits must leave no NaN or infinity in any position or polar record.
bool AllFinite(const CToothObj& t) {
    for (const AnchorPoint& p : t.points)
        if (!std::isfinite(p.pt.x) || !std::isfinite(p.pt.y) || !std::isfinite(p.polarAngle) ||
            !std::isfinite(p.polarDist))
            return false;
    return true;
}

} // namespace

TEST(ToothObj, TemplatePointNamesByKind) {
    struct Case {
        int kind, landmark;
        const char* name;
        int index;
    };
    // Landmark numbers outside 1 to 3, and kinds without a template, give an empty name and index
    // 0xFFFF.
    const Case cases[] = {
        {0, 1, "U6", 43},        {0, 2, "Distal U6", 45}, {0, 3, "Mesial U6", 46}, {1, 1, "L6", 44},
        {1, 3, "Mesial L6", 48}, {2, 1, "SPr", 56},       {2, 2, "U1", 58},        {2, 3, "U1A", 59},
        {3, 1, "ld", 51},        {3, 2, "L1", 52},        {3, 3, "L1A", 53},       {3, 0, "", 0xFFFF},
        {3, 4, "", 0xFFFF},      {5, 1, "", 0xFFFF},
    };
    for (const Case& c : cases) {
        CToothObj t;
        t.kind = c.kind;
        // Both outputs start at values no case expects, so each case proves they are written even
        // when no template point matches.
        QString name = "x";
        int index = -1;
        t.GetTemplatePointNames(c.landmark, name, index);
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.kind << "/" << c.landmark;
        EXPECT_EQ(index, c.index) << c.kind << "/" << c.landmark;
    }
}

TEST(ToothObj, UpdateSizeFromTheTwoSpanningLandmarks) {
    struct Case {
        int kind;
        QSize picture; // empty: no picture loaded, the kind's own size counts
        CZevraPoint p8, p9;
        int width, height, angle;
        double exactAngle;
    };
    // The stored angle is the exact angle cut toward zero: 53.13 gives 53 and −36.87 gives −36. A
    // loaded picture's proportions set the height, as 50 × 60 / 100 = 30. Without one the kind's
    // own size counts: for the lower incisor, 137 × 50 / 481 = 14.2 gives width 14.
    const Case cases[] = {
        {ToothUpperMolar, {100, 60}, {10, 10}, {60, 10}, 50, 30, 0, 0},
        {ToothLowerMolar, {}, {0, 0}, {-30, 40}, 50, 82, 53, 53.13010235415598},
        {ToothUpperIncisor, {}, {0, 0}, {0, 100}, 33, 100, 0, 0},
        {ToothUpperIncisor, {}, {0, 0}, {-30, 40}, 16, 50, -36, -36.86989764584402},
        {ToothLowerIncisor, {}, {0, 0}, {-30, 40}, 14, 50, 36, 36.86989764584402},
        // Equal landmarks: zero size and angle, never a division by zero.
        {ToothUpperMolar, {}, {5, 5}, {5, 5}, 0, 0, 0, 0},
        {ToothUpperIncisor, {}, {5, 5}, {5, 5}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CToothObj t;
        t.kind = c.kind;
        if (!c.picture.isEmpty())
            t.image = QImage(c.picture, QImage::Format_ARGB32);
        t.points[8].pt = c.p8;
        t.points[9].pt = c.p9;
        const double a = t.UpdateSize();
        EXPECT_EQ(t.width, c.width) << c.kind << " " << c.p9.x;
        EXPECT_EQ(t.height, c.height) << c.kind << " " << c.p9.x;
        EXPECT_EQ(t.angle, c.angle) << c.kind << " " << c.p9.x;
        EXPECT_NEAR(a, c.exactAngle, 1e-12) << c.kind << " " << c.p9.x;
    }
}

TEST(ToothObj, FitLowerIncisorOnItsAxis) {
    CToothObj t;
    t.Fit({{0, 30}, 51, "L1 Labial Gingival Border"}, {{0, 0}, 52, "L1 Tip"}, {{0, 100}, 53, "L1 Root"},
          ToothLowerIncisor, 2.0);
    EXPECT_EQ(t.kind, ToothLowerIncisor);
    EXPECT_EQ(t.height, 100);
    EXPECT_EQ(t.width, 28); // 137 * 100 / 481 = 28.48
    EXPECT_EQ(t.angle, 0);
    // c lies midway between the tip (0, 0) and the root (0, 100), and the rotation handle sits
    // halfway from c to the root, at (0, 75).
    ExpectAt(t.points[0], {0, 50}, "translation point c");
    ExpectAt(t.points[1], {0, 75}, "rotation point before rotation");
    // The corner uses the unrounded width: half of 28.48 puts it at x −14.2412, not at −14.
    ExpectAt(t.points[2], {-14.241164241164242, 0}, "top-left corner");
    ExpectAt(t.points[3], {0, 30}, "first landmark turned back");
    ExpectAt(t.points[4], {0, 0}, "axis end");
    ExpectAt(t.points[5], {0, 100}, "axis end");
    ExpectAt(t.points[6], {0, 75}, "rotation point");
    ExpectAt(t.points[9], {0, 100}, "root");
    const int types[10] = {64, 32, 0, 0, 0, 0, 32, 128, 256, 512};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t.points[i].type, types[i]) << i;
    EXPECT_EQ(t.points[8].Name(), QStringLiteral("L1 Tip"));
    EXPECT_EQ(t.points[8].index, 52);
    EXPECT_EQ(t.points[6].Name(), QString());
    // Polar records are taken from the origin and scaled by Fit's last argument. The root, 100
    // from the origin at 90 degrees, records 100 × 2.0 = 200.
    EXPECT_NEAR(t.points[9].polarDist, 200, 1e-9);
    EXPECT_NEAR(t.points[9].polarAngle, 90, 1e-12);
    EXPECT_NEAR(t.points[2].polarDist, 14.241164241164242 * 2, 1e-9);
}

TEST(ToothObj, FitUpperMolarSitsOnItsOcclusalEdge) {
    CToothObj t;
    t.Fit({{50, 0}, 43, "U6 Occlusal"}, {{0, 0}, 45, "Distal U6"}, {{100, 0}, 46, "Mesial U6:"},
          ToothUpperMolar, 1.0);
    // 406 / 2.59 = 156.76, so the stored height is truncated to 156 while positions use the exact
    // value.
    const double h = 406 / (259 / 100.0);
    EXPECT_EQ(t.width, 100);
    EXPECT_EQ(t.height, 156);
    ExpectAt(t.points[1], {50, -2 * h / 3}, "m = 2h/3 above c");
    // The picture's bottom edge, in its own frame, passes through c.
    EXPECT_NEAR(t.points[2].pt.y + h, 0, 1e-9);
    EXPECT_NEAR(t.points[2].pt.x, 0, 1e-9);
    ExpectAt(t.points[4], {0, 0}, "width line");
    ExpectAt(t.points[5], {100, 0}, "width line");
}

TEST(ToothObj, AngleIsStoredWholeButPointsUseTheExactAngle) {
    const double r = DegreesToRadians(-12.7);
    const CZevraPoint mesial(100 * std::cos(r), 100 * std::sin(r));
    CToothObj t;
    t.Fit({{50, 30}, 43, "U6"}, {{0, 0}, 45, "Distal U6"}, {mesial, 46, "Mesial U6"}, ToothUpperMolar, 1.0);
    // −12.7 is stored as −12, but the rotation handle must sit where −12.7 puts it, more than 0.1
    // from where −12 would.
    EXPECT_EQ(t.angle, -12);
    const CZevraPoint c = t.points[0].pt;
    ExpectAt(t.points[6], RotatePoint(t.points[1].pt, c, -12.7), "rotation point turned by -12.7");
    EXPECT_GT(Distance(t.points[6].pt, RotatePoint(t.points[1].pt, c, -12)), 0.1);
    // The first landmark turned back by the exact angle.
    ExpectAt(t.points[3], RotatePoint(CZevraPoint(50, 30), c, 12.7), "first landmark in the picture frame");
}

TEST(ToothObj, RefitMovesPositionsAndKeepsRecords) {
    // Each of the four kinds is refitted with all three landmarks moved by (+5, −3). Every point
    // must move by the same amount, while names, types, polar distances, width and angle stay as
    // fitted.
    for (int kind = 0; kind < 4; ++kind) {
        CToothObj t;
        t.Fit({{40, 55}, 1, "a"}, {{10, 20}, 2, "b"}, {{90, 40}, 3, "c"}, kind, 1.0);
        const CToothObj before = t;
        t.Refit(CZevraPoint(45, 52), CZevraPoint(15, 17), CZevraPoint(95, 37));
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " point " << i);
            ExpectAt(t.points[i], {before.points[i].pt.x + 5, before.points[i].pt.y - 3}, "shifted");
            EXPECT_EQ(t.points[i].Name(), before.points[i].Name());
            EXPECT_EQ(t.points[i].type, before.points[i].type);
            EXPECT_EQ(t.points[i].polarDist, before.points[i].polarDist);
        }
        EXPECT_EQ(t.width, before.width);
        EXPECT_EQ(t.angle, before.angle);
    }
}

TEST(ToothObj, DegenerateFitsStayFinite) {
    CToothObj t;
    // The tip and root coincide, so width and height become zero instead of coming from a division
    // by zero.
    t.Fit({{1, 1}, 1, "a"}, {{5, 5}, 2, "b"}, {{5, 5}, 3, "c"}, ToothUpperIncisor, 1.0);
    EXPECT_TRUE(AllFinite(t));
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.height, 0);

    // A kind without a template places only its three landmarks.
    CToothObj odd;
    // Kind 7 has no template, so point 0 keeps its default position.
    odd.Fit({{1, 1}, 1, "a"}, {{2, 2}, 2, "b"}, {{3, 3}, 3, "c"}, 7, 1.0);
    EXPECT_TRUE(AllFinite(odd));
    ExpectAt(odd.points[9], {3, 3}, "third landmark");
    EXPECT_EQ(odd.points[0].pt, CZevraPoint());
}

TEST(ToothObj, CopiesShareThePicture) {
    CToothObj t;
    t.image = QImage(4, 4, QImage::Format_ARGB32);
    // QImage shares pixel data between copies, so copying a tooth does not duplicate its picture.
    const CToothObj copy = t;
    EXPECT_EQ(copy.image.constBits(), t.image.constBits());
}

TEST(ToothPictures, FindToothImageTable) {
    struct Case {
        int kind, id, table;
    };
    const Case cases[] = {{0, 493, 0}, {0, 537, 1}, {0, 423, 2},  {3, 508, 2}, {2, 536, 1},
                          {0, 508, 0}, {7, 423, 0}, {-1, 423, 0}, {2, 999, 0}};
    // Kinds outside 0..3, and an id found in no table, give 0. The same id can fall in different
    // tables for different kinds, as 508 does for kinds 0 and 3.
    for (const Case& c : cases)
        EXPECT_EQ(FindToothImageTable(c.kind, c.id), c.table) << c.kind << "/" << c.id;
    EXPECT_EQ(ToothPictureSize(3), QSize(137, 481));
    // Kind 4 has no picture size.
    EXPECT_TRUE(ToothPictureSize(4).isEmpty());
}
