/*
 * Tests the path helpers. AddCardinalCurve adds one cubic Bézier segment per pair of neighbouring
 * points, with controls taken from the neighbours and a tension. AddPolyline adds straight
 * segments, and FlattenPath turns a path back into a list of points within a given flatness. The
 * local helpers list a path's elements and measure how far a point lies from a polyline. With them
 * the flattening test can sample the exact curve and compare it with its flattened form.
 */
#include "core/tracing/CardinalSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Lists the elements in order. For a curve that is the move-to, then two control points and an end
// point for each cubic segment.
std::vector<QPointF> Elements(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.push_back(path.elementAt(i));
    return out;
}

// Projects p onto the segment and clamps the parameter to [0,1], so points beyond an end measure
// to that end. A zero-length segment measures to a.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

double DistanceToPolyline(QPointF p, const std::vector<QPointF>& line) {
    // Starts far above any real distance. With fewer than two points no segment is checked, and
    // this value comes back unchanged.
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, DistanceToSegment(p, line[i], line[i + 1]));
    return best;
}

} // namespace

TEST(CardinalSpline, ControlPointsOfOpenAndClosedCurves) {
    struct Case {
        std::vector<QPointF> points;
        bool closed;
        double tension;
        std::vector<QPointF> elements; // move-to, then three points per segment
    };
    // For the middle point (6,6) with neighbours (0,0) and (12,0), the offset is 0.5 · (12,0) / 3
    // = (2,0), giving the controls (4,6) and (8,6). When closed, the first point's neighbours are
    // (12,0) and (6,6), so its outgoing control is (0,0) + 0.5 · (-6,6) / 3 = (-1,1).
    const Case cases[] = {
        // Ends repeat their point: control offsets (P1 - P0) / 6 at both ends.
        {{{0, 0}, {12, 0}}, false, 0.5, {{0, 0}, {2, 0}, {10, 0}, {12, 0}}},
        {{{0, 0}, {6, 6}, {12, 0}}, false, 0.5, {{0, 0}, {1, 1}, {4, 6}, {6, 6}, {8, 6}, {11, 1}, {12, 0}}},
        // Closed: wraps around and comes back to the first point.
        {{{0, 0}, {6, 6}, {12, 0}},
         true,
         0.5,
         {{0, 0}, {-1, 1}, {4, 6}, {6, 6}, {8, 6}, {13, 1}, {12, 0}, {11, -1}, {1, -1}, {0, 0}}},
        // Tension 0: the controls sit on the points, straight segments.
        {{{0, 0}, {6, 6}, {12, 0}}, false, 0.0, {{0, 0}, {0, 0}, {6, 6}, {6, 6}, {6, 6}, {12, 0}, {12, 0}}},
    };
    for (const Case& c : cases) {
        QPainterPath path;
        AddCardinalCurve(path, c.points, c.closed, c.tension);
        const std::vector<QPointF> got = Elements(path);
        // Checks the sizes first, so the loop below never reads past either vector.
        ASSERT_EQ(got.size(), c.elements.size()) << c.points.size() << " closed " << c.closed;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), c.elements[i].x(), 1e-12) << i;
            EXPECT_NEAR(got[i].y(), c.elements[i].y(), 1e-12) << i;
        }
    }
}

// Nothing is added by an open curve of fewer than two points, a closed curve of two, or a polyline
// of one. Flattening the still-empty path gives no points.
TEST(CardinalSpline, TooFewPointsAddNothing) {
    QPainterPath path;
    AddCardinalCurve(path, {}, false);
    AddCardinalCurve(path, {{1, 1}}, false);
    AddCardinalCurve(path, {{1, 1}, {2, 2}}, true);
    AddPolyline(path, {{1, 1}});
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(FlattenPath(path, 0.1).empty());

    AddPolyline(path, {{1, 1}, {5, 1}, {5, 4}});
    // Straight segments flatten to exactly their own points, with none added between them.
    EXPECT_EQ(FlattenPath(path, 0.1), (std::vector<QPointF>{{1, 1}, {5, 1}, {5, 4}}));
}

// For each closure and flatness, the flattened line must start at the first point. It must end at
// the last point when open, or back at the first when closed. It must pass through every given
// point in order and stay within the flatness of the true curve.
TEST(CardinalSpline, FlatteningStaysWithinFlatnessAndKeepsThePoints) {
    const std::vector<QPointF> points = {{0, 0}, {100, 20}, {200, 0}, {300, 80}, {250, 200}};
    for (bool closed : {false, true}) {
        for (double flatness : {0.1, 1.0}) {
            QPainterPath path;
            AddCardinalCurve(path, points, closed);
            const std::vector<QPointF> flat = FlattenPath(path, flatness);
            // Having more points than were given shows the segments were subdivided rather than
            // replaced by their chords.
            ASSERT_GT(flat.size(), points.size());
            EXPECT_EQ(flat.front(), points.front());
            EXPECT_EQ(flat.back(), closed ? points.front() : points.back());
            // Every point the curve passes through appears exactly, in order.
            size_t next = 0;
            // Each given point must be matched exactly before the next can be. A point out of
            // order, or one that is merely close, leaves next short.
            for (const QPointF& f : flat)
                if (next < points.size() && f == points[next])
                    ++next;
            EXPECT_EQ(next, points.size());
            // The true curve, sampled densely, stays within the flatness of the flattened line.
            const std::vector<QPointF> e = Elements(path);
            // Steps through the cubic segments three elements at a time; each segment starts at
            // the previous segment's end point.
            for (size_t s = 0; s + 3 < e.size(); s += 3) {
                for (int k = 0; k <= 200; ++k) {
                    const double t = k / 200.0, u = 1 - t;
                    // The Bernstein form of the cubic: t = 0 gives e[s] and t = 1 gives e[s + 3].
                    const QPointF b = e[s] * (u * u * u) + e[s + 1] * (3 * u * u * t) +
                                      e[s + 2] * (3 * u * t * t) + e[s + 3] * (t * t * t);
                    EXPECT_LE(DistanceToPolyline(b, flat), flatness) << "segment " << s / 3 << " t " << t;
                }
            }
        }
    }
}
