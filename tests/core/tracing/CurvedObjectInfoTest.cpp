/*
 * Tests CurvedObjectInfo, a tracing that owns a list of contours (landmarks, curves, lines and
 * fitted teeth). It also holds display settings, translation and rotation handles, and stored
 * measurement results. Lookups by index or name check landmarks before curve points and honour
 * each contour's mode mask. SetPointType marks the handles, and UpdateDrive records the points
 * relative to them. Translate, Rotate and Zoom then place the points again and rebuild every
 * outline. MakeTracing builds one contour of each kind, and AllPoints lists every point in a fixed
 * order, so a transform can be checked point by point.
 */
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The index is the number that FindPointByIndex and SetPointType look points up by.
AnchorPoint MakePoint(CZevraPoint pt, int type, const QString& name = QString(), int index = 0) {
    AnchorPoint p;
    p.pt = pt;
    p.type = type;
    p.index = index;
    p.SetName(name);
    return p;
}

// Points alternate anchor and driven, starting with an anchor. Every point is named "c" and given
// index 100 + landmarkIndex, so landmarkIndex 12 gives index 112.
CurvedObject& AddCurve(CurvedObjectInfo& t, int kind, int landmarkIndex,
                       const std::vector<CZevraPoint>& pts) {
    CurvedObject c;
    c.kind = kind;
    c.landmarkIndex = landmarkIndex;
    for (size_t i = 0; i < pts.size(); ++i)
        c.points.push_back(MakePoint(pts[i], i % 2 ? PointDriven : PointAnchor, "c", 100 + landmarkIndex));
    c.RebuildPath();
    t.objects.push_back(c);
    return t.objects.back();
}

// A tracing with every kind of contour: landmarks S (handle 16) and N (handle 8), an open curve
// that also holds a landmark, a closed curve, a reference line and a fitted upper incisor.
CurvedObjectInfo MakeTracing() {
    CurvedObjectInfo t;
    t.AddLandmark({100, 100}, 6, "S", GroupSkull);
    t.AddLandmark({200, 120}, 7, "N", GroupSkull);
    CurvedObject& sella = AddCurve(t, ContourOpenCurve, 6, {{80, 90}, {95, 110}, {110, 108}, {125, 92}});
    sella.landmarks.push_back(MakePoint({102, 99}, PointLandmark, "Sella_L", 30));
    AddCurve(t, ContourClosedCurve, 12, {{300, 300}, {340, 310}, {350, 360}, {310, 370}, {290, 330}});
    AddCurve(t, ContourPolyline, 0xFFFF, {{0, 150}, {400, 170}});
    CurvedObject tooth;
    tooth.kind = ContourTooth;
    tooth.landmarkIndex = 58;
    CToothObj incisor;
    incisor.Fit({{252, 380}, 56, "SPr"}, {{260, 420}, 58, "U1"}, {{240, 330}, 59, "U1A"}, ToothUpperIncisor,
                1.0);
    tooth.teeth.push_back(incisor);
    t.objects.push_back(tooth);
    // S becomes the translation handle and N the rotation handle, which sets translationPoint to
    // (100,100) and rotationPoint to (200,120).
    t.SetPointType(6, PointTranslation);
    t.SetPointType(7, PointRotation);
    return t;
}

// Lists each contour's landmarks, then its curve points, then each tooth's points. Transforms
// don't change this order, so two calls can be compared element by element.
std::vector<CZevraPoint> AllPoints(const CurvedObjectInfo& t) {
    std::vector<CZevraPoint> out;
    for (const CurvedObject& c : t.objects) {
        for (const AnchorPoint& p : c.landmarks)
            out.push_back(p.pt);
        for (const AnchorPoint& p : c.points)
            out.push_back(p.pt);
        for (const CToothObj& tooth : c.teeth)
            for (const AnchorPoint& p : tooth.points)
                out.push_back(p.pt);
    }
    return out;
}

