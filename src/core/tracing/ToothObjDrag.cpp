// Dragging a tooth template's handles: shifting and turning the picture, and fitting it again
// when one of its landmarks moves. An incisor takes two named points of its neighbouring
// contours along.
#include "core/tracing/ToothObj.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

#include <array>

namespace {

// By tooth kind, the names of the points that follow the tooth: the first lands on the tooth's
// first landmark, the second keeps its place relative to the turning tooth. The molars carry
// nothing along.
constexpr std::array<std::array<const char*, 2>, 4> kFollowerNames = {{
    {{nullptr, nullptr}},
    {{nullptr, nullptr}},
    {{"SPr", "U1 Lingual Gingival Border"}},
    {{"ld", "L1 Lingual Gingival Border"}},
}};

// Which of the two names the point has: 0, 1, or -1 for neither.
int FollowerSlot(int toothKind, const AnchorPoint& p) {
    if (toothKind < 0 || toothKind >= static_cast<int>(kFollowerNames.size()))
        return -1;
    for (int slot = 0; slot < 2; ++slot) {
        const char* name = kFollowerNames[toothKind][slot];
        if (name && p.HasName(QString::fromLatin1(name)))
            return slot;
    }
    return -1;
}

// Calls visit(contour, point type, index, name slot) for every point that follows the tooth: the
// landmarks (type 4) then the curve anchors (type 1) of the open curves and landmark contours that
// count in the drag's mode, contours in list order. The contour's hit state is set to the point
// first, so that the visitor can drive the contour.
template <typename Visit> void ForEachFollower(CurvedObjectInfo& t, int toothKind, int mode, Visit visit) {
    for (CurvedObject& c : t.objects) {
        if ((c.kind != ContourOpenCurve && c.kind != ContourLandmark) || (c.modeMask & mode) != mode)
            continue;
        for (int i = 0; i < static_cast<int>(c.landmarks.size()); ++i) {
            const int slot =
                c.landmarks[i].type == PointLandmark ? FollowerSlot(toothKind, c.landmarks[i]) : -1;
            if (slot >= 0) {
                c.dragType = PointLandmark;
                c.dragIndex = i;
                visit(c, c.landmarks[i], slot);
            }
        }
        for (int i = 0; i < static_cast<int>(c.points.size()); ++i) {
            const int slot = c.points[i].type == PointAnchor ? FollowerSlot(toothKind, c.points[i]) : -1;
            if (slot >= 0) {
                c.dragType = PointAnchor;
                c.dragIndex = i;
                visit(c, c.points[i], slot);
            }
        }
    }
}

} // namespace

void CToothObj::MoveTranslationPoint(CurvedObjectInfo* tracing, int mode, CZevraPoint p, bool firstStep,
                                     double zoom) {
    if (!tracing)
        return;
    const double dx = p.x - points[0].pt.x;
    const double dy = p.y - points[0].pt.y;
    points[0].pt = p;
    for (int i = 1; i < kPointCount; ++i)
        points[i].pt = CZevraPoint(points[i].pt.x + dx, points[i].pt.y + dy);
    SetRelativeAll(tracing->translationPoint, tracing->rotateScale);
    ForEachFollower(*tracing, kind, mode, [&](CurvedObject& c, AnchorPoint& point, int) {
        const CZevraPoint to(point.pt.x + dx, point.pt.y + dy);
        point.pt = to;
        c.DrivePoints(tracing, mode, to, firstStep, zoom, false);
    });
}

void CToothObj::MoveRotationPoint(CurvedObjectInfo* tracing, int mode, CZevraPoint p, bool firstStep,
                                  double zoom) {
    if (!tracing)
        return;
    const CZevraPoint c = points[0].pt;
    const bool upper = kind == ToothUpperMolar || kind == ToothUpperIncisor;
    const double a = upper ? LineAngleToVertical(c, p) : LineAngleToVertical(p, c);
    // Points 0 to 5 are the unrotated template; the handle and the landmarks turn from them.
    points[6].pt = RotatePoint(points[1].pt, c, a);
    points[7].pt = RotatePoint(points[3].pt, c, a);
    points[8].pt = RotatePoint(points[4].pt, c, a);
    points[9].pt = RotatePoint(points[5].pt, c, a);
    angle = TruncateToInt(a);
    for (int i = 6; i <= 9; ++i)
        points[i].SetRelative(tracing->translationPoint, tracing->rotateScale);

    const CZevraPoint firstLandmark = points[3].pt;
    ForEachFollower(*tracing, kind, mode, [&](CurvedObject& contour, AnchorPoint& point, int slot) {
        if (firstStep) {
            if (slot == 0)
                contour.toothRefPoint = firstLandmark;
            else
                contour.toothRefBorder = RotatePoint(point.pt, c, -a);
            // Records the contour's drag where the point stands, so that the later steps start
            // from this turn and not from whatever drag the contour saw before.
            contour.DrivePoints(tracing, mode, point.pt, true, zoom, false);
            return;
        }
        const CZevraPoint to = RotatePoint(slot == 0 ? contour.toothRefPoint : contour.toothRefBorder, c, a);
        point.pt = to;
        contour.DrivePoints(tracing, mode, to, false, zoom, false);
    });
}

void CToothObj::MoveLandmark(CurvedObjectInfo* tracing, int slot, CZevraPoint p) {
    if (!tracing)
        return;
    std::array<CZevraPoint, 3> landmark = {points[7].pt, points[8].pt, points[9].pt};
    landmark[slot - 7] = p;
    placement pl;
    if (Place(landmark[0], landmark[1], landmark[2], pl)) {
        // Point 3 too, so that a later turn puts the first landmark where it now is.
        for (int i = 0; i < 6; ++i)
            points[i].pt = pl.template0to5[i];
        points[6].pt = pl.rotation;
        StoreSize(pl);
    }
    points[slot].pt = p;
    for (int i = 0; i <= 6; ++i)
        points[i].SetRelative(tracing->translationPoint, tracing->rotateScale);
    points[slot].SetRelative(tracing->translationPoint, tracing->rotateScale);
}

void CToothObj::MoveFirstLandmark(CurvedObjectInfo* tracing, CZevraPoint p) {
    if (!tracing)
        return;
    if (kind == ToothUpperMolar || kind == ToothLowerMolar) {
        MoveLandmark(tracing, 7, p);
        return;
    }
    // An incisor's picture does not depend on its first landmark: only the point moves.
    points[7].pt = p;
    points[3].pt = RotatePoint(p, points[0].pt, -angle);
    points[3].SetRelative(tracing->translationPoint, tracing->rotateScale);
    points[7].SetRelative(tracing->translationPoint, tracing->rotateScale);
}

void CToothObj::MoveSecondLandmark(CurvedObjectInfo* tracing, CZevraPoint p) {
    MoveLandmark(tracing, 8, p);
}

void CToothObj::MoveThirdLandmark(CurvedObjectInfo* tracing, CZevraPoint p) {
    MoveLandmark(tracing, 9, p);
}
