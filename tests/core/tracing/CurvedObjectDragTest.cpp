/*
 * Tests CurvedObject::DrivePoints as one point of a tracing is dragged step by step. Drag sets the
 * contour's drag type and index, then calls DrivePoints once per position, and only the first call
 * is flagged as the first step. The cases show several behaviours. A dragged anchor carries the
 * driven points between it and the nearest anchors, while a dragged driven point moves alone.
 * Driven points of other contours that lie on a driven point follow it. Lines are rebuilt with
 * their extensions, and the Sella landmark and the tracing handles move whole contours. Outlines
 * and records are redone as points move.
 */
#include "core/tracing/CurvedObject.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tolerance for positions the cases work out exactly, leaving room only for rounding.
constexpr double kExact = 1e-9;

// SetName fills the point's fixed name field, the same way a traced point gets its name.
AnchorPoint MakePoint(CZevraPoint pt, int type, const QString& name = QString()) {
    AnchorPoint p;
    p.pt = pt;
    p.type = type;
    p.SetName(name);
    return p;
}

// The outline is built before the contour is added. The reference returned is to the tracing's own
// copy, so later drags act on the contour the tracing holds.
CurvedObject& AddCurve(CurvedObjectInfo& t, int kind, const std::vector<std::pair<CZevraPoint, int>>& pts) {
    CurvedObject c;
    c.kind = kind;
    for (const auto& [pt, type] : pts)
        c.points.push_back(MakePoint(pt, type));
    c.RebuildPath();
    t.objects.push_back(c);
    return t.objects.back();
}

void ExpectAt(CZevraPoint actual, CZevraPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kExact) << what;
    EXPECT_NEAR(actual.y, expected.y, kExact) << what;
}

// Drags the contour's point at `index` (of its hit type) through the positions, the first one
// being the first step.
void Drag(CurvedObjectInfo& t, CurvedObject& c, int type, int index, const std::vector<CZevraPoint>& steps,
          double zoom = 1.0) {
    // DrivePoints reads the drag type and index, so they must be set before the first call.
    c.dragType = type;
    c.dragIndex = index;
    // Only the first call is flagged as the first step, and the zoom is passed unchanged to every
    // call.
    for (size_t i = 0; i < steps.size(); ++i)
        c.DrivePoints(&t, 1, steps[i], i == 0, zoom, false);
}

} // namespace

// Dragging anchor B turns and scales each driven point about the nearest anchor on its side, so
// each keeps its place relative to those anchors.
TEST(CurvedObjectDrag, AnchorCarriesItsDrivenPoints) {
    // Curve: fixed anchor A (0,0), driven points, dragged anchor B (10,0), driven, anchor (30,0).
    struct Case {
        const char* what;
        std::vector<CZevraPoint> steps;
        CZevraPoint before; // where the driven point between A and B ends
        CZevraPoint after;  // where the driven point between B and the next anchor ends
    };
    // In the quarter turn, B goes from (10,0) to (0,10) about A at the same distance, so (5,0)
    // turns to (0,5). About (30,0), B's offset (-20,0) becomes (-30,10), and the point at (20,0)
    // sat halfway, so it goes to (30,0) + (-15,5) = (15,5). When doubled, B reaches (20,0): (5,0)
    // goes to (10,0), and the offset (-20,0) becomes (-10,0), so (20,0) goes to (25,0). When B's
    // only step is its own position, nothing moves.
    const Case cases[] = {
        {"a quarter turn about A", {{10, 0}, {3, 4}, {0, 10}}, {0, 5}, {15, 5}},
        {"twice the distance from A", {{10, 0}, {20, 0}}, {10, 0}, {25, 0}},
        {"first step only", {{10, 0}}, {5, 0}, {20, 0}},
    };
    for (const Case& c : cases) {
        CurvedObjectInfo t;
        CurvedObject& curve = AddCurve(t, ContourOpenCurve,
                                       {{{0, 0}, PointAnchor},
                                        {{5, 0}, PointDriven},
                                        {{10, 0}, PointAnchor},
                                        {{20, 0}, PointDriven},
                                        {{30, 0}, PointAnchor}});
        // Index 2 is anchor B among the five curve points.
        Drag(t, curve, PointAnchor, 2, c.steps);
        ExpectAt(curve.points[0].pt, {0, 0}, c.what);
        ExpectAt(curve.points[1].pt, c.before, c.what);
        ExpectAt(curve.points[2].pt, c.steps.back(), c.what);
        ExpectAt(curve.points[3].pt, c.after, c.what);
        ExpectAt(curve.points[4].pt, {30, 0}, c.what);
        EXPECT_FALSE(curve.path.isEmpty());
        // The outline passes through the new positions, and the moved points' records are new.
        EXPECT_EQ(QPointF(curve.path.elementAt(0)), QPointF(0, 0));
        // After the drag, the driven point's relative distance and B's polar distance equal their
        // distances from the origin. This holds at the new positions, not the old ones.
        EXPECT_NEAR(curve.points[1].relDist, Distance(CZevraPoint(), curve.points[1].pt), kExact) << c.what;
        EXPECT_NEAR(curve.points[2].polarDist, Distance(CZevraPoint(), curve.points[2].pt), kExact) << c.what;
    }
}