void ExpectSamePoints(const std::vector<CZevraPoint>& actual, const std::vector<CZevraPoint>& expected,
                      double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// Every outline is the one its curve points give.
void ExpectPathsFollowPoints(const CurvedObjectInfo& t) {
    for (const CurvedObject& c : t.objects) {
        // Rebuilding a copy and comparing exactly shows the stored outline was rebuilt after the
        // points last moved.
        CurvedObject rebuilt = c;
        rebuilt.RebuildPath();
        EXPECT_EQ(c.path, rebuilt.path) << "contour kind " << c.kind;
        if (!c.points.empty()) {
            EXPECT_FALSE(c.path.isEmpty());
        }
    }
}

} // namespace

TEST(CurvedObjectInfo, NewTracingSettings) {
    CurvedObjectInfo t;
    EXPECT_EQ(t.colors[0], CColorRef(0x0000FF));
    EXPECT_EQ(t.colors[1], CColorRef(0xF0F0F0));
    EXPECT_EQ(t.colors[2], CColorRef(0x000000));
    EXPECT_EQ(t.colors[3], CColorRef(0xFF0000));
    EXPECT_EQ(t.widths, (std::array<int, 4>{3, 3, 4, 3}));
    EXPECT_EQ(t.spareWords, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(t.scale, 1.0);
    EXPECT_EQ(t.rulerLength, 20.0);
    EXPECT_EQ(t.rotateScale, 1.0);
    EXPECT_TRUE(t.visible);
    EXPECT_FALSE(t.selected);
    EXPECT_EQ(t.measureMode, 1);

    // Setting 7 changes colours[3] and setting 1 changes colours[1]; neither touches the widths.
    t.SetColorSetting(7, CColorRef(0x00FF00));
    t.SetColorSetting(1, CColorRef(0x123456));
    EXPECT_EQ(t.colors[3], CColorRef(0x00FF00));
    EXPECT_EQ(t.colors[1], CColorRef(0x123456));
    EXPECT_EQ(t.widths, (std::array<int, 4>{3, 3, 4, 3}));

    struct Case {
        int level;
        std::array<int, 4> widths;
    };
    // Levels 1 and 3 set all four widths to level, level, level + 1, level. Levels 4, 6 and 0
    // change only the last width.
    const Case cases[] = {
        {1, {1, 1, 2, 1}}, {3, {3, 3, 4, 3}}, {4, {3, 3, 4, 4}}, {6, {3, 3, 4, 6}}, {0, {3, 3, 4, 0}}};
    for (const Case& c : cases) {
        t.SetLineWidthLevel(2, c.level);
        EXPECT_EQ(t.widths, c.widths) << c.level;
    }
}

// Each AddLandmark appends one landmark contour with mode mask 1 and takes its polar record at
// once; 50 is the distance from the origin to (30,40).
TEST(CurvedObjectInfo, LandmarksAreAppendedAndFoundByIndexAndName) {
    CurvedObjectInfo t;
    t.AddLandmark({10.5, 20.25}, 6, "S", GroupSkull);
    t.AddLandmark({30, 40}, 7, "N", GroupSkull | GroupSoftTissue);
    ASSERT_EQ(t.objects.size(), 2u);
    const CurvedObject& n = t.objects.back();
    EXPECT_EQ(n.kind, ContourLandmark);
    EXPECT_EQ(n.groupMask, GroupSkull | GroupSoftTissue);
    EXPECT_EQ(n.modeMask, 1);
    EXPECT_EQ(n.landmarkIndex, 7);
    ASSERT_EQ(n.landmarks.size(), 1u);
    EXPECT_EQ(n.landmarks[0].type, PointLandmark);
    EXPECT_NEAR(n.landmarks[0].polarDist, 50, 1e-12);

    // A contour counted in both modes, one only in Simple mode, and a tooth.
    CurvedObject both;
    both.modeMask = 3;
    both.landmarks.push_back(MakePoint({1, 1}, PointLandmark, "Go", 29));
    both.points.push_back(MakePoint({2, 2}, PointUnset, "hidden", 31));
    t.objects.push_back(both);
    CurvedObject simple;
    simple.modeMask = 2;
    simple.landmarks.push_back(MakePoint({5, 5}, PointLandmark, "Ar", 35));
    t.objects.push_back(simple);
    CurvedObject tooth;
    tooth.teeth.push_back(CToothObj());
    tooth.teeth[0].points[8] = MakePoint({7, 7}, PointToothLandmark2, "U1", 58);
    tooth.teeth[0].points[0] = MakePoint({8, 8}, PointToothTranslation, "T", 90);
    t.objects.push_back(tooth);

    struct Case {
        int index;
        const char* name;
        int mode, measureMode;
        bool found;
        CZevraPoint at;
    };
    // Mode 0 uses the tracing's measureMode, so Ar, with mask 2, is found under measureMode 2 but
    // not 1. Modes 1 and 2 test that mask bit directly, so N, with mask 1, is found in mode 1 but
    // not mode 2. Names compare case-sensitively, so "n" finds nothing.
    const Case cases[] = {
        {7, "N", 0, 1, true, {30, 40}}, {6, "S", 1, 2, true, {10.5, 20.25}}, {29, "Go", 2, 1, true, {1, 1}},
        {7, "N", 2, 1, false, {}},      {35, "Ar", 0, 2, true, {5, 5}},      {35, "Ar", 0, 1, false, {}},
        {58, "U1", 1, 1, true, {7, 7}}, {31, "hidden", 1, 1, false, {}}, // type 0 never counts
        {90, "T", 1, 1, false, {}}, // only the tooth's landmarks [7], [8], [9] count
        {8, "n", 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        t.measureMode = c.measureMode;
        const AnchorPoint* byIndex = t.FindPointByIndex(c.index, c.mode);
        const AnchorPoint* byName = t.FindPointByName(QString::fromUtf8(c.name), c.mode);
        EXPECT_EQ(byIndex != nullptr, c.found) << c.index;
        EXPECT_EQ(byName != nullptr, c.found) << c.name;
        if (byIndex && byName) {
            // Both lookups must return the very same point, not merely an equal one.
            EXPECT_EQ(byIndex, byName);
            EXPECT_EQ(byIndex->pt, c.at);
        }
    }
}

// Landmarks are searched before curve points and teeth, and only some point types count as handles
// or landmarks.
TEST(CurvedObjectInfo, PointTypesAndHandles) {
    CurvedObjectInfo t = MakeTracing();
    EXPECT_EQ(t.translationPoint, CZevraPoint(100, 100));
    EXPECT_EQ(t.rotationPoint, CZevraPoint(200, 120));
    EXPECT_EQ(t.FindFirstType16Point()->pt, CZevraPoint(100, 100));
    EXPECT_EQ(t.FindFirstType8Point()->pt, CZevraPoint(200, 120));

    // Landmarks before curve points: index 112 is on the closed curve's points only.
    AnchorPoint* p = t.SetPointType(112, PointLandmark);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pt, CZevraPoint(300, 300));
    EXPECT_EQ(t.translationPoint, CZevraPoint(100, 100));
    // Index 30 is Sella_L, a landmark inside the sella contour. Making it the translation point
    // moves translationPoint onto it.
    EXPECT_EQ(t.SetPointType(30, PointTranslation)->pt, CZevraPoint(102, 99));
    EXPECT_EQ(t.translationPoint, CZevraPoint(102, 99));
    EXPECT_TRUE(t.visible);
    // No point has index 77, so the call returns null and the tracing becomes hidden.
    EXPECT_EQ(t.SetPointType(77, PointRotation), nullptr);
    EXPECT_FALSE(t.visible);

    // Resetting translation points turns them back into landmarks. Resetting landmarks then turns
    // the curve point back into an anchor, while the tooth's translation point keeps its own type.
    t.ResetPointTypes(PointTranslation);
    EXPECT_EQ(t.objects.front().landmarks[0].type, PointLandmark);
    t.ResetPointTypes(PointLandmark);
    EXPECT_EQ(p->type, PointAnchor); // a curve point goes back to an anchor
    EXPECT_EQ(t.FindFirstType16Point(), nullptr);
    EXPECT_EQ(t.objects.back().teeth[0].points[0].type, PointToothTranslation);

    // The third contour is the open curve whose landmarkIndex 6 matches landmark S.
    EXPECT_EQ(t.FindSellaContour(), &*std::next(t.objects.begin(), 2));
    t.Clear();
    EXPECT_TRUE(t.objects.empty());
    EXPECT_EQ(t.FindSellaContour(), nullptr);
}

// Neither the ruler landmarks nor the polyline counts toward the bounds, so the rectangle keeps
// its starting corners (65535,65535) and (0,0).
TEST(CurvedObjectInfo, BoundsOfAnatomicalPoints) {
    CurvedObjectInfo t;
    t.AddLandmark({5, 5}, 0, "Ruler Point 1", GroupLines);
    t.AddLandmark({900, 900}, 1, "Ruler Point 2", GroupLines);
    AddCurve(t, ContourPolyline, 0xFFFF, {{-50, -50}, {999, 999}});
    EXPECT_EQ(t.GetBounds(), QRect(QPoint(65535, 65535), QPoint(0, 0)));

    t.AddLandmark({100.9, 200.7}, 6, "S", GroupSkull);
    AddCurve(t, ContourOpenCurve, 0xFFFF, {{150.2, 180.5}, {300.99, 250.4}});
    // Coordinates are cut toward zero: 100.9 gives left 100, 300.99 gives right 300 and 250.4
    // gives bottom 250.
    QRect r = t.GetBounds();
    EXPECT_EQ(r.left(), 100);
    EXPECT_EQ(r.top(), 180);
    EXPECT_EQ(r.right(), 300);
    EXPECT_EQ(r.bottom(), 250);

    // Of the teeth only the upper incisor's tip counts, and only downwards.
    CurvedObject teeth;
    teeth.landmarkIndex = 52;
    CToothObj upper, lower;
    upper.kind = ToothUpperIncisor;
    upper.points[8].pt = CZevraPoint(5000, 400.6);
    upper.points[0].pt = CZevraPoint(-10, -10);
    lower.kind = ToothLowerIncisor;
    lower.points[8].pt = CZevraPoint(50, 600);
    teeth.teeth = {upper, lower};
    t.objects.push_back(teeth);
    r = t.GetBounds();
    EXPECT_EQ(r.left(), 100);
    EXPECT_EQ(r.right(), 300);
    // The upper tip's y of 400.6 gives bottom 400. Its x of 5000, the point at (-10,-10) and the
    // lower incisor's tip widen nothing.
    EXPECT_EQ(r.bottom(), 400);
}

// The click at (50,50) catches the other contour's driven point at (51,49). It does not catch the
// dragged contour's own points or the third contour's anchor at (52,52). Only the contour found is
// marked with dragType PointDriven.
TEST(CurvedObjectInfo, DrivenPointsUnderAClick) {
    CurvedObjectInfo t;
    CurvedObject& dragged = AddCurve(t, ContourOpenCurve, 1, {{0, 0}, {50, 50}, {100, 0}});
    CurvedObject& other = AddCurve(t, ContourOpenCurve, 2, {{10, 80}, {51, 49}, {90, 80}});
    AddCurve(t, ContourOpenCurve, 3, {{52, 52}, {0, 90}}); // an anchor at the click: not driven
    std::vector<drive_point_link> links;
    t.CollectDrivenPointsAt(CZevraPoint(50, 50), &dragged, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].contour, &other);
    EXPECT_EQ(links[0].index, 1);
    EXPECT_EQ(other.dragType, PointDriven);
    EXPECT_EQ(dragged.dragType, kHitNone);
}

