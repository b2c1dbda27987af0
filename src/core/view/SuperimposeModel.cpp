/*
 * Holds the fixed table of the eight superimposition regions and makes a region's copy of a
 * progress's tracing by passing each contour through RegionTakesContour. That filter keeps ruler
 * contours and the region's own plane landmarks, and otherwise tests group bits or particular
 * contour keys. AddOcclusalPlanePoints and AddXiPoint add derived landmarks under the keys that
 * the Occ and Pm-Xi rows use as plane landmarks. The lookups search tracings by landmark key or by
 * owner progress, and the two bounds functions measure tracings in doubles, the second also
 * counting turned tooth pictures.
 */
#include "core/view/SuperimposeModel.h"

#include "core/tracing/Geometry.h"

#include <QTransform>

#include <algorithm>

namespace {

// 1/3 and 2/3 as the nearest doubles.
constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

bool IsRulerContour(const CurvedObject& c) {
    // Both lists empty is ruled out first because the name test below reads front() of one of
    // them.
    if (c.points.empty() && c.landmarks.empty())
        return false;
    // A digitized ruler point names its landmark by the engine's key, not by its display name:
    // the placed landmark itself is the ruler.
    if (c.kind == ContourLandmark && (c.landmarkIndex == kRulerPoint1 || c.landmarkIndex == kRulerPoint2))
        return true;
    // The first anchor point: the contour's landmark for a single landmark, else its first point.
    const AnchorPoint& first = !c.landmarks.empty() ? c.landmarks.front() : c.points.front();
    return first.HasName(QStringLiteral("Ruler Point 1")) || first.HasName(QStringLiteral("Ruler Point 2"));
}

// Any shared bit is enough, so a contour flagged with several groups passes the test of each of
// them.
bool HasGroup(const CurvedObject& c, int bits) {
    return (c.groupMask & bits) != 0;
}

} // namespace

// Built once on first call as a function-local static, so the returned reference stays valid for
// the whole run. Fields follow superimpose_region_def, e.g. the row of index 4 covers x from 1/3
// to 2/3 and y from 0.5 to 0.75 of the layout; each index equals its row's position.
const std::array<superimpose_region_def, kSuperimposeRegionCount>& SuperimposeRegions() {
    static const std::array<superimpose_region_def, kSuperimposeRegionCount> regions{{
        {0, QStringLiteral("S-N"), 0, 0, 0.5, 1, QStringLiteral("_left.pt"), QStringLiteral("-Full"), 6, 7,
         15},
        {1, QStringLiteral("ANS-PNS"), 0.5, 0, 1, 0.5, QStringLiteral("_right_up.pt"),
         QStringLiteral("-UpperJaw"), 42, 41, 1},
        {2, QStringLiteral("Me-Go"), 0.5, 0.5, 1, 1, QStringLiteral("_right_down.pt"),
         QStringLiteral("-LowerJaw"), 29, 28, 2},
        {3, QStringLiteral("Na-Ba(R1)"), 0, 0.5, kThird, 0.75, QStringLiteral("_R1.pt"),
         QStringLiteral("-R1"), 7, 8, 6},
        {4, QStringLiteral("Na-Ba(R2)"), kThird, 0.5, kTwoThirds, 0.75, QStringLiteral("_R2.pt"),
         QStringLiteral("-R2"), 7, 8, 21},
        {5, QStringLiteral("ANS-PNS(R3)"), 0, 0.75, kThird, 1, QStringLiteral("_R3.pt"),
         QStringLiteral("-R3"), 42, 41, 1},
        {6, QStringLiteral("Pm-Xi"), kThird, 0.75, kTwoThirds, 1, QStringLiteral("_R4.pt"),
         QStringLiteral("-R4"), 39, 55, 2},
        {7, QStringLiteral("Occ"), kTwoThirds, 0.5, 1, 1, QStringLiteral("_R5.pt"), QStringLiteral("-R5"), 49,
         50, 20},
    }};
    return regions;
}

std::array<QString, kSuperimposeRegionCount> RegionFilePaths(const QString& prefix) {
    std::array<QString, kSuperimposeRegionCount> paths;
    // Stored by the row's index, not by loop order: with prefix "/p/img" the row of index 3 puts
    // "/p/img_R1.pt" at position 3.
    for (const superimpose_region_def& r : SuperimposeRegions())
        paths[static_cast<size_t>(r.index)] = prefix + r.suffix;
    return paths;
}

