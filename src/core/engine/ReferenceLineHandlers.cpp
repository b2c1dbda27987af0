// Handlers that complete reference lines only: Nasion-A Point, Nasion-Pogonion, the Gonion lines
// and the Gonion prime lines.
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"

#include <QString>

#include <map>

int APointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (f.Asks({7}))
        f.Line(17, {7, f.L(7), f.K(7)}, {40, f.C(), f.K(40)}, std::nullopt, std::nullopt);
    return 1;
}

int PogonionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                    const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    if (f.Asks({7}))
        f.Line(4, {7, f.L(7), f.K(7)}, {26, f.C(), f.K(26)}, std::nullopt, 0.1);
    return 1;
}

int GonionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // Each line is left out where the method does not ask for one of its landmarks.
    const auto end = [&](int n) { return line_end{n, f.L(n), f.K(n)}; };
    if (f.Asks({6, 27}))
        f.Line(5, end(6), end(27), std::nullopt, 0.1);
    // The mandibular plane of that one method runs through Gnathion and Gonion, of all the
    // others through Menton and T Point.
    if (f.MethodName() == QLatin1String("Steiner+Wits")) {
        if (f.Asks({27}))
            f.Line(6, end(27), {f.Index(), f.C(), f.Key()}, 0.2, 1.0);
    } else if (f.Asks({28, 61})) {
        f.Line(7, end(28), end(61), 0.2, 1.0);
    }
    if (f.Asks({4, 27}))
        f.Line(8, end(4), end(27), std::nullopt, 0.1);
    return 1;
}

int GonionPrimeHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Begin())
        return 0;
    // The placed point keeps a name of its own in these lines rather than its key.
    const line_end gonionPrime{65, f.C(), QStringLiteral("Go\u0060")};
    constexpr int kSelf = -1;
    struct prime_line {
        int lineId;
        int first;
        int second;
    };
    constexpr prime_line lines[] = {{11, 7, 28},    {12, 7, kSelf},  {13, kSelf, 28},
                                    {14, kSelf, 6}, {15, kSelf, 35}, {16, 6, 35}};
    // Each landmark is read once, and only when the method asks for it; a line through one it
    // does not ask for is left out.
    std::map<int, line_end> ends;
    const auto end = [&](int n) {
        if (n == kSelf)
            return gonionPrime;
        if (!ends.count(n))
            ends[n] = line_end{n, f.L(n), f.K(n)};
        return ends[n];
    };
    const auto asked = [&](int n) { return n == kSelf || f.Asks({n}); };
    for (const prime_line& l : lines)
        if (asked(l.first) && asked(l.second))
            f.Line(l.lineId, end(l.first), end(l.second), std::nullopt, std::nullopt);
    return 1;
}