TEST(CurvedObjectDrag, WithoutAFixedAnchorDrivenPointsTranslate) {
    CurvedObjectInfo t;
    CurvedObject& curve = AddCurve(
        t, ContourClosedCurve,
        {{{-5, 0}, PointDriven}, {{0, 0}, PointAnchor}, {{5, 0}, PointDriven}, {{10, 0}, PointAnchor}});
    // The anchor at (0,0) moves by (3,4). Point 2 lies halfway from (10,0) to it, so it goes
    // halfway along the new offset (-7,4), which is (6.5,2).
    Drag(t, curve, PointAnchor, 1, {{0, 0}, {3, 4}});
    ExpectAt(curve.points[0].pt, {-2, 4}, "no anchor before: moved by the offset");
    // After it the fixed anchor (10,0): the point halfway stays halfway.
    ExpectAt(curve.points[2].pt, {6.5, 2}, "about the next anchor");
}

// Dragging a driven point moves only that point. A driven point of another contour lying on it
// follows only when an anchor is later dragged and carries the first one along.
TEST(CurvedObjectDrag, DrivenPointMovesAloneAndLinkedPointsFollow) {
    CurvedObjectInfo t;
    CurvedObject& curve =
        AddCurve(t, ContourOpenCurve, {{{0, 0}, PointAnchor}, {{5, 0}, PointDriven}, {{10, 0}, PointAnchor}});
    // Another contour whose driven point lies on the first one's driven point.
    CurvedObject& other = AddCurve(t, ContourOpenCurve,
                                   {{{5, -10}, PointAnchor}, {{5, 0}, PointDriven}, {{5, 10}, PointAnchor}});

    // Here the target is the driven point itself, so it goes straight to (6,3) and nothing else
    // moves.
    Drag(t, curve, PointDriven, 1, {{5, 0}, {6, 3}});
    ExpectAt(curve.points[1].pt, {6, 3}, "dragged driven point");
    ExpectAt(curve.points[0].pt, {0, 0}, "neighbour");
    ExpectAt(curve.points[2].pt, {10, 0}, "neighbour");
    ExpectAt(other.points[1].pt, {5, 0}, "a dragged driven point takes nothing along");

    // Dragging the anchor: the linked driven point follows at every later step, and keeps its
    // records and outline up to date although its contour never had a first step.
    curve.points[1].pt = CZevraPoint(5, 0);
    // The driven point is first put back at (5,0), onto the other contour's driven point. The
    // anchor then goes out to (20,0) and round to (0,10), which is a quarter turn about (0,0) at
    // the starting distance 10, so (5,0) ends at (0,5).
    Drag(t, curve, PointAnchor, 2, {{10, 0}, {20, 0}, {0, 10}});
    ExpectAt(curve.points[1].pt, {0, 5}, "driven point");
    ExpectAt(other.points[1].pt, {0, 5}, "linked point");
    ExpectAt(other.points[0].pt, {5, -10}, "the linked contour's anchor stays");
    EXPECT_NEAR(other.points[1].relDist, 5, kExact);
    // An open curve's elements are the move-to and then the first segment's two controls, so
    // element 3 is that segment's end, the second curve point.
    EXPECT_EQ(QPointF(other.path.elementAt(3)), QPointF(0, 5)) << "the linked outline is rebuilt";
}

