// Handlers of the sella, the maxilla, the zygomatic crest and the upper soft-tissue profile: Sella
// (both modes), U1 Lingual Gingival Border, Stomion superius and Zygomaticoalveolar Crest.
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/tracing/Geometry.h"

#include <QString>

namespace {

// Both Sella handlers give these names to their points, so the same named points exist whichever
// mode placed Sella.
const QString kBasion1 = QStringLiteral("Basion_1");
const QString kBasion2 = QStringLiteral("Basion_2");

} // namespace

int SellaFullHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                     const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // Every contour of the sella is measured along Sella-Nasion.
    if (!f.Asks({7}))
        return 1;
    const CZevraPoint c = f.C();
    const CZevraPoint nasion = f.L(7);
    // For example, with Sella at (0,0) and Nasion at (62,0), m is (31,0) and d is 62. Theta is the
    // direction from m toward Sella, and q lies 20 from m, turned 10 degrees from it.
    const CZevraPoint m = MidPoint(c, nasion);
    const double d = Distance(c, nasion);
    const double theta = DirectionAngle(m, c);
    const CZevraPoint q = PolarPoint(m, theta + 10, d / 3.1);

    // Points 1 to 5 turn with Sella-Nasion; the bowl of the sella hangs from Sella at fixed
    // directions.
    CurvedObject sella = f.NewContour(ContourOpenCurve, row->part_type);
    f.Drive(sella, m, theta + 130, d / 4);
    f.Drive(sella, m, theta + 100, d / 6);
    f.Drive(sella, m, theta + 60, d / 7, kBasion1);
    f.Drive(sella, m, theta + 25, d / 5);
    f.Drive(sella, q);
    struct bowl_point {
        double angle;
        double divisor;
    };
    // These angles ignore theta, so the bowl keeps its orientation in the image. Only its size
    // follows d; with d = 62, a divisor of 14 gives about 4.4.
    constexpr bowl_point bowl[] = {{340, 9}, {30, 14}, {90, 14}, {150, 14}, {215, 15}, {205, 10}, {150, 9}};
    for (const bowl_point& p : bowl)
        f.Drive(sella, c, p.angle, d / p.divisor);
    f.Drive(sella, c, 125, d / 5, kBasion2);
    f.FinishCurve(sella);

    CurvedObject plane = f.NewContour(ContourOpenCurve, row->part_type);
    f.Drive(plane, q);
    // A distance of 0 puts this point at the midpoint itself.
    f.Drive(plane, m, theta - 5, 0);
    f.Drive(plane, m, theta + 175, d / 9);
    f.FinishCurve(plane);

    f.Line(1, {6, c, f.K(6)}, {7, nasion, f.K(7)}, std::nullopt, std::nullopt);
    return 1;
}

// Adds no visible curve, only two landmark holders in group 0 that carry the named points.
int SellaSimpleHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (!f.Asks({7}))
        return 1;
    const CZevraPoint c = f.C();
    const CZevraPoint nasion = f.L(7);
    const CZevraPoint m = MidPoint(c, nasion);
    const double d = Distance(c, nasion);
    // Two hidden holders of the named points, counted in Simple mode only.
    struct held_point {
        const QString& name;
        CZevraPoint origin;
        double angle;
        double distance;
    };
    // Each name binds by reference to a file-level constant, which outlives the array.
    const held_point held[] = {{kBasion1, m, 162, d / 7}, {kBasion2, c, 150, d / 5}};
    for (const held_point& p : held) {
        CurvedObject holder = f.NewContour(ContourLandmark, 0);
        holder.modeMask = 2;
        f.Drive(holder, p.origin, p.angle, p.distance, p.name);
        f.FinishHolder(holder);
    }
    return 1;
}

// All four landmarks must be asked for, or nothing is added. The curve runs U1 labial gingival
// border, A Point, ANS, PNS, then the placed point, which is anchored as landmark 60.
int U1LingualBorderHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                           const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (!f.Asks({56, 40, 41, 42}))
        return 1;
    const CZevraPoint c = f.C();
    const CZevraPoint labial = f.L(56);
    const CZevraPoint aPoint = f.L(40);
    const CZevraPoint ans = f.L(41);
    const CZevraPoint pns = f.L(42);
    const CZevraPoint m1 = MidPoint(labial, aPoint);
    const CZevraPoint m2 = MidPoint(aPoint, ans);
    const CZevraPoint m3 = MidPoint(ans, pns);
    // This point bends the palate line between ANS and the ANS-PNS midpoint, and the three driven
    // points after ANS are spaced against it.
    const CZevraPoint r = Toward(ans, m3, 20, 0.5);

    CurvedObject maxilla = f.NewContour(ContourOpenCurve, row->part_type);
    f.Anchor(maxilla, 56, labial);
    f.Drive(maxilla, m1);
    f.Anchor(maxilla, 40, aPoint);
    f.Drive(maxilla, m2);
    f.Anchor(maxilla, 41, ans);
    f.Drive(maxilla, Toward(ans, r, -3, 1.0 / 3));
    f.Drive(maxilla, Toward(ans, r, -3, 2.0 / 3));
    f.Drive(maxilla, r);
    f.Drive(maxilla, Toward(r, m3, -8, 1.0 / 3));
    f.Drive(maxilla, m3);
    f.Drive(maxilla, Toward(m3, pns, 3, 4.0 / 5));
    f.Anchor(maxilla, 42, pns);
    // The palate's back end fans from PNS along the way to the placed point.
    struct fan_point {
        double turn;
        double sixteenths;
    };
    // The fractions along PNS to the placed point are 0.0625, 0.25, 0.625 and 0.875, each with its
    // own turn.
    constexpr fan_point fan[] = {{-15, 1}, {-20, 4}, {-15, 10}, {-5, 14}};
    for (const fan_point& p : fan)
        f.Drive(maxilla, Toward(pns, c, p.turn, p.sixteenths / 16));
    f.Anchor(maxilla, 60, c);
    f.FinishCurve(maxilla);
    return 1;
}

