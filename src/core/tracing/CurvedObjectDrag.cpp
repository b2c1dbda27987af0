// Dragging a point of a contour, one mouse step at a time: the first step records how the points
// that follow hang on the fixed anchors, and every later step places them from that record, so
// they follow exactly however fast the mouse moves.
#include "core/tracing/CurvedObject.h"

#include "core/tracing/CardinalSpline.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

namespace {

// Retakes both re-placement records of a moved point: relative to the tracing's translation
// point (for rotation) and polar for the view's zoom (a zero zoom keeps the polar record).
void Refresh(AnchorPoint& p, const CurvedObjectInfo& t, double zoom) {
    p.SetRelative(t.translationPoint, t.rotateScale);
    if (zoom != 0)
        p.SetPolar(t.scale / zoom);
}

// Distance, direction and the driven points of other contours lying on each recorded point.
void MeasureMoves(std::vector<drive_point_move>& moves, CZevraPoint anchor, CurvedObjectInfo& t,
                  const CurvedObject* skip) {
    for (drive_point_move& m : moves) {
        m.distance = Distance(anchor, m.pt);
        m.angle = DirectionAngle(anchor, m.pt);
        m.links.clear();
        t.CollectDrivenPointsAt(m.pt, skip, m.links);
    }
}

// Takes the driven points of other contours that lay on a moved point along to its new place.
void DriveLinks(const drive_point_move& m, CZevraPoint to, CurvedObjectInfo* t, int mode, double zoom,
                bool withScale) {
    for (const drive_point_link& link : m.links) {
        if (!link.contour)
            continue;
        link.contour->dragType = PointDriven;
        link.contour->dragIndex = link.index;
        link.contour->DrivePoints(t, mode, to, false, zoom, withScale);
    }
}

// The record of every driven point from `from` walking by `step` up to the first anchor, which
// is returned through `anchor` (left as it was when there is none).
void RecordDriven(CurvedObject& c, int from, int step, std::vector<drive_point_move>& moves,
                  CZevraPoint& anchor) {
    for (int i = from; i >= 0 && i < static_cast<int>(c.points.size()); i += step) {
        const AnchorPoint& p = c.points[i];
        if (p.type == PointDriven) {
            drive_point_move m;
            m.pt = p.pt;
            m.index = i;
            moves.push_back(m);
            c.refreshList.push_back(i);
        } else if (p.type == PointAnchor) {
            anchor = p.pt;
            return;
        }
    }
}

// Later step of an anchor drag: the driven points turn and scale about the fixed anchor a as the
// dragged anchor did from where the drag began (pure translation without a fixed anchor).
void ApplyMoves(CurvedObject& c, const std::vector<drive_point_move>& moves, CZevraPoint a, CZevraPoint p,
                CurvedObjectInfo* t, int mode, double zoom, bool withScale) {
    const CZevraPoint d = c.movedOrigin;
    const bool fixed = a != d;
    const double ratio = fixed ? Distance(a, p) / Distance(a, d) : 1;
    const double turn = fixed ? DirectionAngle(a, p) - DirectionAngle(a, d) : 0;
    for (const drive_point_move& m : moves) {
        const CZevraPoint to = fixed ? PolarPoint(a, m.angle + turn, m.distance * ratio)
                                     : CZevraPoint(m.pt.x + p.x - a.x, m.pt.y + p.y - a.y);
        if (m.index >= 0 && m.index < static_cast<int>(c.points.size()))
            c.points[m.index].pt = to;
        DriveLinks(m, to, t, mode, zoom, withScale);
    }
}

void StartDrag(CurvedObject& c, CZevraPoint p) {
    c.prevAnchor = c.nextAnchor = c.movedOrigin = p;
    c.beforeMoves.clear();
    c.afterMoves.clear();
    c.refreshList.assign(1, c.dragIndex);
}

void RefreshListed(CurvedObject& c, const CurvedObjectInfo& t, double zoom) {
    for (int i = 0; i < static_cast<int>(c.points.size()); ++i)
        if (CurvedObject::ContainsIndex(c.refreshList, i))
            Refresh(c.points[i], t, zoom);
}

void DriveCurvePoint(CurvedObject& c, CurvedObjectInfo* t, int mode, CZevraPoint p, bool firstStep,
                     double zoom, bool withScale) {
    const int n = static_cast<int>(c.points.size());
    if (c.dragIndex < 0 || c.dragIndex >= n)
        return;
    c.points[c.dragIndex].pt = p;
    c.path = QPainterPath();

    if (c.kind == ContourPolyline) {
        // With more than two anchors the last two found remain.
        CZevraPoint styles[2];
        int anchors = 0;
        for (const AnchorPoint& a : c.points)
            if (a.type == PointAnchor)
                styles[anchors++ % 2] = a.pt;
        c.refreshList.assign(1, c.dragIndex);
        std::vector<QPointF> line;
        if (anchors >= 2)
            c.SetExtendedLine(styles[0], styles[1], line);
        else
            line = c.CurvePointsF();
        RefreshListed(c, *t, zoom);
        AddPolyline(c.path, line);
        return;
    }

    if (c.dragType == PointAnchor && firstStep) {
        StartDrag(c, p);
        RecordDriven(c, c.dragIndex - 1, -1, c.beforeMoves, c.prevAnchor);
        MeasureMoves(c.beforeMoves, c.prevAnchor, *t, &c);
        RecordDriven(c, c.dragIndex + 1, +1, c.afterMoves, c.nextAnchor);
        MeasureMoves(c.afterMoves, c.nextAnchor, *t, &c);
    } else if (c.dragType == PointAnchor) {
        ApplyMoves(c, c.beforeMoves, c.prevAnchor, p, t, mode, zoom, withScale);
        ApplyMoves(c, c.afterMoves, c.nextAnchor, p, t, mode, zoom, withScale);
    } else if (firstStep) {
        StartDrag(c, p);
    } else {
        // A driven point moves alone; it is also what a linked contour is driven with, which never
        // had a first step of its own, so its moved point is the one to refresh.
        c.refreshList.assign(1, c.dragIndex);
    }
    RefreshListed(c, *t, zoom);
    AddCardinalCurve(c.path, c.CurvePointsF(), c.kind == ContourClosedCurve);
}

void DriveTooth(CurvedObject& c, CurvedObjectInfo* t, int mode, CZevraPoint p, bool firstStep, double zoom) {
    if (c.dragIndex < 0 || c.dragIndex >= static_cast<int>(c.teeth.size()))
        return;
    CToothObj& tooth = c.teeth[c.dragIndex];
    switch (c.dragType) {
    case PointToothRotation:
        tooth.MoveRotationPoint(t, mode, p, firstStep, zoom);
        break;
    case PointToothTranslation:
        tooth.MoveTranslationPoint(t, mode, p, firstStep, zoom);
        break;
    case PointToothLandmark1:
        tooth.MoveFirstLandmark(t, p);
        break;
    case PointToothLandmark2:
        tooth.MoveSecondLandmark(t, p);
        break;
    default:
        tooth.MoveThirdLandmark(t, p);
        break;
    }
    tooth.SetRelativeAll(t->translationPoint, t->rotateScale);
    if (zoom != 0)
        tooth.SetPolarAll(t->scale / zoom);
}

// The landmark "S" carries the Sella contour along by the offset of the drag.
void DriveSella(CurvedObject& c, CurvedObjectInfo* t, int mode, CZevraPoint p, bool firstStep, double zoom,
                bool withScale) {
    if (firstStep) {
        c.dragStart = c.landmarks[c.dragIndex].pt;
        c.linkedMoves.clear();
        c.linkedContour = t->FindSellaContour();
        if (!c.linkedContour)
            return;
        for (int i = 0; i < static_cast<int>(c.linkedContour->points.size()); ++i) {
            drive_point_move m;
            m.pt = c.linkedContour->points[i].pt;
            m.index = i;
            c.linkedMoves.push_back(m);
        }
        for (drive_point_move& m : c.linkedMoves)
            t->CollectDrivenPointsAt(m.pt, c.linkedContour, m.links);
        return;
    }
    CurvedObject* sella = c.linkedContour;
    if (!sella || c.linkedMoves.empty())
        return;
    const double dx = p.x - c.dragStart.x;
    const double dy = p.y - c.dragStart.y;
    for (const drive_point_move& m : c.linkedMoves) {
        const CZevraPoint to(m.pt.x + dx, m.pt.y + dy);
        if (m.index < static_cast<int>(sella->points.size())) {
            sella->points[m.index].pt = to;
            Refresh(sella->points[m.index], *t, zoom);
        }
        DriveLinks(m, to, t, mode, zoom, withScale);
    }
    sella->path = QPainterPath();
    AddCardinalCurve(sella->path, sella->CurvePointsF(), sella->kind == ContourClosedCurve);
}

} // namespace

