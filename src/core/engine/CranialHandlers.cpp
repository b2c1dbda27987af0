// Handlers of the cranial base, the orbit and the upper face: Orbitale (both modes), PNS, PT Point
// and Bridge of Nose.
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/tracing/Geometry.h"

#include <QString>

#include <cmath>

namespace {

const QString kBasion0 = QStringLiteral("Basion_0");

} // namespace

int OrbitaleFullHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                        const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // Every contour of the orbit is measured from Porion.
    if (!f.Asks({2}))
        return 1;
    const CZevraPoint porion = f.L(2);
    const CZevraPoint c = f.C();
    const double d = Distance(porion, c);

    // A small circle of diameter d/12 hanging from Porion: its point at direction t lies at the
    // chord length diameter * sin t.
    CurvedObject ear = f.NewContour(ContourClosedCurve, row->part_type);
    f.Anchor(ear, 2, porion);
    for (int step = 1; step <= 7; ++step) {
        const double t = 22.5 * step;
        f.Drive(ear, porion, t, d / 12 * std::sin(DegreesToRadians(t)),
                step == 2 ? kBasion0 : QStringLiteral("Drive"));
    }
    f.FinishCurve(ear);

    CurvedObject orbit = f.NewContour(ContourOpenCurve, row->part_type);
    f.Drive(orbit, c, 350, d / 10);
    f.Anchor(orbit, 3, c);
    f.Drive(orbit, c, 225, d / 9);
    f.Drive(orbit, c, 250, d / 4);
    f.Drive(orbit, c, 265, d / 2.5);
    f.FinishCurve(orbit);

    f.Line(0, {2, porion, f.K(2)}, {3, c, f.K(3)}, 0.2, 0.2);
    return 1;
}

int OrbitaleSimpleHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                          const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (!f.Asks({2}))
        return 1;
    const CZevraPoint porion = f.L(2);
    const double d = Distance(porion, f.C());
    // A hidden holder of the named point, counted in Simple mode only.
    CurvedObject holder = f.NewContour(ContourLandmark, 0);
    holder.modeMask = 2;
    f.Drive(holder, porion, 60, d / 16, kBasion0);
    f.FinishHolder(holder);
    return 1;
}

int PnsHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
               const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (!f.Asks({4, 5}))
        return 1;
    const CZevraPoint ptm = f.L(5);
    const CZevraPoint pt = f.L(4);
    const double a = DirectionAngle(ptm, pt);
    const double h = Distance(ptm, pt) / 2;
    // The pterygomaxillary outline belongs to the skull group whatever the landmark's group.
    CurvedObject outline = f.NewContour(ContourClosedCurve, GroupSkull);
    f.Anchor(outline, 5, ptm);
    f.Drive(outline, ptm, a, h);
    f.Anchor(outline, 4, pt);
    f.Drive(outline, pt, 325, Distance(f.C(), pt) / 5);
    f.Drive(outline, ptm, a + 10, h);
    f.FinishCurve(outline);
    return 1;
}

int PtPointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // The clivus runs from the sella's outline down to Basion and back, the line from Basion to
    // Nasion: a method that asks for PT Point only for the lines of Gonion has neither.
    if (!f.Asks({8}))
        return 1;
    const CZevraPoint basion = f.L(8);
    if (f.Asks({6})) {
        const CZevraPoint c = f.C();
        const CZevraPoint b1 = f.Named(QStringLiteral("Basion_1"));
        const CZevraPoint b2 = f.Named(QStringLiteral("Basion_2"));
        const CZevraPoint m1 = MidPoint(b2, basion);
        const CZevraPoint m2 = MidPoint(m1, basion);
        const CZevraPoint m3 = MidPoint(m1, c);
        const CZevraPoint m4 = MidPoint(m3, basion);
        const CZevraPoint m5 = MidPoint(b1, c);
        // Fixed pixel offsets: the curve's turn at Basion keeps its size at any zoom.
        const CZevraPoint q1 = PolarPoint(basion, DirectionAngle(basion, m2) - 15, 9.0);
        const CZevraPoint q2 = PolarPoint(basion, DirectionAngle(basion, m2) + 55, 10.0);

        CurvedObject clivus = f.NewContour(ContourOpenCurve, row->part_type);
        for (const CZevraPoint& p : {b2, m1, m2, q1})
            f.Drive(clivus, p);
        f.Anchor(clivus, 8, basion);
        for (const CZevraPoint& p : {q2, m4, m3, m5, b1})
            f.Drive(clivus, p);
        f.Drive(clivus, b1, 265, Distance(b1, m5) / 2);
        f.FinishCurve(clivus);
    }
    if (f.Asks({7}))
        f.Line(2, {8, basion, f.K(8)}, {7, f.L(7), f.K(7)}, 0.1, std::nullopt);
    return 1;
}

int BridgeOfNoseHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                        const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // Nose and brow both hang from Nasion; the brow reaches to the soft-tissue glabella.
    if (!f.Asks({7}))
        return 1;
    const CZevraPoint p = f.L(7);
    const CZevraPoint c = f.C();
    const CZevraPoint v1 = PolarPoint(p, DirectionAngle(p, c) + 5, Distance(p, c) * 3 / 4);
    const CZevraPoint v2 = PolarPoint(p, DirectionAngle(p, v1) + 15, Distance(p, v1) / 2);
    const CZevraPoint v3 = PolarPoint(p, DirectionAngle(p, c) + 70, Distance(p, c) / 3);
    CurvedObject nose = f.NewContour(ContourClosedCurve, row->part_type);
    f.Anchor(nose, 7, p);
    f.Drive(nose, v2);
    f.Drive(nose, v1);
    f.Drive(nose, v3);
    f.FinishCurve(nose);

    if (!f.Asks({9}))
        return 1;
    const CZevraPoint glabella = f.L(9);
    const CZevraPoint v4 = PolarPoint(p, DirectionAngle(p, glabella) - 20, Distance(p, glabella));
    CurvedObject brow = f.NewContour(ContourOpenCurve, row->part_type);
    f.Anchor(brow, 7, p);
    f.Drive(brow, MidPoint(p, v4));
    f.Drive(brow, v4);
    f.FinishCurve(brow);
    return 1;
}
