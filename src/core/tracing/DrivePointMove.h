// The record of one curve point while an anchor of its curve is dragged: where it was when the
// drag began, and how it hangs on the fixed neighbouring anchor.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <vector>

class CurvedObject;

// A driven point of another contour lying on a moved point; it is moved along with it.
struct drive_point_link {
    int index = 0;
    CurvedObject* contour = nullptr; // not owned
};

struct drive_point_move {
    CZevraPoint pt;      // position when the drag began
    int index = 0;       // index in its contour's curve points
    double distance = 0; // distance from the fixed anchor
    double angle = 0;    // direction in degrees from the fixed anchor
    std::vector<drive_point_link> links;
};
