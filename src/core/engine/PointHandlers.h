// What every landmark handler is built from: the default handler, which adds the placed landmark
// as a one-point contour, and the operations with which the special handlers add points to a
// contour, remove an older placement and finish a contour into the tracing.
#pragma once

#include "core/engine/CephCatalogue.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <functional>
#include <list>

class CurvedObject;
class CurvedObjectInfo;

// Appends the placed landmark to the record's current tracing as a one-point contour (kind 0,
// group bits of the row, the record's mode, one landmark point of type 4). 1, or 0 without a
// record, tracing or row.
int DefaultPointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                        const ceph_point_def* row);

// The factor with which a handler's points take their polar records: tracing scale / view zoom
// (the tracing's scale alone when there is no usable zoom).
double HandlerScale(const digital_draw_setting* setting);

// Appends a point at the origin to the contour's `landmarks`.
void AddAnchorPoint(CurvedObject& contour, CZevraPoint origin, int type, int landmarkIndex,
                    const QString& name, double scale);
// Appends a point at PolarPoint(origin, angle, distance) to the contour's `points`, landmark
// index 0.
void AddCurvePoint(CurvedObject& contour, CZevraPoint origin, int type, double angle, double distance,
                   const QString& name, double scale);
// The same with a landmark index; the distance is a whole number of pixels.
void AddCurvePointEx(CurvedObject& contour, CZevraPoint origin, int type, double angle, int distance,
                     int landmarkIndex, const QString& name, double scale);

// Removes the first landmark point of that name (contours in order, their `landmarks` in order):
// the whole contour when it is its only point, moved into `takenOut` when given. Curve and tooth
// points are not searched. With a mode, only contours counting in it are searched, so that the
// other mode's placement of the landmark stays.
void RemoveNamedContour(std::list<CurvedObject>& objects, const QString& name,
                        std::list<CurvedObject>* takenOut = nullptr, int mode = 0);

// Takes the contours of the record's current tracing for which `which` holds out of it: into the
// record's `pTakenOut` when it is set, else they are freed.
void TakeOutContours(digital_draw_setting* setting, const std::function<bool(const CurvedObject&)>& which);

// Adds a cardinal spline through the contour's curve points to its path (closed for kind 3,
// open otherwise) and appends a copy of the contour to the tracing.
void AddContourFromLandmarks(CurvedObjectInfo* tracing, CurvedObject& contour);
// Adds straight lines through the first `count` of p1..p4 to the contour's path and appends a
// copy of the contour to the tracing.
void AddPolylineContour(CurvedObjectInfo* tracing, CurvedObject& contour, CZevraPoint p1, CZevraPoint p2,
                        CZevraPoint p3, CZevraPoint p4, int count);