bool RegionTakesContour(int regionIndex, const CurvedObject& c) {
    // Region 0 and ruler contours pass before any other test; an index outside 1 to 7 reaches the
    // default and so keeps only ruler contours.
    if (regionIndex == 0 || IsRulerContour(c))
        return true;
    const int n = c.landmarkIndex;
    // The region's own plane landmarks: without them its tracings could never be aligned (Nasion
    // belongs to no group the Na-Ba regions keep).
    if (regionIndex > 0 && regionIndex < kSuperimposeRegionCount && c.kind == ContourLandmark) {
        const superimpose_region_def& region = SuperimposeRegions()[static_cast<size_t>(regionIndex)];
        if (n == region.translationLandmark || n == region.rotationLandmark)
            return true;
    }
    switch (regionIndex) {
    case 1:
    case 5:
        return HasGroup(c, GroupUpperJaw);
    case 2:
        return HasGroup(c, GroupLowerJaw);
    case 3:
        return HasGroup(c, GroupLowerJaw) || (c.kind == ContourClosedCurve && n == 11) ||
               (c.kind == ContourLandmark && n == 8);
    case 4:
        return HasGroup(c, GroupUpperJaw) || (c.kind == ContourClosedCurve && n == 11) ||
               (c.kind == ContourLandmark && n == 8) || (c.kind == ContourPolyline && n == 40);
    case 6:
        return HasGroup(c, GroupLowerJaw) || n == kXiLandmark;
    case 7:
        return HasGroup(c, GroupSoftTissue) || n == kOccUpperLandmark || n == kOccLowerLandmark ||
               (c.kind == ContourPolyline && n == 23);
    default:
        return false;
    }
}

// Every field comes with the copy of the full tracing and only the contour list is rebuilt, in the
// original order: for region 2, a tracing with an upper-jaw-only curve, a lower-jaw curve and a
// ruler contour keeps the last two.
CurvedObjectInfo MakeRegionTracing(const CurvedObjectInfo& full, int regionIndex) {
    CurvedObjectInfo region = full;
    region.objects.clear();
    for (const CurvedObject& c : full.objects)
        if (RegionTakesContour(regionIndex, c))
            region.objects.push_back(c);
    return region;
}

bool AddOcclusalPlanePoints(CurvedObjectInfo& tracing) {
    const AnchorPoint* u6 = tracing.FindPointByIndex(43);
    const AnchorPoint* l6 = tracing.FindPointByIndex(44);
    const AnchorPoint* u1 = tracing.FindPointByIndex(58);
    const AnchorPoint* l1 = tracing.FindPointByIndex(52);
    // All four source points must exist, so a missing one returns false even when OP_U and OP_L
    // are already present.
    if (!u6 || !l6 || !u1 || !l1)
        return false;
    // Positions taken before adding: the new contours must not come from points read after them.
    const CZevraPoint upper = MidPoint(u6->pt, l6->pt);
    const CZevraPoint lower = MidPoint(u1->pt, l1->pt);
    // Each landmark is added only when its key is absent, so a second call adds nothing and still
    // returns true.
    if (!tracing.FindPointByIndex(kOccUpperLandmark))
        tracing.AddLandmark(upper, kOccUpperLandmark, QStringLiteral("OP_U"), GroupSoftTissue);
    if (!tracing.FindPointByIndex(kOccLowerLandmark))
        tracing.AddLandmark(lower, kOccLowerLandmark, QStringLiteral("OP_L"), GroupSoftTissue);
    return true;
}

bool AddXiPoint(CurvedObjectInfo& tracing) {
    // An existing Xi returns true before its source points are looked up, so it stays as placed.
    if (tracing.FindPointByIndex(kXiLandmark))
        return true;
    const AnchorPoint* r1 = tracing.FindPointByIndex(31);
    const AnchorPoint* r2 = tracing.FindPointByIndex(32);
    const AnchorPoint* r3 = tracing.FindPointByIndex(33);
    const AnchorPoint* r4 = tracing.FindPointByIndex(34);
    const AnchorPoint* po = tracing.FindPointByIndex(2);
    const AnchorPoint* orbitale = tracing.FindPointByIndex(3);
    if (!r1 || !r2 || !r3 || !r4 || !po || !orbitale)
        return false;
    // r3v is built from r2v and r4v from r1v, so these four calls must keep this order; Xi goes at
    // MidPoint of r3v and r4v.
    const CZevraPoint r2v = PerpendicularFoot(r2->pt, po->pt, orbitale->pt);
    const CZevraPoint r3v = PerpendicularFoot(r3->pt, r2->pt, r2v);
    const CZevraPoint r1v = PerpendicularFoot(r1->pt, po->pt, orbitale->pt);
    const CZevraPoint r4v = PerpendicularFoot(r4->pt, r1->pt, r1v);
    tracing.AddLandmark(MidPoint(r3v, r4v), kXiLandmark, QStringLiteral("Xi"), GroupLowerJaw);
    return true;
}

