// Distances, feet and construction points that several kinds of calculator build from landmarks.
#pragma once

#include "core/engine/MeasureInput.h"
#include "core/tracing/Geometry.h"

// The distance between landmarks a and b.
inline double Dist(MeasureInput& in, int a, int b) {
    return Distance(in.At(a), in.At(b));
}

// The distance of landmark p from the line through landmarks a and b.
inline double LineDist(MeasureInput& in, int p, int a, int b) {
    return in.LineDistance(in.At(p), in.At(a), in.At(b));
}

// The distance of landmark p from the FH plane.
inline double FhDist(MeasureInput& in, int p) {
    return LineDist(in, p, kPorion, kOrbitale);
}

// A point straight below Subnasale: with Subnasale it gives the image vertical through it.
inline CZevraPoint BelowSubnasale(MeasureInput& in) {
    const CZevraPoint sn = in.At(kSubnasale);
    return CZevraPoint(sn.x, sn.y + 10.0);
}

// The foot of landmark p on the vertical through Subnasale.
inline CZevraPoint SnVerticalFoot(MeasureInput& in, int p) {
    return in.Foot(in.At(p), in.At(kSubnasale), BelowSubnasale(in));
}

// The cross product of the vectors a -> b and c -> d. Its sign says to which side of a -> b the
// second vector turns; a mirrored film turns it the other way, so signs are only ever compared.
inline double CrossOf(CZevraPoint a, CZevraPoint b, CZevraPoint c, CZevraPoint d) {
    return (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
}

// Porion and Orbitale when both are placed apart. Read quietly: rows that only take a direction
// from the FH plane keep their value without it.
inline bool FhPlaneIfPlaced(MeasureInput& in, CZevraPoint& porion, CZevraPoint& orbitale) {
    if (!in.Placed(kPorion, porion) || !in.Placed(kOrbitale, orbitale))
        return false;
    const double dx = orbitale.x - porion.x;
    const double dy = orbitale.y - porion.y;
    return dx * dx + dy * dy >= kGeometryFloor;
}

// The face's forward direction: Porion -> Orbitale, whichever way the film is turned or mirrored.
// A tracing without them is taken as the film is usually made, the face looking right (x growing).
inline CZevraPoint FaceForward(MeasureInput& in) {
    CZevraPoint porion, orbitale;
    if (FhPlaneIfPlaced(in, porion, orbitale))
        return CZevraPoint(orbitale.x - porion.x, orbitale.y - porion.y);
    return CZevraPoint(1.0, 0.0);
}

// How far `to` lies ahead of `from` along the face's forward direction; only the sign counts.
inline double FhAhead(MeasureInput& in, CZevraPoint from, CZevraPoint to) {
    const CZevraPoint forward = FaceForward(in);
    return forward.x * (to.x - from.x) + forward.y * (to.y - from.y);
}

// Positive when the step from -> to crosses the line a -> b towards the face's front, the side
// that the face's forward direction points to; negative towards the back; 0 along the line, or
// when the line runs along that direction. Only the sign counts: a turned film and a face looking
// either way agree on it.
inline double AheadAcross(MeasureInput& in, CZevraPoint a, CZevraPoint b, CZevraPoint from, CZevraPoint to) {
    // The step's part along this normal of a -> b is CrossOf(a, b, from, to).
    const CZevraPoint normal(a.y - b.y, b.x - a.x);
    return CrossOf(a, b, from, to) * FhAhead(in, CZevraPoint(), normal);
}

// The distance of p from the line a -> b: positive when p lies ahead of the line, else negative.
inline double AheadOfLine(MeasureInput& in, CZevraPoint p, CZevraPoint a, CZevraPoint b) {
    const double length = in.LineDistance(p, a, b);
    return AheadAcross(in, a, b, a, p) > 0 ? length : -length;
}

// The unit vector square to the FH plane that points to the side of the plane where `below`
// lies. Given a landmark of the face below the plane, it is the face's own "down"; without the
// FH plane, the image's down, the film upright.
inline CZevraPoint FhDownTowards(MeasureInput& in, CZevraPoint below) {
    CZevraPoint porion, orbitale;
    if (!FhPlaneIfPlaced(in, porion, orbitale))
        return CZevraPoint(0.0, 1.0);
    const double length = Distance(porion, orbitale);
    const double side = CrossOf(porion, orbitale, porion, below) < 0 ? -1.0 : 1.0;
    return CZevraPoint(-side * (orbitale.y - porion.y) / length, side * (orbitale.x - porion.x) / length);
}

// The occlusal line: from the midpoint of the first molars' occlusal points (F1) to the midpoint
// of the incisor tips (F2).
inline CZevraPoint OcclusalMolar(MeasureInput& in) {
    return MidPoint(in.At(kU6Occlusal), in.At(kL6Occlusal));
}
inline CZevraPoint OcclusalIncisor(MeasureInput& in) {
    return MidPoint(in.At(kU1Tip), in.At(kL1Tip));
}
