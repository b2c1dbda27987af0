/*
 * Tests for CurvedObject: the defaults of a new contour, what copying keeps and drops, point and
 * outline hit tests, and the rules for deleting and inserting curve points. Curves come from
 * MakeCurve, which calls RebuildPath after filling points so that path matches the points before
 * any check reads it. Expected outlines are drawn separately with AddCardinalCurve and compared
 * for equality. The hit tests report through the object's own fields (dragIndex, hitName,
 * hitLandmark), so each case first sets dragIndex to -7 to see whether the call wrote it.
 */
#include "core/tracing/CurvedObject.h"
#include "core/tracing/CardinalSpline.h"

#include <gtest/gtest.h>

namespace {

AnchorPoint MakePoint(CZevraPoint pt, int type, const QString& name = QString(), int index = 0) {
    AnchorPoint p;
    p.pt = pt;
    p.type = type;
    p.index = index;
    p.SetName(name);
    return p;
}

// Any point beyond the end of types gets PointAnchor, so an empty list makes every point an
// anchor. RebuildPath runs last so that path covers every pushed point.
CurvedObject MakeCurve(int kind, const std::vector<CZevraPoint>& pts, const std::vector<int>& types = {}) {
    CurvedObject c;
    c.kind = kind;
    for (size_t i = 0; i < pts.size(); ++i)
        c.points.push_back(MakePoint(pts[i], i < types.size() ? types[i] : PointAnchor));
    c.RebuildPath();
    return c;
}

// Places the translation point at points[0], the rotation point at points[6] and three landmarks
// at points[7] to points[9]. The hit test below reports these as the tooth translation, rotation
// and landmark 1 to 3 kinds.
CToothObj ToothAt(CZevraPoint translation, CZevraPoint rotation, CZevraPoint l1, CZevraPoint l2,
                  CZevraPoint l3) {
    CToothObj t;
    t.kind = ToothUpperIncisor;
    t.points[0].pt = translation;
    t.points[6].pt = rotation;
    t.points[7].pt = l1;
    t.points[8].pt = l2;
    t.points[9].pt = l3;
    return t;
}

} // namespace

