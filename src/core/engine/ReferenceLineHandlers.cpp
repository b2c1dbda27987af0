// Handlers that complete reference lines only: Nasion-A Point, Nasion-Pogonion, the Gonion lines
// and the Gonion prime lines.
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"

#include <QString>

int APointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    f.Line(17, {7, f.L(7), f.K(7)}, {40, f.C(), f.K(40)}, std::nullopt, std::nullopt);
    return 1;
}

int PogonionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                    const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    f.Line(4, {7, f.L(7), f.K(7)}, {26, f.C(), f.K(26)}, std::nullopt, 0.1);
    return 1;
}

int GonionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    const line_end gnathion{27, f.L(27), f.K(27)};
    f.Line(5, {6, f.L(6), f.K(6)}, gnathion, std::nullopt, 0.1);
    // The mandibular plane of that one method runs through Gnathion and Gonion, of all the
    // others through Menton and T Point.
    if (f.MethodName() == QLatin1String("Steiner+Wits"))
        f.Line(6, gnathion, {f.Index(), f.C(), f.Key()}, 0.2, 1.0);
    else
        f.Line(7, {28, f.L(28), f.K(28)}, {61, f.L(61), f.K(61)}, 0.2, 1.0);
    f.Line(8, {4, f.L(4), f.K(4)}, {27, f.L(27), f.K(27)}, std::nullopt, 0.1);
    return 1;
}

int GonionPrimeHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    const line_end sella{6, f.L(6), f.K(6)};
    const line_end nasion{7, f.L(7), f.K(7)};
    const line_end menton{28, f.L(28), f.K(28)};
    const line_end articulare{35, f.L(35), f.K(35)};
    // The placed point keeps a name of its own in these lines rather than its key.
    const line_end gonionPrime{65, f.C(), QStringLiteral("Go\u0060")};
    f.Line(11, nasion, menton, std::nullopt, std::nullopt);
    f.Line(12, nasion, gonionPrime, std::nullopt, std::nullopt);
    f.Line(13, gonionPrime, menton, std::nullopt, std::nullopt);
    f.Line(14, gonionPrime, sella, std::nullopt, std::nullopt);
    f.Line(15, gonionPrime, articulare, std::nullopt, std::nullopt);
    f.Line(16, sella, articulare, std::nullopt, std::nullopt);
    return 1;
}