// For a polyline in these cases, a point before and a point after the two anchors lie on the line
// through them. extStart and extEnd are fractions of the anchors' distance.
TEST(CurvedObjectDrag, StraightLineIsRebuiltWithItsExtensions) {
    struct Case {
        double extStart, extEnd;
        std::vector<std::pair<CZevraPoint, int>> points;
        int dragIndex;
        CZevraPoint to;
        std::vector<CZevraPoint> expected;
    };
    // In the second case the anchors become (0,2) and (4,4), so the line's vector is (4,2). The
    // start becomes (0,2) - 0.5·(4,2) = (-2,1), and the end becomes (4,4) + 0.25·(4,2) = (5,4.5).
    // In the first case, 0.2 · 10 puts the start at (-2,0).
    const Case cases[] = {
        {0.2,
         0,
         {{{9, 9}, PointUnset}, {{0, 0}, PointAnchor}, {{8, 0}, PointAnchor}},
         2,
         {10, 0},
         {{-2, 0}, {0, 0}, {10, 0}}},
        {0.5,
         0.25,
         {{{0, 0}, PointUnset}, {{0, 0}, PointAnchor}, {{4, 4}, PointAnchor}, {{0, 0}, PointUnset}},
         1,
         {0, 2},
         {{-2, 1}, {0, 2}, {4, 4}, {5, 4.5}}},
        // Fewer points than the line needs: only those that exist are written.
        {0.5, 0.5, {{{0, 0}, PointAnchor}, {{10, 0}, PointAnchor}}, 1, {20, 0}, {{-10, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        CurvedObjectInfo t;
        CurvedObject& line = AddCurve(t, ContourPolyline, c.points);
        line.extStart = c.extStart;
        line.extEnd = c.extEnd;
        // The hit type passed to the drag is the dragged point's own type.
        Drag(t, line, c.points[c.dragIndex].second, c.dragIndex, {c.to});
        ASSERT_EQ(line.points.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectAt(line.points[i].pt, c.expected[i], std::to_string(i));
        // The rebuilt outline has one element per point: a move-to followed by line-tos.
        EXPECT_EQ(line.path.elementCount(), static_cast<int>(c.expected.size()));
    }
}

// Dragging landmark S (index 6) moves the contour whose landmarkIndex is 6 by the same offset. Any
// driven point of another contour lying on that contour moves with it.
TEST(CurvedObjectDrag, SellaLandmarkCarriesTheSellaContour) {
    CurvedObjectInfo t;
    t.AddLandmark(CZevraPoint(50, 50), 6, QStringLiteral("S"), 8);
    CurvedObject& s = t.objects.back();
    CurvedObject& sella = AddCurve(
        t, ContourOpenCurve, {{{40, 60}, PointAnchor}, {{50, 65}, PointDriven}, {{60, 60}, PointAnchor}});
    sella.landmarkIndex = 6;
    CurvedObject& other = AddCurve(
        t, ContourOpenCurve, {{{0, 0}, PointAnchor}, {{60, 60}, PointDriven}, {{100, 100}, PointAnchor}});
    // The steps add up to an offset of (5,-3) from the start, which moves (40,60) to (45,57) and
    // (60,60) to (65,57).
    Drag(t, s, PointLandmark, 0, {{50, 50}, {52, 51}, {55, 47}});
    ExpectAt(s.landmarks[0].pt, {55, 47}, "S");
    ExpectAt(sella.points[0].pt, {45, 57}, "Sella contour");
    ExpectAt(sella.points[1].pt, {55, 62}, "Sella contour");
    ExpectAt(sella.points[2].pt, {65, 57}, "Sella contour");
    ExpectAt(other.points[1].pt, {65, 57}, "driven point lying on the Sella contour");
    // The contour keeps the drag type and index it was given after the steps end.
    EXPECT_EQ(s.dragIndex, 0);
    EXPECT_EQ(s.dragType, PointLandmark);

    // Any other landmark moves alone; a contour holding curve points too keeps its outline.
    CurvedObject& mixed = AddCurve(t, ContourOpenCurve, {{{0, 0}, PointAnchor}, {{10, 10}, PointAnchor}});
    mixed.landmarks.push_back(MakePoint({5, 0}, PointLandmark, QStringLiteral("Go")));
    Drag(t, mixed, PointLandmark, 0, {{5, 0}, {6, 1}});
    ExpectAt(mixed.landmarks[0].pt, {6, 1}, "landmark");
    ExpectAt(sella.points[0].pt, {45, 57}, "Sella stays");
    EXPECT_FALSE(mixed.path.isEmpty());
}

// Landmark 1 becomes the translation handle and landmark 2 the rotation handle. UpdateDrive then
// takes the records that handle drags place points from.
TEST(CurvedObjectDrag, TracingHandlesAndOutOfRangeIndexes) {
    CurvedObjectInfo t;
    t.AddLandmark(CZevraPoint(10, 10), 1, QStringLiteral("T"), 8);
    t.AddLandmark(CZevraPoint(30, 10), 2, QStringLiteral("R"), 8);
    t.SetPointType(1, PointTranslation);
    t.SetPointType(2, PointRotation);
    CurvedObject& curve = AddCurve(t, ContourOpenCurve, {{{20, 20}, PointAnchor}, {{40, 20}, PointAnchor}});
    t.UpdateDrive();
    CurvedObject& handle = t.objects.front();

    // Moving the translation handle from (10,10) to (15,12) moves every point by (5,2), so (40,20)
    // goes to (45,22). The tracing's scale takes the zoom 2.0.
    Drag(t, handle, PointTranslation, 0, {{15, 12}}, 2.0);
    ExpectAt(handle.landmarks[0].pt, {15, 12}, "translation handle");
    ExpectAt(curve.points[1].pt, {45, 22}, "whole tracing moved");
    EXPECT_EQ(t.scale, 2.0);
    EXPECT_NEAR(curve.points[1].polarDist, Distance(CZevraPoint(), curve.points[1].pt), kExact);

    // A quarter turn about the translation point.
    Drag(t, t.objects.front(), PointRotation, 0, {{15, 32}}, 2.0);
    ExpectAt(curve.points[0].pt, {5, 22}, "turned");

    // Indexes outside their vectors change nothing.
    const CZevraPoint before = curve.points[0].pt;
    // Index 7 is past the end of the curve points, the landmarks and the teeth alike. Each hit
    // type is tried with it and nothing moves.
    for (int type : {PointAnchor, PointLandmark, PointToothTranslation}) {
        Drag(t, curve, type, 7, {{0, 0}, {1, 1}});
        ExpectAt(curve.points[0].pt, before, "out of range");
    }
    // With no tracing given, DrivePoints leaves every point where it was.
    curve.DrivePoints(nullptr, 1, CZevraPoint(1, 1), true, 1, false);
    ExpectAt(curve.points[0].pt, before, "no tracing");
}
