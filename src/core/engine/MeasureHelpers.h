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

// The occlusal line: from the midpoint of the first molars' occlusal points (F1) to the midpoint
// of the incisor tips (F2).
inline CZevraPoint OcclusalMolar(MeasureInput& in) {
    return MidPoint(in.At(kU6Occlusal), in.At(kL6Occlusal));
}
inline CZevraPoint OcclusalIncisor(MeasureInput& in) {
    return MidPoint(in.At(kU1Tip), in.At(kL1Tip));
}
