// The regions of the superimposition view and what a progress's tracing contributes to each: the
// region table, the region filter of contours, the derived landmarks "OP_U", "OP_L" and "Xi", and
// the lookups over the tracings of a layer. Nothing here draws or touches files.
#pragma once

#include "core/tracing/CurvedObjectInfo.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

struct superimpose_region_def {
    int index = 0;
    QString name; // shown in messages
    // The region's pane as fractions of the view's layout rectangle.
    double left = 0, top = 0, right = 0, bottom = 0;
    QString suffix; // ending of the region file name
    QString label;  // ending of the layer's exported image name
    int translationLandmark = 0;
    int rotationLandmark = 0;
    uint32_t groupMask = 0;
};

inline constexpr int kSuperimposeRegionCount = 8;
inline constexpr int kFirstRicketsRegion = 3;

// Landmark indices the regions and the derived landmarks rely on.
inline constexpr int kRulerPoint1 = 0;
inline constexpr int kRulerPoint2 = 1;
inline constexpr int kXiLandmark = 39;
inline constexpr int kOccUpperLandmark = 49;
inline constexpr int kOccLowerLandmark = 50;

// The eight regions in table order, fixed for the whole run.
const std::array<superimpose_region_def, kSuperimposeRegionCount>& SuperimposeRegions();

// The region files of a progress: the prefix (its superimposition folder followed by the image
// file name up to its last ".") followed by each region's suffix, in table order.
std::array<QString, kSuperimposeRegionCount> RegionFilePaths(const QString& prefix);

// Whether the region's tracing takes the contour: the ruler contours always, then the region's
// own test. Region 0 holds the whole tracing and takes everything.
bool RegionTakesContour(int regionIndex, const CurvedObject& contour);
// The region's tracing made from the full tracing: everything but the contours copied, then a
// copy of every contour the filter takes, in order, each once.
CurvedObjectInfo MakeRegionTracing(const CurvedObjectInfo& full, int regionIndex);

// Adds "OP_U" (49) and "OP_L" (50) when missing; false, adding nothing, without the four teeth
// landmarks they come from.
bool AddOcclusalPlanePoints(CurvedObjectInfo& tracing);
// Adds "Xi" (39) when missing; false without R1 to R4, Porion or Orbitale.
bool AddXiPoint(CurvedObjectInfo& tracing);

// The point of the landmark: the first placed landmark of that index, else the first curve point
// of that index that is neither driven nor unset; null without one.
AnchorPoint* FindLandmarkPoint(CurvedObjectInfo& tracing, int landmarkIndex);
const AnchorPoint* FindLandmarkPoint(const CurvedObjectInfo& tracing, int landmarkIndex);

// The first tracing of the list whose owner progress index is the key, or null.
CurvedObjectInfo* FindPointSetByOwner(const std::list<CurvedObjectInfo*>& tracings, int ownerIndex);
// The union of the tracings' bounds (the points GetBounds counts), in double precision; none for
// an empty list or one without such points.
std::optional<QRectF> PointSetsBounds(const std::list<CurvedObjectInfo*>& tracings);
// PointSetsBounds widened by the tooth pictures the pane draws (contours of the groups given but
// those of Simple mode only), turned as drawn: a picture reaches past the landmarks it sits on.
std::optional<QRectF> LayerDrawingBounds(const std::vector<CurvedObjectInfo*>& tracings, uint32_t groupMask);