int CurvedObject::SetExtendedLine(CZevraPoint first, CZevraPoint second, std::vector<QPointF>& out) {
    CZevraPoint e1, e2;
    ExtendLine(first, &e1, extStart, second, &e2, extEnd);
    std::vector<CZevraPoint> line;
    if (extStart != 0)
        line.push_back(e1);
    line.push_back(first);
    line.push_back(second);
    if (extEnd != 0)
        line.push_back(e2);
    out.clear();
    for (size_t i = 0; i < line.size() && i < points.size(); ++i) {
        points[i].pt = line[i];
        out.push_back(line[i].ToPointF());
    }
    return static_cast<int>(out.size());
}

void CurvedObject::DrivePoints(CurvedObjectInfo* tracing, int mode, CZevraPoint p, bool firstStep,
                               double zoom, bool withScale) {
    if (!tracing)
        return;
    switch (dragType) {
    case PointAnchor:
    case PointDriven:
        DriveCurvePoint(*this, tracing, mode, p, firstStep, zoom, withScale);
        return;
    case PointTranslation:
    case PointRotation:
        if (dragType == PointTranslation)
            tracing->Translate(p);
        else
            tracing->Rotate(p, withScale);
        // The polar records start again from the view's zoom.
        if (zoom != 0) {
            tracing->scale = zoom;
            tracing->SetScale(zoom);
        }
        return;
    default:
        break;
    }

    // Tooth and landmark drags drive other contours, whose hit tests may write this contour's hit
    // state: the drag keeps its own.
    const int index = dragIndex;
    const int type = dragType;
    if (type == PointToothRotation || type == PointToothTranslation || type == PointToothLandmark1 ||
        type == PointToothLandmark2 || type == PointToothLandmark3) {
        DriveTooth(*this, tracing, mode, p, firstStep, zoom);
    } else if (index >= 0 && index < static_cast<int>(landmarks.size())) {
        if (landmarks[index].HasName(QStringLiteral("S")))
            DriveSella(*this, tracing, mode, p, firstStep, zoom, withScale);
        landmarks[index].pt = p;
        Refresh(landmarks[index], *tracing, zoom);
    }
    dragIndex = index;
    dragType = type;
    // A contour holding curve points besides its landmarks keeps its outline.
    RebuildPath();
}
