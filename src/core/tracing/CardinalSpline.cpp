// Cardinal splines to Bézier segments, and flattening by uniform subdivision.
#include "core/tracing/CardinalSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough pieces for any curve of a sane size; keeps absurd input from taking forever.
constexpr int kMaxPiecesPerSegment = 4096;

// The control point is one third of the tension times the chord from prev to next. ControlBefore
// mirrors it, so the tangent is continuous across each point.
QPointF ControlAfter(const QPointF& prev, const QPointF& cur, const QPointF& next, double t) {
    return cur + (next - prev) * (t / 3);
}

QPointF ControlBefore(const QPointF& prev, const QPointF& cur, const QPointF& next, double t) {
    return cur - (next - prev) * (t / 3);
}

// Pieces of a cubic so that each chord stays within `flatness` of the curve: the bound
// n >= sqrt(3 / 4 * M / flatness), M the larger second difference of the control points.
int PiecesFor(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double flatness) {
    // Second differences of the control polygon. Both are zero when the controls are evenly spaced
    // on a line, and then one piece is exact.
    const QPointF d1 = p0 - 2 * p1 + p2;
    const QPointF d2 = p1 - 2 * p2 + p3;
    const double m = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    // Zero or non-finite m, or flatness that is not positive, falls back to a single chord.
    if (!(m > 0) || !(flatness > 0) || !std::isfinite(m))
        return 1;
    // For m = 0.3 and flatness 0.1, sqrt(2.25) = 1.5 rounds up to 2 pieces.
    const double n = std::ceil(std::sqrt(0.75 * m / flatness));
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxPiecesPerSegment)));
}

QPointF BezierAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t) {
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

} // namespace

void AddCardinalCurve(QPainterPath& path, const std::vector<QPointF>& points, bool closed, double tension) {
    const int n = static_cast<int>(points.size());
    if (n < (closed ? 3 : 2))
        return;
    // Closed curves wrap modulo n (n = 4, i = -1 gives 3). Open curves clamp, giving P[-1] = P[0]
    // and P[n] = P[n-1].
    auto at = [&](int i) -> const QPointF& {
        if (closed)
            return points[(i % n + n) % n];
        return points[std::clamp(i, 0, n - 1)];
    };
    path.moveTo(points[0]);
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF c1 = ControlAfter(at(i - 1), at(i), at(i + 1), tension);
        const QPointF c2 = ControlBefore(at(i), at(i + 1), at(i + 2), tension);
        path.cubicTo(c1, c2, at(i + 1));
    }
    if (closed)
        path.closeSubpath();
}

void AddPolyline(QPainterPath& path, const std::vector<QPointF>& points) {
    if (points.size() < 2)
        return;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
}

std::vector<QPointF> FlattenPath(const QPainterPath& path, double flatness) {
    std::vector<QPointF> out;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt stores a cubic as a CurveToElement followed by two data elements, and its start is
        // the last point already emitted. A curve without a prior point, or cut short, is kept as
        // a plain point.
        if (e.type == QPainterPath::CurveToElement && i + 2 < count && !out.empty()) {
            const QPointF p0 = out.back();
            const QPointF p1 = path.elementAt(i);
            const QPointF p2 = path.elementAt(i + 1);
            const QPointF p3 = path.elementAt(i + 2);
            const int pieces = PiecesFor(p0, p1, p2, p3, flatness);
            // Only interior points are computed; p3 is pushed itself, so segment ends appear
            // exactly.
            for (int k = 1; k < pieces; ++k)
                out.push_back(BezierAt(p0, p1, p2, p3, static_cast<double>(k) / pieces));
            out.push_back(p3);
            // Skips the two data elements just consumed.
            i += 2;
        } else {
            out.push_back(QPointF(e.x, e.y));
        }
    }
    return out;
}
