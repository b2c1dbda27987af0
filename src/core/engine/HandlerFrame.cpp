// The shared frame of the special landmark handlers.
#include "core/engine/HandlerFrame.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/engine/PointHandlers.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

CHandlerFrame::CHandlerFrame(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                             const ceph_point_def* row)
    : m_engine(engine), m_setting(setting), m_placed(placed), m_row(row) {}

bool CHandlerFrame::Prepare() {
    if (!m_setting || !m_setting->pCurrentTracing || !m_row)
        return false;
    if (!std::isfinite(m_placed.x) || !std::isfinite(m_placed.y))
        return false;
    m_tracing = m_setting->pCurrentTracing;
    m_scale = HandlerScale(m_setting);
    m_contourLandmark = m_engine.GetPointIndexByName(m_row->point_name);
    // The list the digitizing record shows first; a record that holds none digitizes the method
    // of its name as the engine lists it.
    m_asked = !m_setting->methPoint.empty() ? &m_setting->methPoint
                                            : m_engine.GetMethodPoints(m_setting->MethodName);
    return true;
}

bool CHandlerFrame::Begin(const CurvedObject* kept) {
    if (!Prepare())
        return false;
    RemoveEarlierPlacement(kept);
    DefaultPointHandler(m_engine, m_setting, m_placed, m_row);
    return true;
}

// Placing a landmark again replaces its one-point contour and everything built for it in this
// mode, so that later reads of the landmark see the new position and nothing is drawn twice.
// Without a key known to the catalogue there is no telling which contours are its own.
void CHandlerFrame::RemoveEarlierPlacement(const CurvedObject* kept) {
    if (m_row->point_name.isEmpty() || m_contourLandmark == kNoPointIndex)
        return;
    const int mode = m_setting->MeasureMode;
    TakeOutContours(m_setting, [&](const CurvedObject& c) {
        return &c != kept && c.landmarkIndex == m_contourLandmark && (c.modeMask & mode) != 0;
    });
}

CZevraPoint CHandlerFrame::L(int n) {
    if (!m_tracing->FindPointByName(K(n), 0))
        m_missing.insert(n);
    return m_engine.GetPointByIndex(m_tracing, n);
}

CZevraPoint CHandlerFrame::Named(const QString& name) {
    return m_engine.GetPointByName(m_tracing, name);
}

bool CHandlerFrame::Asks(std::initializer_list<int> landmarks) const {
    if (!m_asked)
        return true;
    const int mode = m_setting->MeasureMode;
    return std::all_of(landmarks.begin(), landmarks.end(), [&](int n) {
        return std::any_of(m_asked->begin(), m_asked->end(), [&](const ceph_method_point& p) {
            return p.point_index == n && (p.measure_type & mode) != 0;
        });
    });
}

QString CHandlerFrame::K(int n) const {
    return m_engine.GetPointNameByIndex(n);
}

int CHandlerFrame::Index() const {
    return m_row->index;
}

QString CHandlerFrame::Key() const {
    return m_row->point_name;
}

QString CHandlerFrame::MethodName() const {
    return m_setting->MethodName;
}

int CHandlerFrame::Mode() const {
    return m_setting->MeasureMode;
}

CurvedObject CHandlerFrame::NewContour(int kind, int groupMask) const {
    CurvedObject contour;
    contour.kind = kind;
    contour.groupMask = groupMask;
    contour.modeMask = m_setting->MeasureMode;
    contour.landmarkIndex = m_contourLandmark;
    return contour;
}

void CHandlerFrame::Anchor(CurvedObject& contour, int n, CZevraPoint pos) {
    Anchor(contour, n, pos, K(n));
}

// A landmark that was missing when it was read does not lend its key to the stand-in point: a
// later read of the landmark would otherwise find the stand-in at the origin before the landmark
// itself, once placed.
void CHandlerFrame::Anchor(CurvedObject& contour, int n, CZevraPoint pos, const QString& name) {
    if (m_missing.count(n) && n != m_row->index)
        Drive(contour, pos);
    else
        AddCurvePointEx(contour, pos, PointAnchor, 0, 0, n, name, m_scale);
}

void CHandlerFrame::Drive(CurvedObject& contour, CZevraPoint origin, double angle, double distance,
                          const QString& name) {
    AddCurvePoint(contour, origin, PointDriven, angle, distance, name, m_scale);
}

void CHandlerFrame::End(CurvedObject& contour, CZevraPoint pos) {
    AddCurvePoint(contour, pos, PointUnset, 0, 0, QStringLiteral("Drive"), m_scale);
}

void CHandlerFrame::FinishCurve(CurvedObject& contour) {
    AddContourFromLandmarks(m_tracing, contour);
}

void CHandlerFrame::FinishHolder(CurvedObject& contour) {
    m_tracing->objects.push_back(contour);
}

void CHandlerFrame::Line(int lineId, const line_end& a, const line_end& b, std::optional<double> beforeA,
                         std::optional<double> beyondB) {
    CurvedObject contour = NewContour(ContourPolyline, GroupLines);
    contour.lineId = lineId;
    // Dragging an anchor later rebuilds the line from these fractions; without them the end
    // points would be overwritten by the anchors.
    contour.extStart = beforeA.value_or(0.0);
    contour.extEnd = beyondB.value_or(0.0);
    CZevraPoint e1, e2;
    ExtendLine(a.pt, &e1, beforeA.value_or(0.0), b.pt, &e2, beyondB.value_or(0.0));
    if (beforeA)
        End(contour, e1);
    Anchor(contour, a.index, a.pt, a.name);
    Anchor(contour, b.index, b.pt, b.name);
    if (beyondB)
        End(contour, e2);
    std::vector<CZevraPoint> path;
    for (const AnchorPoint& p : contour.points)
        path.push_back(p.pt);
    path.resize(4);
    AddPolylineContour(m_tracing, contour, path[0], path[1], path[2], path[3],
                       static_cast<int>(contour.points.size()));
}

CZevraPoint Toward(CZevraPoint p, CZevraPoint q, double turn, double part) {
    return PolarPoint(p, DirectionAngle(p, q) + turn, Distance(p, q) * part);
}
