#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/ToothObj.h"
#include "core/tracing/ToothPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kExact = 1e-9;

void ExpectAt(CZevraPoint actual, CZevraPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kExact) << what;
    EXPECT_NEAR(actual.y, expected.y, kExact) << what;
}

AnchorPoint MakePoint(CZevraPoint pt, int type, const char* name = "") {
    AnchorPoint p;
    p.pt = pt;
    p.type = type;
    p.SetName(QString::fromLatin1(name));
    return p;
}

tooth_landmark Landmark(CZevraPoint pt, int index) {
    return {pt, index, QStringLiteral("K%1").arg(index)};
}

// A tracing holding one tooth fitted on three landmarks, with its real picture.
CurvedObject& AddTooth(CurvedObjectInfo& t, int kind, CZevraPoint first, CZevraPoint second,
                       CZevraPoint third) {
    CToothObj tooth;
    tooth.kind = kind;
    EXPECT_TRUE(tooth.LoadImage(CColorRef(0xFF0000), ToothViewImage, ToothFillOutline));
    tooth.Fit(Landmark(first, 1), Landmark(second, 2), Landmark(third, 3), kind, 1.0);
    CurvedObject c;
    c.kind = ContourTooth;
    c.modeMask = 3;
    c.teeth.push_back(tooth);
    t.objects.push_back(c);
    return t.objects.back();
}

CurvedObject& AddContour(CurvedObjectInfo& t, int kind, int modeMask, std::vector<AnchorPoint> landmarks,
                         std::vector<AnchorPoint> points) {
    CurvedObject c;
    c.kind = kind;
    c.modeMask = modeMask;
    c.landmarks = std::move(landmarks);
    c.points = std::move(points);
    c.RebuildPath();
    t.objects.push_back(c);
    return t.objects.back();
}

// Drags a handle of the contour's first tooth through the positions (the first is the first step).
void DragTooth(CurvedObjectInfo& t, CurvedObject& c, int handle, const std::vector<CZevraPoint>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        c.dragType = handle;
        c.dragIndex = 0;
        c.DrivePoints(&t, 1, steps[i], i == 0, 1.0, false);
    }
}

} // namespace

TEST(ToothObjDrag, FitOnTheRealPicture) {
    // Upper molar: distal (100,100), mesial (120,100), occlusal landmark 4 below their line.
    CurvedObjectInfo t;
    const CToothObj& tooth = AddTooth(t, ToothUpperMolar, {110, 104}, {100, 100}, {120, 100}).teeth[0];
    const double h = 406.0 * 20 / 259; // the picture's height at the drawn width 20
    const double m = h * 2 / 3 - 4;
    const CZevraPoint expected[] = {{110, 100}, {110, 100 - m}, {100, 100 - m - h / 3}, {110, 104},
                                    {100, 100}, {120, 100},     {110, 100 - m},         {110, 104},
                                    {100, 100}, {120, 100}};
    for (int i = 0; i < CToothObj::kPointCount; ++i)
        ExpectAt(tooth.points[i].pt, expected[i], "point " + std::to_string(i));
    EXPECT_NEAR(tooth.points[2].pt.y + h, 104, kExact) << "the occlusal edge passes through the landmark";
    EXPECT_EQ(tooth.width, 20);
    EXPECT_EQ(tooth.height, 31);
    EXPECT_EQ(tooth.angle, 0);
    EXPECT_EQ(tooth.points[0].type, PointToothTranslation);
    EXPECT_EQ(tooth.points[6].type, PointToothRotation);
    EXPECT_EQ(tooth.points[8].index, 2);
    EXPECT_EQ(tooth.points[8].Name(), QStringLiteral("K2"));
}

