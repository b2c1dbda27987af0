// Rounding of plane points to window points and the near-point square.
#include "core/tracing/ZevraPoint.h"

#include "core/tracing/Geometry.h"

QPoint CZevraPoint::ToPoint() const {
    return QPoint(TruncateToInt(x + 0.5), TruncateToInt(y + 0.5));
}

QPointF CZevraPoint::ToPointF() const {
    // Through volatile floats: g++ 12 at -O2 folds a vectorised pair of double -> float -> double
    // conversions into nothing, which would keep the full precision.
    const volatile float fx = static_cast<float>(x);
    const volatile float fy = static_cast<float>(y);
    return QPointF(fx, fy);
}

bool CZevraPoint::IsNear(const QPoint& p) const {
    // In 64 bits, so that a point at the edge of the int range cannot overflow the square.
    const QPoint r = ToPoint();
    const long long rx = r.x(), ry = r.y(), px = p.x(), py = p.y();
    return rx - 4 <= px && px < rx + 4 && ry - 4 <= py && py < ry + 4;
}