AnchorPoint* FindLandmarkPoint(CurvedObjectInfo& tracing, int landmarkIndex) {
    // Placed landmarks first: driven curve points carry index 0 too, and must never stand in
    // for ruler point 1.
    for (CurvedObject& c : tracing.objects)
        for (AnchorPoint& p : c.landmarks)
            if (p.index == landmarkIndex)
                return &p;
    // Reached only when no placed landmark carries the key; then the first qualifying curve point
    // in contour order wins.
    for (CurvedObject& c : tracing.objects)
        for (AnchorPoint& p : c.points)
            if (p.index == landmarkIndex && p.type != PointDriven && p.type != PointUnset)
                return &p;
    return nullptr;
}

const AnchorPoint* FindLandmarkPoint(const CurvedObjectInfo& tracing, int landmarkIndex) {
    return FindLandmarkPoint(const_cast<CurvedObjectInfo&>(tracing), landmarkIndex);
}

CurvedObjectInfo* FindPointSetByOwner(const std::list<CurvedObjectInfo*>& tracings, int ownerIndex) {
    // Null entries are skipped, and when a progress has several tracings the earliest in the list
    // is returned.
    for (CurvedObjectInfo* t : tracings)
        if (t && t->progressIndex == ownerIndex)
            return t;
    return nullptr;
}

std::optional<QRectF> PointSetsBounds(const std::list<CurvedObjectInfo*>& tracings) {
    // The first point seeds all four extremes, so the box never stretches to the origin: points
    // (2,3) and (10,7) give a rectangle at (2,3) of size 8 by 4.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    auto take = [&](double x, double y) {
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    for (const CurvedObjectInfo* t : tracings) {
        if (!t)
            continue;
        // The same points as CurvedObjectInfo::GetBounds, without its cut to whole pixels, so
        // that a fitted layer fits again with a factor of exactly one.
        for (const CurvedObject& c : t->objects) {
            // Keys up to 1 (the two ruler keys, and any negative key) and polylines add nothing to
            // the bounds.
            if (c.landmarkIndex <= 1 || c.kind == ContourPolyline)
                continue;
            for (const auto* list : {&c.landmarks, &c.points})
                for (const AnchorPoint& p : *list)
                    take(p.pt.x, p.pt.y);
            for (const CToothObj& tooth : c.teeth)
                if (tooth.kind == ToothUpperIncisor && any)
                    maxY = std::max(maxY, tooth.points[8].pt.y);
        }
    }
    // No qualifying point gives nothing rather than an empty rectangle at the origin.
    if (!any)
        return std::nullopt;
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

std::optional<QRectF> LayerDrawingBounds(const std::vector<CurvedObjectInfo*>& tracings, uint32_t groupMask) {
    // Only the pointers are copied into a list so that PointSetsBounds can be reused; without any
    // counted point the tooth pictures are not looked at either.
    std::optional<QRectF> bounds = PointSetsBounds(std::list<CurvedObjectInfo*>(tracings.begin(), tracings.end()));
    if (!bounds)
        return bounds;
    // By hand: QRectF::united passes over rectangles without area.
    double minX = bounds->left(), minY = bounds->top(), maxX = bounds->right(), maxY = bounds->bottom();
    for (const CurvedObjectInfo* t : tracings) {
        if (!t)
            continue;
        for (const CurvedObject& c : t->objects) {
            if ((static_cast<uint32_t>(c.groupMask) & groupMask) == 0 || c.modeMask == 2)
                continue;
            // The picture as the tooth draws it: its rectangle turned about its pivot.
            for (const CToothObj& tooth : c.teeth) {
                if (tooth.width <= 0 || tooth.height <= 0)
                    continue;
                const QPointF pivot = tooth.points[0].pt.ToPointF();
                // Translate, rotate, translate back turns by tooth.angle degrees about the pivot;
                // mapRect then gives the upright box of the turned rectangle anchored at point 2,
                // so a 10 by 20 picture at 90 degrees adds a 20 by 10 box.
                QTransform turn;
                turn.translate(pivot.x(), pivot.y());
                turn.rotate(tooth.angle);
                turn.translate(-pivot.x(), -pivot.y());
                const QRectF r =
                    turn.mapRect(QRectF(tooth.points[2].pt.ToPointF(), QSizeF(tooth.width, tooth.height)));
                minX = std::min(minX, r.left());
                minY = std::min(minY, r.top());
                maxX = std::max(maxX, r.right());
                maxY = std::max(maxY, r.bottom());
            }
        }
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}