// A method name is matched exactly and the first match wins, so the later "Downs" entry and its
// "Later" group are never reached. A null list finds no group.
TEST(CurvedObjectInfo, ResultLookupsAndCurrentTable) {
    CurvedObjectInfo t;
    EXPECT_EQ(t.FindMethodResults("Downs"), nullptr);
    EXPECT_EQ(FindResultGroup(nullptr, "Default"), nullptr);
    t.results.push_back({"Downs", {{"Default", 1, 4, {}}, {"Mine", 2, 4, {}}}});
    t.results.push_back({"Tweed", {{"Default", 3, 4, {}}}});
    t.results.push_back({"Downs", {{"Later", 0, 4, {}}}});
    std::vector<sample_result_desc>* downs = t.FindMethodResults("Downs");
    ASSERT_EQ(downs, &t.results[0].Tables);
    EXPECT_EQ(t.FindMethodResults("downs"), nullptr);
    EXPECT_EQ(FindResultGroup(downs, "Mine"), &t.results[0].Tables[1]);
    EXPECT_EQ(FindResultGroup(downs, "Later"), nullptr);

    // The current table must resolve within the tracing that holds it. A copy points at its own
    // results, and a foreign table or a slot that no longer exists gives null.
    EXPECT_EQ(t.CurrentTable(), nullptr);
    t.SetCurrentTable(&t.results[1].Tables[0]);
    EXPECT_EQ(t.CurrentTable(), &t.results[1].Tables[0]);
    // A copy refers to its own table.
    CurvedObjectInfo copy = t;
    EXPECT_EQ(copy.CurrentTable(), &copy.results[1].Tables[0]);
    // Tables that are not this tracing's, or results rebuilt smaller, give none.
    sample_result_desc foreign;
    t.SetCurrentTable(&foreign);
    EXPECT_EQ(t.CurrentTable(), nullptr);
    copy.results.resize(1);
    EXPECT_EQ(copy.CurrentTable(), nullptr);
}

