// The default landmark handler and the contour-building operations of the special handlers.
#include "core/engine/PointHandlers.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CardinalSpline.h"
#include "core/tracing/CurvedObject.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

// The new contour's key comes from the catalogue by name, not from row->index, and it is the same
// key that the predicate below matches on.
int DefaultPointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                        const ceph_point_def* row) {
    if (!setting || !setting->pCurrentTracing || !row)
        return 0;
    CurvedObjectInfo* tracing = setting->pCurrentTracing;
    CurvedObject contour;
    contour.kind = ContourLandmark;
    contour.groupMask = row->part_type;
    contour.modeMask = setting->MeasureMode;
    contour.landmarkIndex = engine.GetPointIndexByName(row->point_name);
    AddAnchorPoint(contour, placed, PointLandmark, row->index, row->point_name, HandlerScale(setting));
    // Placing a landmark again replaces its one-point contour in this mode, so that later reads of
    // the landmark see the new position. Without a key known to the catalogue there is no telling
    // which contour is its own.
    if (!row->point_name.isEmpty() && contour.landmarkIndex != kNoPointIndex) {
        // The older contour must be taken out before the push_back. Otherwise the new contour
        // would match the same predicate and be removed as well.
        TakeOutContours(setting, [&](const CurvedObject& c) {
            return c.kind == ContourLandmark && c.landmarkIndex == contour.landmarkIndex &&
                   (c.modeMask & contour.modeMask) != 0;
        });
    }
    tracing->objects.push_back(contour);
    return 1;
}

// Both the record and its current tracing are dereferenced unchecked, so callers must pass them
// non-null. For example, scale 2 with zoom 4 gives 0.5, while zoom 0 or NaN gives 2.
double HandlerScale(const digital_draw_setting* setting) {
    const double scale = setting->pCurrentTracing->scale;
    const double zoom = setting->Zoom;
    return zoom != 0 && std::isfinite(zoom) ? scale / zoom : scale;
}

void AddAnchorPoint(CurvedObject& contour, CZevraPoint origin, int type, int landmarkIndex,
                    const QString& name, double scale) {
    AnchorPoint point;
    point.Set(origin, type, 0.0, 0.0, landmarkIndex, name, scale);
    contour.landmarks.push_back(point);
}

void AddCurvePoint(CurvedObject& contour, CZevraPoint origin, int type, double angle, double distance,
                   const QString& name, double scale) {
    AnchorPoint point;
    point.Set(origin, type, angle, distance, 0, name, scale);
    contour.points.push_back(point);
}

void AddCurvePointEx(CurvedObject& contour, CZevraPoint origin, int type, double angle, int distance,
                     int landmarkIndex, const QString& name, double scale) {
    AnchorPoint point;
    point.Set(origin, type, angle, static_cast<double>(distance), landmarkIndex, name, scale);
    contour.points.push_back(point);
}

// Only the first match is handled. A mode of 0 searches every contour. Splicing into takenOut
// moves the list node, so the contour stays alive there instead of being destroyed.
void RemoveNamedContour(std::list<CurvedObject>& objects, const QString& name,
                        std::list<CurvedObject>* takenOut, int mode) {
    for (auto contour = objects.begin(); contour != objects.end(); ++contour) {
        if (mode != 0 && (contour->modeMask & mode) == 0)
            continue;
        auto& landmarks = contour->landmarks;
        const auto point = std::find_if(landmarks.begin(), landmarks.end(),
                                        [&](const AnchorPoint& p) { return p.HasName(name); });
        if (point == landmarks.end())
            continue;
        if (landmarks.size() == 1 && takenOut)
            takenOut->splice(takenOut->end(), objects, contour);
        else if (landmarks.size() == 1)
            objects.erase(contour);
        else
            landmarks.erase(point);
        // The iterator has just been erased or spliced away, so the loop cannot go on from it.
        return;
    }
}

void TakeOutContours(digital_draw_setting* setting, const std::function<bool(const CurvedObject&)>& which) {
    if (!setting || !setting->pCurrentTracing)
        return;
    std::list<CurvedObject>& objects = setting->pCurrentTracing->objects;
    for (auto c = objects.begin(); c != objects.end();) {
        // The successor is taken first because a splice moves c into pTakenOut, and an erase
        // invalidates it. Stepping from c afterwards would walk the wrong list or freed memory.
        const auto next = std::next(c);
        if (which(*c)) {
            if (setting->pTakenOut)
                setting->pTakenOut->splice(setting->pTakenOut->end(), objects, c);
            else
                objects.erase(c);
        }
        c = next;
    }
}

void AddContourFromLandmarks(CurvedObjectInfo* tracing, CurvedObject& contour) {
    // The path is built before the copy is appended, so the copy carries the spline. With a null
    // tracing, only the caller's contour gains the path.
    AddCardinalCurve(contour.path, contour.CurvePointsF(), contour.kind == ContourClosedCurve);
    if (tracing)
        tracing->objects.push_back(contour);
}

void AddPolylineContour(CurvedObjectInfo* tracing, CurvedObject& contour, CZevraPoint p1, CZevraPoint p2,
                        CZevraPoint p3, CZevraPoint p4, int count) {
    const std::vector<QPointF> all = {p1.ToPointF(), p2.ToPointF(), p3.ToPointF(), p4.ToPointF()};
    // For example, a count of 6 uses all four points, and -1 uses none.
    const std::vector<QPointF> used(all.begin(), all.begin() + std::clamp(count, 0, 4));
    AddPolyline(contour.path, used);
    if (tracing)
        tracing->objects.push_back(contour);
}