// Landmarks 9, 10, 12, 13, 14 and 15 are required, while 11 and 64 are optional. The profile runs
// from ST Glabella down to the placed point, which is anchored as landmark 16.
int StomionSuperiusHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                           const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (!f.Asks({9, 10, 12, 13, 14, 15}))
        return 1;
    const CZevraPoint c = f.C();
    CurvedObject profile = f.NewContour(ContourOpenCurve, row->part_type);
    const CZevraPoint glabella = f.L(9);
    const CZevraPoint stNasion = f.L(10);
    const CZevraPoint tip = f.L(12);
    f.Anchor(profile, 9, glabella);
    f.Drive(profile, MidPoint(glabella, stNasion));
    f.Anchor(profile, 10, stNasion);
    // The bridge of the nose runs through its landmark where the method asks for it, else
    // straight on from ST Nasion to the tip.
    if (f.Asks({11})) {
        const CZevraPoint bridge = f.L(11);
        f.Drive(profile, Toward(stNasion, bridge, 5, 0.5));
        f.Anchor(profile, 11, bridge);
        f.Drive(profile, Toward(bridge, tip, -5, 0.5));
    } else {
        f.Drive(profile, MidPoint(stNasion, tip));
    }
    f.Anchor(profile, 12, tip);
    // Two methods trace the columella through their own landmark Cm.
    const QString method = f.MethodName();
    // Only these two methods, and only when Cm is asked for. Then Cm replaces the driven point
    // between the tip and Subnasale.
    const bool throughCm =
        (method == QLatin1String("Zevra") || method == QLatin1String("Wuhan University")) && f.Asks({64});
    if (throughCm) {
        f.Anchor(profile, 64, f.L(64));
    }
    const CZevraPoint subnasale = f.L(13);
    if (!throughCm)
        f.Drive(profile, Toward(tip, subnasale, -30, 0.5));
    const CZevraPoint stA = f.L(14);
    const CZevraPoint upperLip = f.L(15);
    f.Anchor(profile, 13, subnasale);
    f.Drive(profile, Toward(subnasale, stA, 20, 0.5));
    f.Anchor(profile, 14, stA);
    f.Drive(profile, Toward(stA, upperLip, -10, 0.5));
    f.Anchor(profile, 15, upperLip);
    f.Drive(profile, Toward(upperLip, c, -30, 0.5));
    f.Anchor(profile, 16, c);
    f.FinishCurve(profile);
    return 1;
}

// Sella and Nasion must both be asked for. The crest is laid out from their midpoint m and their
// distance d, toward the placed point.
int ZygomaticCrestHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                          const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // The crest starts on Sella-Nasion.
    if (!f.Asks({6, 7}))
        return 1;
    const CZevraPoint c = f.C();
    const CZevraPoint sella = f.L(6);
    const CZevraPoint nasion = f.L(7);
    const CZevraPoint m = MidPoint(sella, nasion);
    const double d = Distance(sella, nasion);
    const double theta = DirectionAngle(m, sella);
    // This is turned 180 degrees from the direction toward Sella, so with d = 60 the start lies 12
    // from m on the side away from Sella.
    const CZevraPoint a = PolarPoint(m, theta + 180, d / 5);
    const CZevraPoint b = Toward(a, c, 5, 0.5);
    CurvedObject crest = f.NewContour(ContourOpenCurve, row->part_type);
    f.Drive(crest, a);
    f.Drive(crest, Toward(a, b, 20, 0.5));
    f.Drive(crest, b);
    f.Drive(crest, Toward(c, b, -15, 0.25));
    // The placed point is anchored as landmark 66. The two points after it are driven from it back
    // toward b, at one sixth and one third of the way.
    f.Anchor(crest, 66, c);
    f.Drive(crest, Toward(c, b, 50, 1.0 / 6));
    f.Drive(crest, Toward(c, b, 40, 1.0 / 3));
    f.FinishCurve(crest);
    return 1;
}
