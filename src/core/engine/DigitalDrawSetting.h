// The digitizing record of a view: the method being digitized, its landmarks, the mode and the
// tracing the landmark handlers work on. The view owns it; the engine's handlers read it.
#pragma once

#include "core/engine/CephCatalogue.h"

#include <QString>

#include <list>
#include <vector>

class CurvedObject;
class CurvedObjectInfo;

struct digital_draw_setting {
    QString MethodName;
    std::vector<ceph_method_point> methPoint;    // the method's landmarks with their mode flags
    QString ResultMethodName;                    // method whose results the record names
    QString SampleName;                          // norm sample the record names
    double RulerLength = 20.0;                   // millimetres between the two ruler landmarks
    int MeasureMode = kFullMode;                 // kFullMode or kSimpleMode; bit 0 picks the handler
    int PointCount = 0;                          // entries of methPoint
    int NextPointIndex = 0;                      // position in methPoint of the landmark to place next
    CurvedObjectInfo* pCurrentTracing = nullptr; // not owned; null when nothing is digitized
    double Zoom = 1.0;                           // the view's zoom when the last landmark was placed
    int MethodAccepted = 0;
    // Where a placing's handler puts the contours it takes out of the tracing, when set: they move
    // there whole, so their addresses stay valid for the undo records that name them. Not owned.
    std::list<CurvedObject>* pTakenOut = nullptr;
};
