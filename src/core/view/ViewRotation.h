// The steps that turn a tracing with the view's image: the alignment of Porion-Orbitale (landmarks
// 2 and 3) with the horizontal, and taking back that alignment or a free rotation. The image
// itself is drawn turned by the accumulated angle about the rotation centre, so each step keeps
// the tracing turned by that same angle.
#pragma once

#include "core/tracing/ZevraPoint.h"

class CCephEngine;
class CurvedObjectInfo;

// The view's rotation state, referred to where the view keeps it.
struct rotation_state_ref {
    int& mode;             // 0 none, 1 FH plane, 2 free angle
    CZevraPoint& centre;   // about which the image is drawn turned
    CZevraPoint& refPoint; // the rotation handle's place
    CZevraPoint& thirdPoint;
    double& angle; // accumulated rotation in degrees, [0, 360]
};

enum class rotation_step { Missing, Unturned, Turned };

inline constexpr int kPorionIndex = 2;
inline constexpr int kOrbitaleIndex = 3;

// Makes Porion the translation handle and Orbitale the rotation handle and turns the tracing about
// Porion until Orbitale lies level with it; adds the angle to the accumulated rotation. Missing
// (mode set to 0, the tracing left as it was) when either landmark is missing; Unturned when the
// line was already level within 1e-6 degrees.
rotation_step AlignTracingToFH(CurvedObjectInfo& tracing, const rotation_state_ref& state, double zoom,
                               bool zoomWhileRotating);

// Turns the tracing back about Porion by the accumulated rotation and sets that to 0. The engine
// names the two landmarks. Missing (mode set to 0, nothing else changed) when either is missing.
rotation_step CancelTracingFHAlignment(const CCephEngine& engine, CurvedObjectInfo& tracing,
                                       const rotation_state_ref& state, double zoom, bool zoomWhileRotating);

// Turns the tracing (when there is one) back about the image centre by the accumulated rotation of
// a free rotation, clearing its handles; the accumulated rotation becomes 0 in any case.
void RevertTracingFreeRotation(CurvedObjectInfo* tracing, const rotation_state_ref& state,
                               CZevraPoint imageCentre, double zoom, bool zoomWhileRotating);
