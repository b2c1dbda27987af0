// Plane geometry helpers. The order of operations follows the stored data's conventions (degrees,
// floored squared lengths), so that values computed here match positions saved earlier.
#include "core/tracing/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Only a squared length or a product of squared lengths is passed here, so the floor replaces a
// near-zero magnitude. Two coinciding points then give sqrt(1e-6) = 0.001 as a divisor instead of
// 0.
double FloorMagnitude(double s) {
    return std::fabs(s) < kGeometryFloor ? kGeometryFloor : s;
}

// A denominator below the floor in magnitude keeps its sign; an exact zero counts as positive.
double GuardDenominator(double d) {
    if (std::fabs(d) < kGeometryFloor)
        return d >= 0 ? kGeometryFloor : -kGeometryFloor;
    return d;
}

// Rounding can lift a ratio of lengths just past 1 in magnitude.
double AsinDegrees(double ratio) {
    return RadiansToDegrees(std::asin(std::clamp(ratio, -1.0, 1.0)));
}
double AcosDegrees(double ratio) {
    return RadiansToDegrees(std::acos(std::clamp(ratio, -1.0, 1.0)));
}

// This is the unsigned angle 0..180 of from -> to against the x axis, taken by acos of dx over the
// length, so the sign of dy is lost: (1,1) and (1,-1) both give 45. Equal points give acos(0) =
// 90.
double AngleToXAxis(CZevraPoint from, CZevraPoint to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return AcosDegrees(dx / std::sqrt(FloorMagnitude(dx * dx + dy * dy)));
}

} // namespace

double DegreesToRadians(double degrees) {
    return degrees / 180 * kPi;
}

double RadiansToDegrees(double radians) {
    return radians * 360 / 2 / kPi;
}

// The checks come before the cast because converting NaN or an out-of-range double to int is
// undefined behaviour.
int TruncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

CZevraPoint MidPoint(CZevraPoint a, CZevraPoint b) {
    return CZevraPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

CZevraPoint AddPoints(CZevraPoint a, CZevraPoint b) {
    return CZevraPoint(a.x + b.x, a.y + b.y);
}

double Distance(CZevraPoint a, CZevraPoint b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double DistanceF(QPointF a, QPointF b) {
    return Distance(CZevraPoint(a.x(), a.y()), CZevraPoint(b.x(), b.y()));
}

// With the screen's y axis pointing down, 90 degrees points downwards: origin (0,0), angle 90 and
// distance 10 give about (0,10).
CZevraPoint PolarPoint(CZevraPoint origin, double angle, double distance) {
    const double r = DegreesToRadians(angle);
    return CZevraPoint(std::cos(r) * distance + origin.x, std::sin(r) * distance + origin.y);
}

// This is the usual rotation of the offset (u,v) about the centre. p (10,0) about (0,0) by 90
// gives (0,10), which lies below the centre on the screen.
CZevraPoint RotatePoint(CZevraPoint p, CZevraPoint centre, double angle) {
    const double r = DegreesToRadians(angle);
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double u = p.x - centre.x;
    const double v = p.y - centre.y;
    return CZevraPoint(u * c - v * s + centre.x, u * s + v * c + centre.y);
}

double DirectionAngle(CZevraPoint from, CZevraPoint to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (dx == 0 && dy == 0)
        return 0;
    // b is the acute angle 0..90 from |dy|, and the signs of dx and dy pick the quadrant. dx = -3,
    // dy = 4 gives length 5 and b = asin(0.8) = 53.13, hence 180 - b = 126.87.
    const double b = AsinDegrees(std::fabs(dy) / std::sqrt(FloorMagnitude(dx * dx + dy * dy)));
    double angle = b;
    if (dx > 0 && dy > 0)
        angle = b;
    else if (dx < 0 && dy > 0)
        angle = 180 - b;
    else if (dx < 0 && dy < 0)
        angle = 180 + b;
    else if (dx > 0 && dy < 0)
        angle = 360 - b;
    else if (dx == 0 && dy > 0)
        angle = 90;
    else if (dx == 0 && dy < 0)
        angle = 270;
    else if (dy == 0 && dx > 0)
        angle = 0;
    else if (dy == 0 && dx < 0)
        angle = 180;
    // 360 - b rounds to 360 when b is far below one ulp of 360; keep the result below 360.
    return angle >= 360 ? 0 : angle;
}

double LineAngleToHorizontal(CZevraPoint a, CZevraPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0 && dy == 0)
        return 0;
    // The sign follows dy only, so the direction along the line is lost: a = (0,0) with b = (-3,4)
    // gives 53.13, and a level line gives 0 whichever way it points.
    return AsinDegrees(dy / std::sqrt(FloorMagnitude(dx * dx + dy * dy)));
}

double LineAngleToVertical(CZevraPoint a, CZevraPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0 && dy == 0)
        return 0;
    return AsinDegrees(dx / std::sqrt(FloorMagnitude(dx * dx + dy * dy)));
}