// A new contour's defaults come first. The contour is then filled with drag, hit, move and link
// state, and the test checks that both the copy constructor and operator= keep geometry and
// selection but come back with that transient state reset.
TEST(CurvedObject, NewContourAndCopiesDuringADrag) {
    CurvedObject c;
    EXPECT_EQ(c.kind, ContourUnset);
    EXPECT_EQ(c.groupMask, 31);
    EXPECT_EQ(c.modeMask, 1);
    EXPECT_EQ(c.lineId, 0x7FFFFF);
    EXPECT_EQ(c.landmarkIndex, 0xFFFF);
    EXPECT_EQ(c.hitLandmark, 0xFFFF);
    EXPECT_TRUE(c.path.isEmpty());
    EXPECT_EQ(c.path.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(c.pen.color().rgba(), 0xFF3CB371u);
    EXPECT_EQ(c.pen.widthF(), 4);

    CurvedObject other;
    c = MakeCurve(ContourOpenCurve, {{0, 0}, {10, 5}, {20, 0}});
    c.teeth.push_back(CToothObj());
    c.extStart = 0.25;
    c.dragIndex = 2;
    c.dragType = PointAnchor;
    c.selectedIndex = 1;
    c.selectedType = PointDriven;
    c.hitName = "S";
    c.hitLandmark = 6;
    c.movedOrigin = CZevraPoint(3, 3);
    // The move refers to other, so any copy that kept it would share a pointer to a different
    // contour. The copies must have empty move lists and a null linkedContour.
    c.beforeMoves.push_back(drive_point_move{{1, 1}, 1, 2.0, 45.0, {{0, &other}}});
    c.afterMoves = c.beforeMoves;
    c.linkedMoves = c.beforeMoves;
    c.refreshList = {1, 2};
    c.linkedContour = &other;
    c.toothRefPoint = CZevraPoint(9, 9);

    CurvedObject assigned;
    assigned = c;
    // The heap copy exercises the copy constructor and the stack copy exercises assignment. Only
    // the heap copy is deleted.
    for (const CurvedObject* copy : {new CurvedObject(c), &assigned}) {
        EXPECT_EQ(copy->kind, ContourOpenCurve);
        EXPECT_EQ(copy->points.size(), 3u);
        EXPECT_EQ(copy->teeth.size(), 1u);
        EXPECT_EQ(copy->extStart, 0.25);
        EXPECT_EQ(copy->dragIndex, 2);
        EXPECT_EQ(copy->dragType, PointAnchor);
        EXPECT_EQ(copy->selectedIndex, 1);
        EXPECT_EQ(copy->selectedType, PointDriven);
        EXPECT_EQ(copy->path, c.path);
        EXPECT_TRUE(copy->hitName.isEmpty());
        EXPECT_EQ(copy->hitLandmark, 0xFFFF);
        EXPECT_EQ(copy->movedOrigin, CZevraPoint());
        EXPECT_EQ(copy->toothRefPoint, CZevraPoint());
        EXPECT_TRUE(copy->beforeMoves.empty());
        EXPECT_TRUE(copy->afterMoves.empty());
        EXPECT_TRUE(copy->linkedMoves.empty());
        EXPECT_TRUE(copy->refreshList.empty());
        EXPECT_EQ(copy->linkedContour, nullptr);
        if (copy != &assigned)
            delete copy;
    }
    // Each copy owns its outline.
    assigned.path.lineTo(100, 100);
    EXPECT_NE(assigned.path, c.path);
}

// A landmark and a curve point share (10, 10), and the landmark is reported. The first tooth's
// translation point is one unit from its rotation point, and the translation point is reported.
TEST(CurvedObject, HitTestOrderAndHitResult) {
    CurvedObject c;
    c.landmarks.push_back(MakePoint({10, 10}, PointLandmark, "S", 6));
    c.points.push_back(MakePoint({10, 10}, PointAnchor, "Sella_0", 6));
    c.points.push_back(MakePoint({50, 50}, PointDriven, "Drive", 12));
    c.points.push_back(MakePoint({70, 70}, PointUnset, "unset", 3));
    c.teeth.push_back(ToothAt({100, 100}, {100, 101}, {200, 200}, {210, 200}, {220, 200}));
    c.teeth.push_back(ToothAt({300, 300}, {300, 320}, {310, 300}, {320, 300}, {330, 300}));

    struct Case {
        CZevraPoint click;
        int kind, index;
        const char* name;
        int landmark;
    };
    // (13, 13) lies about 4.24 from the landmark and hits, while the miss at (6, 10) lies exactly
    // 4 away, so the pick tolerance works per axis rather than as a radius.
    const Case cases[] = {
        {{13, 13}, PointLandmark, 0, "S", 6},        // the landmark wins over the curve point
        {{53, 47}, PointDriven, 1, "Drive", 0xFFFF}, // a curve point never reports its index
        {{100, 100}, PointToothTranslation, 0, "Tooth Translation Point", 0xFFFF}, // wins over [6]
        {{300, 321}, PointToothRotation, 1, "Tooth Rotation Point", 0xFFFF},
        {{211, 201}, PointToothLandmark2, 0, "U1", 58},
        {{332, 299}, PointToothLandmark3, 1, "U1A", 59},
        {{197, 200}, PointToothLandmark1, 0, "SPr", 56},
    };
    for (const Case& k : cases) {
        c.dragIndex = -7;
        c.hitName.clear();
        // The return value is the kind of point hit. dragIndex, hitName and hitLandmark carry its
        // index, name and landmark number, and the click's x labels a failing case.
        EXPECT_EQ(c.HitTestPoints(k.click), k.kind) << k.click.x;
        EXPECT_EQ(c.dragIndex, k.index) << k.click.x;
        EXPECT_EQ(c.hitName, QString::fromLatin1(k.name)) << k.click.x;
        EXPECT_EQ(c.hitLandmark, k.landmark) << k.click.x;
    }
    // A miss and a point of type 0 leave the hit index alone.
    for (CZevraPoint miss : {CZevraPoint(6, 10), CZevraPoint(70, 70), CZevraPoint(500, 500)}) {
        // (70, 70) sits exactly on the PointUnset point and still misses.
        c.dragIndex = -7;
        EXPECT_EQ(c.HitTestPoints(miss), kHitNone);
        EXPECT_EQ(c.dragIndex, -7);
    }
}

// The open curve lies along y = 0 with the default pen width 4. Clicks 1.5 and 1.9 off it hit and
// 2.5 misses, and (250, 0) past its end misses. (-3.5, 3.5) beside the first point hits, while
// (-6.5, 0) does not.
TEST(CurvedObject, OutlineHitTestUsesThePenWidth) {
    CurvedObject c = MakeCurve(ContourOpenCurve, {{0, 0}, {100, 0}, {200, 0}});
    struct Case {
        CZevraPoint click;
        bool hit;
    };
    const Case cases[] = {{{50, 1.5}, true},  {{150, -1.9}, true}, {{50, 2.5}, false}, {{250, 0}, false},
                          {{-6.5, 0}, false}, {{-3.5, 3.5}, true}}; // the last by the point square
    for (const Case& k : cases)
        EXPECT_EQ(c.HitTest(k.click), k.hit) << k.click.x << "," << k.click.y;

    // A closed curve is hit on its outline, not inside.
    CurvedObject ring = MakeCurve(ContourClosedCurve, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The centre is 50 from every side and misses. (50, -12.5) is on the spline, which bows 12.5
    // outside the square between (0, 0) and (100, 0).
    EXPECT_FALSE(ring.HitTest(CZevraPoint(50, 50)));
    EXPECT_TRUE(ring.HitTest(CZevraPoint(50, -12.5)));
}

// The table pins these outcomes: an empty list and out-of-range indices are refused, and two
// driven points are refused while a lone anchor may go. An end point is refused beside an anchor
// ({A, A, A} at 0, {A, A, D} at 2) and allowed beside a driven point, and a middle point is
// allowed even between anchors.
TEST(CurvedObject, CanDeleteCurvePoint) {
    const int A = PointAnchor, D = PointDriven;
    struct Case {
        std::vector<int> types;
        int index;
        bool can;
    };
    const Case cases[] = {
        {{}, 0, false},       {{A, D, A}, 3, false}, {{A, D, A}, -1, false}, {{D, D}, 0, false},
        {{D, D, D}, 0, true}, {{D, D, D}, 2, true},  {{A, D, A}, 0, true},   {{A, A, A}, 0, false},
        {{A, D, A}, 2, true}, {{A, A, D}, 2, false}, {{A, A, A}, 1, true},   {{A}, 0, true},
    };
    for (const Case& k : cases) {
        CurvedObject c;
        for (int type : k.types)
            c.points.push_back(MakePoint({0, 0}, type));
        // The method takes no argument, so the candidate index goes in through dragIndex.
        c.dragIndex = k.index;
        EXPECT_EQ(c.CanDeleteCurvePoint(), k.can) << k.types.size() << " points, index " << k.index;
    }
}

// Each refused delete must leave both the point count and path exactly as they were. A successful
// delete must rebuild path from the remaining points.
TEST(CurvedObject, DeleteAnchorPointRebuildsTheCurve) {
    CurvedObject c = MakeCurve(ContourOpenCurve, {{0, 0}, {50, 30}, {100, 0}, {150, 30}, {200, 0}},
                               {PointAnchor, PointDriven, PointAnchor, PointDriven, PointAnchor});
    c.points[3].SetName("Basion_1");
    const QPainterPath before = c.path;

    c.dragIndex = 3;
    EXPECT_FALSE(c.DeleteAnchorPoint()); // protected name
    c.dragIndex = 0;
    // Making point 1 an anchor puts point 0 at an end beside an anchor, like the refused {A, A, A}
    // case above.
    c.points[1].type = PointAnchor;
    EXPECT_FALSE(c.DeleteAnchorPoint()); // the first point, next to an anchor
    c.dragIndex = 9;
    EXPECT_FALSE(c.DeleteAnchorPoint());
    EXPECT_EQ(c.points.size(), 5u);
    EXPECT_EQ(c.path, before);

    c.dragIndex = 2;
    EXPECT_TRUE(c.DeleteAnchorPoint());
    ASSERT_EQ(c.points.size(), 4u);
    QPainterPath expected;
    // false draws an open spline to match ContourOpenCurve; the ring below passes true.
    AddCardinalCurve(expected, {{0, 0}, {50, 30}, {150, 30}, {200, 0}}, false);
    EXPECT_EQ(c.path, expected);

    CurvedObject ring = MakeCurve(ContourClosedCurve, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    ring.dragIndex = 1;
    // Removing (100, 0) leaves three points, which still close into a loop.
    EXPECT_TRUE(ring.DeleteAnchorPoint());
    QPainterPath closed;
    AddCardinalCurve(closed, {{0, 0}, {100, 100}, {0, 100}}, true);
    EXPECT_EQ(ring.path, closed);
}

// A successful insert puts a PointDriven point named "Drive" exactly at the click and returns its
// position through index. A refused one leaves index at -1.
TEST(CurvedObject, InsertDrivePointIntoTheSegmentUnderTheClick) {
    struct Case {
        int kind;
        std::vector<CZevraPoint> pts;
        CZevraPoint click;
        bool inserted;
        int index;
    };
    // (250, 10) is the midpoint of the open curve's segment from point 2 to point 3, so the new
    // point takes index 3. (251, 11.5) is about 1.5 off it and still counts. On the ring, (50,
    // -12.5) lies between points 0 and 1 and takes index 1, and (112.5, 50) lies between points 1
    // and 2 and takes index 2.
    const Case cases[] = {
        // Mid-segment points of the splines, worked out from their control points.
        {ContourOpenCurve, {{0, 0}, {100, 20}, {200, 0}, {300, 20}, {400, 0}}, {250, 10}, true, 3},
        {ContourOpenCurve, {{0, 0}, {100, 20}, {200, 0}, {300, 20}, {400, 0}}, {251, 11.5}, true, 3},
        {ContourClosedCurve, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {50, -12.5}, true, 1},
        {ContourClosedCurve, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {112.5, 50}, true, 2},
        // The segment that closes the curve lies after its last point.
        {ContourClosedCurve, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {-12.5, 50}, false, -1},
        {ContourPolyline, {{0, 0}, {100, 0}}, {50, 0}, false, -1},
        {ContourOpenCurve, {{0, 0}}, {0, 0}, false, -1}, // no outline
    };
    for (const Case& k : cases) {
        CurvedObject c = MakeCurve(k.kind, k.pts);
        int index = -1;
        EXPECT_EQ(c.InsertDrivePoint(k.click, index), k.inserted) << k.click.x << "," << k.click.y;
        EXPECT_EQ(index, k.index);
        // The count grows by one only on success, so a refused insert changes nothing.
        EXPECT_EQ(c.points.size(), k.pts.size() + (k.inserted ? 1 : 0));
        if (k.inserted) {
            const AnchorPoint& p = c.points[index];
            EXPECT_EQ(p.Name(), QStringLiteral("Drive"));
            EXPECT_EQ(p.type, PointDriven);
            EXPECT_EQ(p.pt, k.click);
        }
    }
}

// (10.09, 9.91) is 0.09 off point 1 on each axis and matches it, while (9.85, 10) is 0.15 off on x
// and misses. ContainsIndex is a membership test, and an empty list contains nothing.
TEST(CurvedObject, FindCurvePointAtAndContainsIndex) {
    CurvedObject c = MakeCurve(ContourOpenCurve, {{0, 0}, {10, 10}, {10.05, 10.05}});
    int index = -1;
    EXPECT_TRUE(c.FindCurvePointAt(QPointF(10.09, 9.91), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(c.FindCurvePointAt(QPointF(9.85, 10), index));
    EXPECT_TRUE(CurvedObject::ContainsIndex({4, 2, 9}, 9));
    EXPECT_FALSE(CurvedObject::ContainsIndex({}, 0));
}
