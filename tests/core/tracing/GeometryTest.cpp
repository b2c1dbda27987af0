/*
 * Table-driven tests for the tracing geometry helpers: direction and line angles, distances and
 * perpendicular feet, polar placement, rotation, line intersection, angles between lines, ray
 * comparison, line extension and point-on-segment checks. Several cases pin the guards for
 * near-zero lengths and denominators, where a squared length or slope difference below a floor is
 * replaced by 1e-6, so degenerate input still yields finite numbers. The CZevraPoint functions are
 * held to kExact; the QPointF variants are held only to 1e-6.
 */
#include "core/tracing/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tolerance for results that should equal a closed-form value up to rounding.
constexpr double kExact = 1e-12;

void ExpectPoint(CZevraPoint actual, CZevraPoint expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

} // namespace

TEST(Geometry, DirectionAngleByQuadrantTieAndFloor) {
    struct Case {
        CZevraPoint from, to;
        double angle;
    };
    // For (-0.0003, 0.0004) the squared length is 2.5e-7, below the floor, so the sine is 0.0004 /
    // 0.001 = 0.4. asin gives 23.578, and the second quadrant makes it 180 - 23.578 = 156.422.
    const Case cases[] = {
        {{0, 0}, {5, 0}, 0},
        {{0, 0}, {0, 5}, 90},
        {{0, 0}, {-5, 0}, 180},
        {{0, 0}, {0, -5}, 270},
        {{0, 0}, {5, 5}, 45},
        {{0, 0}, {-5, 5}, 135},
        {{0, 0}, {-5, -5}, 225},
        {{0, 0}, {5, -5}, 315},
        {{3, 3}, {3, 3}, 0},
        {{10, 20}, {13, 24}, 53.13010235415598},
        // Below the floor the squared length counts as 1e-6: asin(0.0001 / 0.001) = asin(0.1).
        {{0, 0}, {0.0001, 0.0001}, 5.739170477266787},
        {{0, 0}, {-0.0003, 0.0004}, 156.42182152179817},
        // 360 minus a vanishing angle rounds to 360 and must come back as 0.
        {{0, 0}, {1, -1e-20}, 0},
    };
    for (const Case& c : cases) {
        const double a = DirectionAngle(c.from, c.to);
        EXPECT_NEAR(a, c.angle, kExact) << c.to.x << "," << c.to.y;
        // Every case checks the range, including the one whose raw value rounds to 360.
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 360);
    }
}

// The expected values match asin(dy / length) for the horizontal angle and asin(dx / length) for
// the vertical one, so both keep a sign. (-3, 4) gives asin(0.8) = 53.13 and asin(-0.6) = -36.87.
// The tiny last case uses the floored length 0.001, giving asin(-0.4) and asin(0.3).
TEST(Geometry, LineAnglesKeepTheirSign) {
    struct Case {
        CZevraPoint a, b;
        double horizontal, vertical;
    };
    const Case cases[] = {
        {{0, 0}, {-5, 5}, 45, -45},
        {{0, 0}, {5, -5}, -45, 45},
        {{0, 0}, {5, 5}, 45, 45},
        {{0, 0}, {-3, 4}, 53.13010235415598, -36.86989764584402},
        {{0, 0}, {0, -7}, -90, 0},
        {{2, 2}, {2, 2}, 0, 0},
        {{0, 0}, {0.0003, -0.0004}, -23.578178478201835, 17.457603123722095},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LineAngleToHorizontal(c.a, c.b), c.horizontal, kExact) << c.b.x << "," << c.b.y;
        EXPECT_NEAR(LineAngleToVertical(c.a, c.b), c.vertical, kExact) << c.b.x << "," << c.b.y;
    }
}