// The line through a and b is written la*x + lb*y + lc = 0, and the distance is |la*p.x + lb*p.y +
// lc| / sqrt(la^2 + lb^2). When a equals b, all three coefficients are 0 and the result is 0.
double PointToLineDistance(CZevraPoint p, CZevraPoint a, CZevraPoint b) {
    const double la = a.y - b.y;
    const double lb = b.x - a.x;
    const double lc = a.x * b.y - b.x * a.y;
    const double s = FloorMagnitude(la * la + lb * lb);
    return std::fabs(la * p.x + lb * p.y + lc) / std::sqrt(s);
}

double PointToLineDistanceF(QPointF p, QPointF a, QPointF b) {
    return PointToLineDistance(CZevraPoint(p.x(), p.y()), CZevraPoint(a.x(), a.y()),
                               CZevraPoint(b.x(), b.y()));
}

// The foot uses the same line coefficients. For a = (0,0), b = (10,0) and p = (3,5): la = 0, lb =
// 10, lc = 0, s = 100, so the foot is (300/100, 0) = (3,0).
CZevraPoint PerpendicularFoot(CZevraPoint p, CZevraPoint a, CZevraPoint b) {
    const double la = a.y - b.y;
    const double lb = b.x - a.x;
    const double lc = a.x * b.y - b.x * a.y;
    const double s = FloorMagnitude(la * la + lb * lb);
    return CZevraPoint((lb * lb * p.x - la * lb * p.y - la * lc) / s,
                       (la * la * p.y - la * lb * p.x - lb * lc) / s);
}

QPointF PerpendicularFootF(QPointF p, QPointF a, QPointF b) {
    const CZevraPoint foot =
        PerpendicularFoot(CZevraPoint(p.x(), p.y()), CZevraPoint(a.x(), a.y()), CZevraPoint(b.x(), b.y()));
    return foot.ToPointF();
}

// This solves y = k1*(x - p1.x) + p1.y against y = k2*(x - p3.x) + p3.y. Lines (0,0)-(2,2) and
// (0,2)-(2,0) give k1 = 1, k2 = -1, x = 2/2 = 1 and y = 1.
CZevraPoint LineIntersection(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, CZevraPoint p4) {
    const double k1 = (p1.y - p2.y) / GuardDenominator(p1.x - p2.x);
    const double k2 = (p3.y - p4.y) / GuardDenominator(p3.x - p4.x);
    const double x = (k1 * p1.x - k2 * p3.x + p3.y - p1.y) / GuardDenominator(k1 - k2);
    const double y = (x - p1.x) * k1 + p1.y;
    return CZevraPoint(x, y);
}

double AngleBetweenLines(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, CZevraPoint p4) {
    const double ux = p2.x - p1.x;
    const double uy = p2.y - p1.y;
    const double wx = p4.x - p3.x;
    const double wy = p4.y - p3.y;
    // A zero-length direction makes the dot product 0, so the result is acos(0) = 90.
    const double q = FloorMagnitude((ux * ux + uy * uy) * (wx * wx + wy * wy));
    return AcosDegrees((ux * wx + uy * wy) / std::sqrt(q));
}

// Equal angles give -1. The angles are unsigned, so rays mirrored across the x axis compare as
// equal.
int CompareRayAngles(CZevraPoint p0, CZevraPoint p1, CZevraPoint p2) {
    return AngleToXAxis(p0, p1) > AngleToXAxis(p0, p2) ? 1 : -1;
}

// f1 extends the segment beyond p1, away from p2. p1 = (0,0), p2 = (4,0) and f1 = 0.5 give out1 =
// (-2,0).
void ExtendLine(CZevraPoint p1, CZevraPoint* out1, double f1, CZevraPoint p2, CZevraPoint* out2, double f2) {
    if (out1)
        *out1 = CZevraPoint(p1.x + f1 * (p1.x - p2.x), p1.y + f1 * (p1.y - p2.y));
    if (out2)
        *out2 = CZevraPoint(p2.x + f2 * (p2.x - p1.x), p2.y + f2 * (p2.y - p1.y));
}

bool IsPointOnSegmentF(QPointF p, QPointF a, QPointF b) {
    // The tolerance is one absolute image unit. For a = (0,0), b = (10,0) and p = (5,2), the
    // distances sum to 10.77, which is 0.77 over the length, so p counts as on the segment.
    return std::fabs(DistanceF(a, b) - (DistanceF(p, a) + DistanceF(p, b))) <= 1;
}
