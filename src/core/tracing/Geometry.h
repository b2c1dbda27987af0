// Plane geometry on image points: distances, directions and angles in degrees, perpendicular
// feet, intersections, polar placement, rotation and line extension. Plain value computations:
// degenerate input never fails, small squared lengths and denominators are floored instead, and
// no result is NaN or infinite for finite input.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QPointF>

inline constexpr double kPi = 3.141592653589793;
// Floor for squared lengths and denominators, so that degenerate input never divides by zero.
inline constexpr double kGeometryFloor = 0.000001;

double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);

// Truncation toward zero to int; NaN gives 0 and values beyond the int range are clamped.
int TruncateToInt(double value);

CZevraPoint MidPoint(CZevraPoint a, CZevraPoint b);
CZevraPoint AddPoints(CZevraPoint a, CZevraPoint b);
double Distance(CZevraPoint a, CZevraPoint b);
double DistanceF(QPointF a, QPointF b);

// origin + distance * (cos, sin) of the angle in degrees.
CZevraPoint PolarPoint(CZevraPoint origin, double angle, double distance);
// Turns p about the centre by the angle in degrees; a positive angle turns clockwise on the screen.
CZevraPoint RotatePoint(CZevraPoint p, CZevraPoint centre, double angle);

// Direction of from -> to in degrees, 0 <= result < 360, clockwise on the screen; 0 for equal points.
double DirectionAngle(CZevraPoint from, CZevraPoint to);
// Signed angle of a -> b against the x axis (resp. the y axis), -90..90 degrees; 0 for equal points.
double LineAngleToHorizontal(CZevraPoint a, CZevraPoint b);
double LineAngleToVertical(CZevraPoint a, CZevraPoint b);

// Unsigned distance of p from the line through a and b.
double PointToLineDistance(CZevraPoint p, CZevraPoint a, CZevraPoint b);
double PointToLineDistanceF(QPointF p, QPointF a, QPointF b);
// Foot of the perpendicular from p onto the line through a and b (the origin when a equals b).
CZevraPoint PerpendicularFoot(CZevraPoint p, CZevraPoint a, CZevraPoint b);
// The same with a single-precision result.
QPointF PerpendicularFootF(QPointF p, QPointF a, QPointF b);

// Intersection of the lines p1p2 and p3p4 by slopes with guarded divisions: vertical lines take a
// very steep slope and parallel lines give a far point.
CZevraPoint LineIntersection(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, CZevraPoint p4);
// Unsigned angle 0..180 degrees between the directions p1 -> p2 and p3 -> p4 (90 for a zero-length one).
double AngleBetweenLines(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, CZevraPoint p4);
// +1 when the ray p0 -> p1 makes a strictly greater angle (0..180) with the x axis than p0 -> p2, else -1.
int CompareRayAngles(CZevraPoint p0, CZevraPoint p1, CZevraPoint p2);

// out1 = p1 + f1 * (p1 - p2), out2 = p2 + f2 * (p2 - p1); a null output is skipped.
void ExtendLine(CZevraPoint p1, CZevraPoint* out1, double f1, CZevraPoint p2, CZevraPoint* out2, double f2);

// True when p lies on the segment ab within one unit (by the sum of its distances to the ends).
bool IsPointOnSegmentF(QPointF p, QPointF a, QPointF b);
