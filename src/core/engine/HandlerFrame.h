// The frame every special landmark handler runs in: it replaces an earlier placement of the
// landmark, adds the landmark itself, reads the positions and keys of other landmarks, and builds
// the handler's contours with the settings they share (mode, landmark index, point scale).
#pragma once

#include "core/engine/CephCatalogue.h"
#include "core/tracing/CurvedObject.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

class CurvedObjectInfo;

// One end of a reference line: the landmark anchor it runs through.
struct line_end {
    int index = 0;
    CZevraPoint pt;
    QString name;
};

// polar(p, dir(p, q) + turn, dist(p, q) * part): a point on the way from p to q, turned off it.
CZevraPoint Toward(CZevraPoint p, CZevraPoint q, double turn, double part);

class CHandlerFrame {
public:
    CHandlerFrame(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row);

    // Removes what an earlier placement of this landmark built in the record's mode (but `kept`,
    // built already by this placement), then adds the landmark as a one-point contour. False
    // (nothing changed) without a tracing or a row, or for a position that is not a finite number.
    bool Begin(const CurvedObject* kept = nullptr);
    // Only checks the arguments and takes the tracing and the method's landmark list, so that
    // positions can be read before an earlier placement goes; Begin may follow.
    bool Prepare();

    CZevraPoint C() const { return m_placed; }
    // Position of landmark n in the tracing; (0,0) after a message when it is missing.
    CZevraPoint L(int n);
    // A named point of the tracing; (0,0) after a message when it is missing.
    CZevraPoint Named(const QString& name);
    // Whether the method being digitized asks for every one of these landmarks in this mode. A part
    // of a contour built from a landmark the method never asks for is left out, for that landmark
    // would only ever read as the origin; without a known method every landmark counts as asked.
    bool Asks(std::initializer_list<int> landmarks) const;
    QString K(int n) const;
    int Index() const; // the placed landmark's index
    QString Key() const;
    double Scale() const { return m_scale; }
    QString MethodName() const;
    int Mode() const;
    CurvedObjectInfo* Tracing() const { return m_tracing; }
    // The catalogue index of the placed landmark's key: the landmarkIndex of every contour built.
    int BuiltLandmarkIndex() const { return m_contourLandmark; }

    // A contour of that kind and group with the record's mode and the placed landmark's index.
    CurvedObject NewContour(int kind, int groupMask) const;
    // Appends the anchor of landmark n at pos, named by its key (or by the given name); a plain
    // driven point when landmark n was missing when read.
    void Anchor(CurvedObject& contour, int n, CZevraPoint pos);
    void Anchor(CurvedObject& contour, int n, CZevraPoint pos, const QString& name);
    // Appends a driven point at polar(origin, angle, distance).
    void Drive(CurvedObject& contour, CZevraPoint origin, double angle = 0, double distance = 0,
               const QString& name = QStringLiteral("Drive"));
    // Appends the end point of an extended line.
    void End(CurvedObject& contour, CZevraPoint pos);

    // Builds the spline through the contour's points and appends the contour to the tracing.
    void FinishCurve(CurvedObject& contour);
    // Appends a contour without building a path (hidden holders of named points).
    void FinishHolder(CurvedObject& contour);
    // Builds and appends reference line `lineId` through a and b; an end point is added before a
    // (ext(b, a, f)) and beyond b (ext(a, b, f)) for each given fraction, even a zero one.
    void Line(int lineId, const line_end& a, const line_end& b, std::optional<double> beforeA,
              std::optional<double> beyondB);

private:
    void RemoveEarlierPlacement(const CurvedObject* kept);

    CCephEngine& m_engine;
    digital_draw_setting* m_setting;
    CZevraPoint m_placed;
    const ceph_point_def* m_row;
    CurvedObjectInfo* m_tracing = nullptr;
    double m_scale = 1.0;
    int m_contourLandmark = kNoPointIndex;
    const std::vector<ceph_method_point>* m_asked = nullptr; // the method's landmark list, if known
    std::set<int> m_missing;                                 // landmarks read before they were placed
};