// For the short line the floor also moves the foot: the projection factor becomes (5 × 0.0001) /
// 1e-6 = 500, which puts the foot at 500 × 0.0001 = 0.05 instead of 5.
TEST(Geometry, DistancesToLinesAndFeet) {
    struct Case {
        CZevraPoint p, a, b;
        double distance;
        CZevraPoint foot;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0}, {10, 0}, 5, {5, 0}},
        {{3, 4}, {0, 0}, {10, 0}, 4, {3, 0}},
        {{0, 0}, {0, 10}, {10, 0}, 7.071067811865475, {5, 5}},
        // A line of two equal points: the floored denominator gives distance 0 and the origin.
        {{7, 7}, {2, 3}, {2, 3}, 0, {0, 0}},
        // A line shorter than the floor: a = 0, b = 0.0001, |b * 3| / sqrt(1e-6) = 0.3.
        {{5, 3}, {0, 0}, {0.0001, 0}, 0.3, {0.05, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PointToLineDistance(c.p, c.a, c.b), c.distance, kExact) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(PointToLineDistanceF(c.p.ToPointF(), c.a.ToPointF(), c.b.ToPointF()), c.distance, 1e-6);
        ExpectPoint(PerpendicularFoot(c.p, c.a, c.b), c.foot, kExact, "foot");
        const QPointF f = PerpendicularFootF(c.p.ToPointF(), c.a.ToPointF(), c.b.ToPointF());
        EXPECT_NEAR(f.x(), c.foot.x, 1e-6);
        EXPECT_NEAR(f.y(), c.foot.y, 1e-6);
    }
}

// In PolarPoint, 90 degrees adds to y. RotatePoint turns (10, 0) by 90 onto (0, 10) in the same
// sense. With -90, the offset (2, 3) from the centre becomes (3, -2), which lands at (4, -1).
TEST(Geometry, PointsDistancesPolarPlacementAndRotation) {
    ExpectPoint(MidPoint({1, 2}, {4, -6}), {2.5, -2}, 0, "mid");
    ExpectPoint(AddPoints({1, 2}, {4, -6}), {5, -4}, 0, "add");
    EXPECT_EQ(Distance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(Distance({2, 2}, {2, 2}), 0);
    EXPECT_EQ(DistanceF(QPointF(1, 1), QPointF(4, 5)), 5);

    struct Polar {
        CZevraPoint origin;
        double angle, distance;
        CZevraPoint expected;
    };
    const Polar polars[] = {
        {{10, 20}, 0, 5, {15, 20}},   {{10, 20}, 90, 5, {10, 25}},          {{10, 20}, 180, 2, {8, 20}},
        {{10, 20}, 270, 3, {10, 17}}, {{0, 0}, 45, std::sqrt(2.0), {1, 1}}, {{4, 4}, 123, 0, {4, 4}},
    };
    for (const Polar& c : polars)
        ExpectPoint(PolarPoint(c.origin, c.angle, c.distance), c.expected, kExact, "polar");

    struct Rotation {
        CZevraPoint p, centre;
        double angle;
        CZevraPoint expected;
    };
    const Rotation rotations[] = {
        {{10, 0}, {0, 0}, 90, {0, 10}}, // clockwise on the screen
        {{3, 4}, {1, 1}, 180, {-1, -2}},
        {{3, 4}, {1, 1}, -90, {4, -1}},
        {{3, 4}, {3, 4}, 77, {3, 4}},
    };
    for (const Rotation& c : rotations)
        ExpectPoint(RotatePoint(c.p, c.centre, c.angle), c.expected, kExact, "rotate");
    // Zero tolerance: 180 degrees must convert to exactly kPi.
    EXPECT_NEAR(DegreesToRadians(180), kPi, 0);
    EXPECT_NEAR(RadiansToDegrees(kPi / 2), 90, kExact);
}

// For the parallel pair, the intercepts 0 and 5 over the guarded slope difference 1e-6 put x at
// 5e6 on the line y = 0.
TEST(Geometry, LineIntersectionWithGuardedSlopes) {
    struct Case {
        CZevraPoint p1, p2, p3, p4;
        CZevraPoint expected;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
        // x = 3 against y = 2: the vertical line takes slope -10 / 1e-6.
        {{3, 0}, {3, 10}, {0, 2}, {10, 2}, {2.9999998, 2.0000000011677344}},
        // Parallel lines: the zero slope difference counts as +1e-6, a far point.
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {5e6, 0}},
    };
    for (const Case& c : cases) {
        const CZevraPoint p = LineIntersection(c.p1, c.p2, c.p3, c.p4);
        // The x tolerance scales with the expected size, so the 5e6 case is held to a relative
        // 1e-9.
        EXPECT_NEAR(p.x, c.expected.x, 1e-9 * std::max(1.0, std::fabs(c.expected.x)));
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
}

// AngleBetweenLines compares directions, not undirected lines: opposite directions give 180 and a
// zero-length one gives 90. CompareRayAngles returns only 1 or -1, and equal angles give -1.
TEST(Geometry, AnglesBetweenDirectionsAndRays) {
    struct Case {
        CZevraPoint p1, p2, p3, p4;
        double angle;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 0}, {0, 1}, 90},
        {{0, 0}, {1, 0}, {5, 5}, {4, 5}, 180},
        {{0, 0}, {1, 0}, {0, 0}, {1, 1}, 45},
        {{0, 0}, {2, 0}, {7, 7}, {9, 7}, 0},
        {{0, 0}, {0, 0}, {0, 0}, {1, 0}, 90}, // zero-length direction
        // Parallel directions whose cosine rounds to just above 1: clamped, never NaN.
        {{0, 0}, {9.97367136385104, 3.4895939469174024}, {0, 0}, {18.952475178363677, 6.631103056115092}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleBetweenLines(c.p1, c.p2, c.p3, c.p4), c.angle, 1e-6) << c.p2.x << "," << c.p4.x;

    struct Rays {
        CZevraPoint p0, p1, p2;
        int result;
    };
    const Rays rays[] = {
        {{0, 0}, {0, 5}, {5, 0}, 1},     {{0, 0}, {5, 0}, {0, 5}, -1}, {{0, 0}, {3, 3}, {3, 3}, -1},
        {{0, 0}, {0, -5}, {0, 5}, -1},                                // both 90: the sign of dy plays no part
        {{0, 0}, {-5, -1}, {-5, 1}, -1}, {{0, 0}, {0, 0}, {5, 0}, 1}, // a zero-length ray counts as 90
    };
    for (const Rays& r : rays)
        EXPECT_EQ(CompareRayAngles(r.p0, r.p1, r.p2), r.result) << r.p1.x << "," << r.p1.y;
}