// The tracing moves from (100,100) to (110,95), so every point, tooth point and the rotation point
// shifts by (10,-5).
TEST(CurvedObjectInfo, TranslateMovesEveryPointAndTheHandles) {
    CurvedObjectInfo t = MakeTracing();
    std::vector<CZevraPoint> expected = AllPoints(t);
    for (CZevraPoint& p : expected)
        p = CZevraPoint(p.x + 10, p.y - 5);
    t.Translate(CZevraPoint(110, 95));
    ExpectSamePoints(AllPoints(t), expected, 1e-12);
    EXPECT_EQ(t.translationPoint, CZevraPoint(110, 95));
    EXPECT_EQ(t.rotationPoint, CZevraPoint(210, 115));
    ExpectPathsFollowPoints(t);
}

TEST(CurvedObjectInfo, RotateFromTheRelativeRecords) {
    struct Case {
        CZevraPoint q;
        bool withScale;
        CZevraPoint expected;
        double factor;
    };
    // Here the translation point is (50,50) and the stored rotation point (60,50). Moving the
    // handle to (50,70) is a 90 degree turn at twice the distance 10, so with scaling the factor
    // is 2 and (60,50) goes to (50,70). rotationPoint itself is only updated by a later
    // UpdateDrive.
    const Case cases[] = {
        {{60, 50}, true, {60, 50}, 1},  // the stored rotation point: nothing moves
        {{50, 60}, false, {50, 60}, 1}, // 90 degrees further round
        {{50, 70}, false, {50, 60}, 1}, // without scaling the distance plays no part
        {{50, 70}, true, {50, 70}, 2},  // twice as far: twice the distance
        {{40, 50}, true, {40, 50}, 1},
    };
    for (const Case& c : cases) {
        CurvedObjectInfo t;
        t.AddLandmark({60, 50}, 9, "P", GroupSkull);
        t.SetTransformPoints(CZevraPoint(50, 50), CZevraPoint(60, 50));
        t.UpdateDrive();
        t.Rotate(c.q, c.withScale);
        const CZevraPoint p = t.objects.front().landmarks[0].pt;
        EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.q.x << "," << c.q.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.q.x << "," << c.q.y;
        EXPECT_EQ(t.rotateScale, c.factor);
        EXPECT_EQ(t.rotationPoint, CZevraPoint(60, 50));
    }

    // Coinciding handles give no ratio: the factor stays 1 and nothing becomes NaN.
    CurvedObjectInfo t = MakeTracing();
    t.SetTransformPoints(CZevraPoint(100, 100), CZevraPoint(100, 100));
    t.ResetPointTypes(PointTranslation);
    t.ResetPointTypes(PointRotation);
    t.UpdateDrive();
    t.Rotate(CZevraPoint(130, 140), true);
    EXPECT_EQ(t.rotateScale, 1.0);
    for (const CZevraPoint& p : AllPoints(t))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(CurvedObjectInfo, RotatingThereAndBackRestoresEveryPoint) {
    struct Case {
        double angle, factor;
        bool withScale;
    };
    const Case cases[] = {{30, 1, false}, {-75.5, 1, false}, {30, 1.5, true}, {170, 0.4, true}};
    for (const Case& c : cases) {
        CurvedObjectInfo t = MakeTracing();
        const std::vector<CZevraPoint> start = AllPoints(t);
        const CZevraPoint centre = t.translationPoint;
        // Turns a point about the translation point, then scales its offset from that centre by
        // the factor.
        auto turned = [&](CZevraPoint from, double angle, double factor) {
            const CZevraPoint r = RotatePoint(from, centre, angle);
            return CZevraPoint(centre.x + (r.x - centre.x) * factor, centre.y + (r.y - centre.y) * factor);
        };
        t.UpdateDrive();
        const CZevraPoint q = turned(t.rotationPoint, c.angle, c.factor);
        t.Rotate(q, c.withScale);
        // The rotation handle itself lands on q.
        EXPECT_NEAR(Distance(t.FindFirstType8Point()->pt, q), 0, 1e-9);
        ExpectPathsFollowPoints(t);

        // The view takes the handles and records again, then turns back.
        t.UpdateDrive();
        EXPECT_NEAR(Distance(t.rotationPoint, q), 0, 1e-9);
        // Turning q back by the opposite angle and the inverse factor gives the first rotation
        // point, so every point should return to where it started.
        t.Rotate(turned(q, -c.angle, 1 / c.factor), c.withScale);
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " factor " << c.factor);
        ExpectSamePoints(AllPoints(t), start, 1e-9);
        ExpectPathsFollowPoints(t);
    }
}