TEST(ToothObjDrag, ShiftCarriesTheIncisorsNeighbours) {
    CurvedObjectInfo t;
    CurvedObject& tooth = AddTooth(t, ToothLowerIncisor, {100, 140}, {100, 100}, {100, 200});
    // Followers: a landmark "ld", and the lingual border anchor of a curve with a driven point.
    CurvedObject& ld = AddContour(t, ContourLandmark, 1, {MakePoint({104, 120}, PointLandmark, "ld")}, {});
    CurvedObject& border = AddContour(t, ContourOpenCurve, 3, {},
                                      {MakePoint({60, 160}, PointAnchor), MakePoint({75, 150}, PointDriven),
                                       MakePoint({90, 140}, PointAnchor, "L1 Lingual Gingival Border")});
    // Not followers: counted in Simple mode only, and a closed curve.
    CurvedObject& simple = AddContour(t, ContourLandmark, 2, {MakePoint({1, 1}, PointLandmark, "ld")}, {});
    CurvedObject& closed = AddContour(t, ContourClosedCurve, 1, {},
                                      {MakePoint({0, 0}, PointAnchor, "ld"), MakePoint({5, 0}, PointDriven),
                                       MakePoint({0, 5}, PointDriven)});
    const CToothObj before = tooth.teeth[0];
    const CZevraPoint c = before.points[0].pt;

    DragTooth(t, tooth, PointToothTranslation, {c, {c.x + 5, c.y - 3}});
    for (int i = 0; i < CToothObj::kPointCount; ++i)
        ExpectAt(tooth.teeth[0].points[i].pt, {before.points[i].pt.x + 5, before.points[i].pt.y - 3},
                 "tooth point " + std::to_string(i));
    ExpectAt(ld.landmarks[0].pt, {109, 117}, "ld");
    ExpectAt(border.points[2].pt, {95, 137}, "lingual border");
    ExpectAt(border.points[1].pt, {77.5, 148.5}, "its driven point stays halfway");
    ExpectAt(border.points[0].pt, {60, 160}, "the curve's other anchor");
    ExpectAt(simple.landmarks[0].pt, {1, 1}, "Simple mode contour");
    ExpectAt(closed.points[0].pt, {0, 0}, "closed curve");
    EXPECT_EQ(tooth.dragType, PointToothTranslation) << "the drag keeps its hit state";
    // Records retaken about the tracing's translation point.
    EXPECT_NEAR(tooth.teeth[0].points[9].relDist, Distance({}, tooth.teeth[0].points[9].pt), kExact);

    // A molar carries nothing along, not even points without a name.
    CurvedObjectInfo m;
    CurvedObject& molar = AddTooth(m, ToothUpperMolar, {110, 104}, {100, 100}, {120, 100});
    CurvedObject& unnamed = AddContour(m, ContourLandmark, 1, {MakePoint({50, 50}, PointLandmark)}, {});
    DragTooth(m, molar, PointToothTranslation, {{110, 100}, {120, 90}});
    ExpectAt(molar.teeth[0].points[7].pt, {120, 94}, "molar moved");
    ExpectAt(unnamed.landmarks[0].pt, {50, 50}, "unnamed point");
}

