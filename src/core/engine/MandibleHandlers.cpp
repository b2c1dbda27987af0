// Handlers of the mandible and the lower soft-tissue profile: Articulare, Condylion, L1 Lingual
// Gingival Border and Throat Point.
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/tracing/Geometry.h"

int ArticulareHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                      const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // The border from Menton over Gonion and the ramus: a method that asks for Articulare only
    // for the condyle has none of it.
    if (!f.Asks({28, 29, 30}))
        return 1;
    const CZevraPoint menton = f.L(28);
    const CZevraPoint gonion = f.L(29);
    const CZevraPoint ramus = f.L(30);
    // The curve ends at the point just placed, not at an older point that bears the same key.
    const CZevraPoint articulare = f.C();
    const CZevraPoint v = Toward(menton, gonion, 2, 0.5);
    CurvedObject border = f.NewContour(ContourOpenCurve, row->part_type);
    f.Anchor(border, 28, menton);
    f.Drive(border, Toward(menton, v, -3, 0.5));
    f.Drive(border, v);
    f.Drive(border, Toward(v, gonion, 1, 0.5));
    f.Anchor(border, 29, gonion);
    f.Anchor(border, 30, ramus);
    f.Drive(border, Toward(ramus, articulare, 10, 0.5));
    f.Anchor(border, 35, articulare);
    f.FinishCurve(border);
    return 1;
}

int CondylionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                     const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    const CZevraPoint c = f.C();
    if (f.Asks({35, 33, 31, 5, 4})) {
        const CZevraPoint articulare = f.L(35);
        const CZevraPoint notch = f.L(33);
        const CZevraPoint midRamus = f.L(31);
        const CZevraPoint v1 = MidPoint(c, notch);
        const CZevraPoint v2 = Toward(f.L(5), f.L(4), 40, 0.25);
        CurvedObject condyle = f.NewContour(ContourOpenCurve, row->part_type);
        f.Anchor(condyle, 35, articulare);
        f.Drive(condyle, Toward(c, articulare, 20, 0.5));
        f.Anchor(condyle, 36, c);
        f.Drive(condyle, Toward(c, v1, -25, 0.5));
        f.Drive(condyle, v1);
        f.Drive(condyle, Toward(notch, v1, -12, 0.5));
        f.Anchor(condyle, 33, notch);
        f.Drive(condyle, Toward(notch, v2, 10, 1.0 / 3));
        f.Drive(condyle, v2);
        f.Drive(condyle, Toward(midRamus, v2, -10, 0.5));
        f.Anchor(condyle, 31, midRamus);
        f.FinishCurve(condyle);
    }

    // The lengths to A Point and Pogonion, each where the method asks for its other end.
    const line_end condylion{36, c, f.K(36)};
    if (f.Asks({40}))
        f.Line(9, condylion, {40, f.L(40), f.K(40)}, std::nullopt, std::nullopt);
    // Extended by nothing: its end point lies on Pogonion.
    if (f.Asks({26}))
        f.Line(10, condylion, {26, f.L(26), f.K(26)}, std::nullopt, 0.0);
    return 1;
}

int L1LingualBorderHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                           const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (!f.Asks({51, 25, 26, 27, 28}))
        return 1;
    const CZevraPoint c = f.C();
    CurvedObject chin = f.NewContour(ContourOpenCurve, row->part_type);
    for (int n : {51, 25, 26, 27})
        f.Anchor(chin, n, f.L(n));
    const CZevraPoint menton = f.L(28);
    f.Anchor(chin, 28, menton);
    const double d = Distance(menton, c);
    const double a = DirectionAngle(menton, c);
    for (int step = 1; step <= 4; ++step)
        f.Drive(chin, menton, a - 45 + 10 * step, d * step / 5);
    f.Anchor(chin, 54, c);
    f.FinishCurve(chin);
    return 1;
}

int ThroatPointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    const CZevraPoint c = f.C();
    const bool profileAsked = f.Asks({17, 18, 19, 20, 21, 22});
    CZevraPoint l[24];
    if (profileAsked) {
        for (int n = 17; n <= 22; ++n)
            l[n] = f.L(n);
        l[23] = c;
        CurvedObject profile = f.NewContour(ContourOpenCurve, row->part_type);
        f.Anchor(profile, 17, l[17]);
        f.Drive(profile, Toward(l[17], l[18], -40, 1.0 / 3));
        f.Drive(profile, Toward(l[17], l[18], -20, 2.0 / 3));
        // Between each later pair one driven point at half the way, turned by its own angle.
        const double turns[] = {10, 5, -10, -10, 5};
        for (int n = 18; n <= 22; ++n) {
            f.Anchor(profile, n, l[n]);
            f.Drive(profile, Toward(l[n], l[n + 1], turns[n - 18], 0.5));
        }
        f.Anchor(profile, 23, c);
        f.Drive(profile, c, DirectionAngle(l[22], c) - 40, Distance(l[22], c) / 4);
        f.FinishCurve(profile);
    }

    // The esthetic line from the tip of the nose to the soft-tissue chin.
    if (f.Asks({12, 20}))
        f.Line(3, {12, f.L(12), f.K(12)}, {20, profileAsked ? l[20] : f.L(20), f.K(20)}, std::nullopt,
               std::nullopt);
    return 1;
}