// SetScale takes the polar records at the current positions. Zoom then places every point, both
// handles and the tooth's size from those records at the new zoom.
TEST(CurvedObjectInfo, ZoomPlacesPointsFromTheirPolarRecords) {
    CurvedObjectInfo t = MakeTracing();
    const std::vector<CZevraPoint> start = AllPoints(t);
    const CToothObj& tooth = t.objects.back().teeth[0];
    const int width = tooth.width, height = tooth.height;
    t.SetScale(1.0);

    // Records taken at scale 1 and zoom 1 put every point at twice its distance from the origin at
    // zoom 2, so (100,100) becomes (200,200).
    t.Zoom(2.0);
    std::vector<CZevraPoint> doubled = start;
    for (CZevraPoint& p : doubled)
        p = CZevraPoint(p.x * 2, p.y * 2);
    ExpectSamePoints(AllPoints(t), doubled, 1e-9);
    EXPECT_NEAR(Distance(t.translationPoint, {200, 200}), 0, 1e-9);
    EXPECT_NEAR(Distance(t.rotationPoint, {400, 240}), 0, 1e-9);
    // The tooth's width and height are compared within 1, allowing for rounding.
    EXPECT_NEAR(tooth.width, 2 * width, 1);
    EXPECT_NEAR(tooth.height, 2 * height, 1);
    ExpectPathsFollowPoints(t);

    t.Zoom(1.0);
    ExpectSamePoints(AllPoints(t), start, 1e-9);
    // Back at zoom 1 the width equals its starting value exactly.
    EXPECT_EQ(tooth.width, width);

    // Records taken at view zoom 4 for a tracing at scale 2 hold the positions at zoom 2.
    t.scale = 2.0;
    t.SetScale(4.0);
    t.Zoom(4.0);
    ExpectSamePoints(AllPoints(t), start, 1e-9);
    // The records were taken at zoom 4, so zoom 2 places every point at half its starting distance
    // from the origin.
    t.Zoom(2.0);
    std::vector<CZevraPoint> halved = start;
    for (CZevraPoint& p : halved)
        p = CZevraPoint(p.x / 2, p.y / 2);
    ExpectSamePoints(AllPoints(t), halved, 1e-9);

    // A zero zoom keeps the records; a zero scale still places every point somewhere finite.
    t.SetScale(0);
    // SetScale(0) left the records as they were, so zoom 4 again gives the starting positions.
    t.Zoom(4.0);
    ExpectSamePoints(AllPoints(t), start, 1e-9);
    t.scale = 0;
    t.Zoom(3.0);
    for (const CZevraPoint& p : AllPoints(t))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}