// ExtendLine moves the start back by its fraction of the segment and the end forward by its own:
// (0, 0) to (10, 0) with 0.4 and 0.3 gives (-4, 0) and (13, 0). A null output is skipped. For the
// segment (0, 0) to (10, 0), IsPointOnSegmentF accepts 2 units to the side but not 3, and 0.4 past
// the end but not 1.
TEST(Geometry, ExtendLineAndPointOnSegment) {
    CZevraPoint e1, e2;
    ExtendLine({0, 0}, &e1, 0.4, {10, 0}, &e2, 0.3);
    ExpectPoint(e1, {-4, 0}, 0, "e1");
    ExpectPoint(e2, {13, 0}, 0, "e2");
    ExtendLine({2, 3}, &e1, 0, {6, -1}, &e2, 1.0);
    ExpectPoint(e1, {2, 3}, 0, "zero fraction");
    ExpectPoint(e2, {10, -5}, 0, "doubled");
    ExtendLine({2, 3}, nullptr, 0.5, {6, -1}, &e2, 0.5);
    ExpectPoint(e2, {8, -3}, 0, "one output");

    struct Case {
        QPointF p;
        bool on;
    };
    const Case cases[] = {{{5, 0}, true},    {{5, 2}, true},   {{5, 3}, false},
                          {{10.4, 0}, true}, {{11, 0}, false}, {{0, 0}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPointOnSegmentF(c.p, QPointF(0, 0), QPointF(10, 0)), c.on) << c.p.x() << "," << c.p.y();
}
