// The point of the image plane used by every landmark, contour point and hit test: two doubles in
// image pixels, x to the right and y downwards.
#pragma once

#include <QPoint>
#include <QPointF>

#include <concepts>

class CZevraPoint {
public:
    CZevraPoint() = default;
    // From two integers; mixed integer and double arguments take the double form.
    template <std::integral X, std::integral Y>
    CZevraPoint(X px, Y py) : x(static_cast<double>(px)), y(static_cast<double>(py)) {}
    CZevraPoint(double px, double py) : x(px), y(py) {}
    explicit CZevraPoint(const QPoint& p) : x(p.x()), y(p.y()) {}

    // Exact comparison, no tolerance; a NaN coordinate never compares equal.
    bool operator==(const CZevraPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CZevraPoint& o) const { return !(*this == o); }

    // Window point: each coordinate plus 0.5, truncated toward zero (2.5 -> 3, -0.7 -> 0, -1.6 -> -1).
    QPoint ToPoint() const;
    // The coordinates narrowed to single precision, as the outline paths hold them.
    QPointF ToPointF() const;
    // True when p lies in the half-open 8-by-8 square [r - 4, r + 4) around the rounded point r.
    bool IsNear(const QPoint& p) const;

    double x = 0.0;
    double y = 0.0;
};
