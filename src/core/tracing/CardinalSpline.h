// Cardinal splines as cubic Bézier segments, and the flattening of outline paths into points.
// Every contour outline is built here, so drawing and outline hit tests see the same curve.
//
// A cardinal spline with tension t passes through every given point; the segment from P[i] to
// P[i+1] is the cubic Bézier with the control points
//     P[i] + t / 3 * (P[i+1] - P[i-1])   and   P[i+1] - t / 3 * (P[i+2] - P[i]).
// An open curve takes P[-1] = P[0] and P[n] = P[n-1] at its ends; a closed curve wraps around and
// adds the segment from the last point back to the first. Tension 0 gives straight segments; the
// default 0.5 gives the familiar smooth curve through the points.
#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

inline constexpr double kDefaultTension = 0.5;

// Starts a new figure in the path with the spline through the points. An open curve needs at
// least two points and a closed one at least three; with fewer nothing is added (as a spline
// through fewer points has no outline).
void AddCardinalCurve(QPainterPath& path, const std::vector<QPointF>& points, bool closed,
                      double tension = kDefaultTension);

// Starts a new figure with straight lines through the points; fewer than two points add nothing.
void AddPolyline(QPainterPath& path, const std::vector<QPointF>& points);

// The path as a list of points joined by straight segments: the start of every figure, then each
// line end, then each Bézier segment cut into pieces that stay within `flatness` of the curve.
// Segment end points (the points the curve passes through) appear exactly. A closed figure ends
// with its first point again.
std::vector<QPointF> FlattenPath(const QPainterPath& path, double flatness);