TEST(ToothObjDrag, TurnAboutTheTranslationPoint) {
    // Upper incisor: tip (100,150), root (100,50): c = (100,100), drawn height 100, handle 25 above c.
    CurvedObjectInfo t;
    CurvedObject& tooth = AddTooth(t, ToothUpperIncisor, {110, 100}, {100, 150}, {100, 50});
    CurvedObject& spr = AddContour(t, ContourLandmark, 1, {MakePoint({110, 100}, PointLandmark, "SPr")}, {});
    CurvedObject& border = AddContour(t, ContourOpenCurve, 1, {},
                                      {MakePoint({60, 140}, PointAnchor), MakePoint({75, 125}, PointDriven),
                                       MakePoint({90, 110}, PointAnchor, "U1 Lingual Gingival Border")});
    const CToothObj& turned = tooth.teeth[0];
    ExpectAt(turned.points[6].pt, {100, 75}, "rotation handle");

    // First step: the tooth turns (sin 0.6, cos 0.8: 36.87 degrees), its neighbours only record.
    DragTooth(t, tooth, PointToothRotation, {{115, 80}});
    ExpectAt(turned.points[6].pt, {115, 80}, "handle on the ray to the mouse");
    ExpectAt(turned.points[8].pt, {70, 140}, "tip");
    ExpectAt(turned.points[9].pt, {130, 60}, "root");
    ExpectAt(turned.points[7].pt, {108, 106}, "first landmark");
    ExpectAt(turned.points[0].pt, {100, 100}, "pivot");
    EXPECT_EQ(turned.angle, 36);
    ExpectAt(spr.landmarks[0].pt, {110, 100}, "SPr waits for the next step");
    ExpectAt(border.points[2].pt, {90, 110}, "border waits");

    // Later steps: SPr lands on the first landmark, the border turns with the tooth.
    tooth.DrivePoints(&t, 1, CZevraPoint(115, 80), false, 1.0, false);
    ExpectAt(spr.landmarks[0].pt, {108, 106}, "SPr on the first landmark");
    ExpectAt(border.points[2].pt, {90, 110}, "border kept its place on the tooth");
    tooth.DrivePoints(&t, 1, CZevraPoint(100, 40), false, 1.0, false);
    EXPECT_EQ(turned.angle, 0);
    ExpectAt(turned.points[8].pt, {100, 150}, "straight: tip below");
    ExpectAt(turned.points[9].pt, {100, 50}, "root above");
    ExpectAt(spr.landmarks[0].pt, {110, 100}, "SPr");
    ExpectAt(border.points[2].pt, {98, 114}, "border turned back with the tooth");
    ExpectAt(border.points[1].pt, {79, 127}, "the border's curve follows from this turn's first step");
}

TEST(ToothObjDrag, LandmarkMovesFitAgain) {
    CurvedObjectInfo t;
    // Incisor: the first landmark moves alone, the picture stays.
    CurvedObject& incisor = AddTooth(t, ToothLowerIncisor, {100, 140}, {100, 100}, {100, 200});
    const CToothObj before = incisor.teeth[0];
    DragTooth(t, incisor, PointToothLandmark1, {{90, 130}});
    const CToothObj& after = incisor.teeth[0];
    ExpectAt(after.points[7].pt, {90, 130}, "first landmark");
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9})
        ExpectAt(after.points[i].pt, before.points[i].pt, "unchanged point " + std::to_string(i));
    ExpectAt(after.points[3].pt, {90, 130}, "first landmark in the picture's frame (angle 0)");

    // Its root: the drawn height is the new tip-to-root distance.
    DragTooth(t, incisor, PointToothLandmark3, {{100, 300}});
    EXPECT_EQ(incisor.teeth[0].height, 200);
    ExpectAt(incisor.teeth[0].points[0].pt, {100, 200}, "centre between tip and root");

    // Molar: moving the occlusal landmark moves the occlusal edge with it.
    CurvedObject& molar = AddTooth(t, ToothUpperMolar, {110, 104}, {100, 100}, {120, 100});
    const CToothObj& fitted = molar.teeth[0];
    DragTooth(t, molar, PointToothLandmark1, {{110, 110}});
    EXPECT_NEAR(fitted.points[2].pt.y + 406.0 * 20 / 259, 110, kExact);
    ExpectAt(fitted.points[7].pt, {110, 110}, "occlusal landmark");
    // Moving the mesial contact point scales the picture to the new distal-mesial distance.
    DragTooth(t, molar, PointToothLandmark3, {{140, 110}});
    EXPECT_EQ(fitted.width, 41);
    EXPECT_EQ(fitted.height, 64);
    EXPECT_EQ(fitted.angle, 14);
    ExpectAt(fitted.points[9].pt, {140, 110}, "mesial");
    ExpectAt(fitted.points[0].pt, {120, 105}, "centre");
    // A turn to the present angle keeps the first landmark where it is.
    DragTooth(t, molar, PointToothRotation, {fitted.points[6].pt});
    ExpectAt(fitted.points[7].pt, {110, 110}, "occlusal landmark after a turn");

    // Without a tracing nothing moves.
    CToothObj lone = fitted;
    lone.MoveSecondLandmark(nullptr, CZevraPoint(0, 0));
    lone.MoveTranslationPoint(nullptr, 1, CZevraPoint(0, 0), true, 1);
    ExpectAt(lone.points[8].pt, fitted.points[8].pt, "no tracing");
}
