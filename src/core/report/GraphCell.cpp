// Tick layout of the norm graph cell.
#include "core/report/GraphCell.h"

#include "core/platform/Format.h"
#include "core/report/ReportCanvas.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Beyond this the tick arithmetic (value / 5 + 1) no longer moves in double precision.
constexpr double kLargestNorm = 1e9;
// Ticks closer than this cannot be told apart; such a scale is drawn as a neutral cell.
constexpr double kMinTickSpacing = 2.0;
// The value line never runs further than this from the centre.
constexpr double kValueOffsetBound = 1e5;

bool IsLabelled(double m) {
    const long long v = static_cast<long long>(std::trunc(m));
    return m < 100 ? v % 2 == 0 : v % 3 == 0;
}

} // namespace

bool IsGraphScaleUsable(double norm, double deviation, double rowHeight) {
    if (!std::isfinite(norm) || !std::isfinite(deviation) || !std::isfinite(rowHeight))
        return false;
    if (deviation <= 0 || rowHeight <= 0 || std::fabs(norm) > kLargestNorm)
        return false;
    const double scale = deviation / rowHeight;
    return kGraphTickStep / scale >= kMinTickSpacing;
}

std::vector<graph_tick> GraphTicks(double norm, double deviation, double rowHeight, double width, int step) {
    std::vector<graph_tick> ticks;
    if (!IsGraphScaleUsable(norm, deviation, rowHeight) || step <= 0 || !(width >= 0))
        return ticks;
    const double scale = deviation / rowHeight;
    const double half = width / 2;
    // Floor, not truncation: truncating toward zero puts a norm between -5 and 0 on the tick 0 from
    // both sides, and that tick and its label would be drawn twice.
    double t = norm;
    for (;;) {
        const double m = step * std::floor(t / step + 1);
        t = m;
        const double o = (m - norm) / scale;
        if (o > half)
            break;
        ticks.push_back({o, static_cast<int>(std::trunc(m)), IsLabelled(m)});
    }
    t = norm;
    for (;;) {
        const double m = step * std::floor(t / step);
        t = m;
        const double o = (norm - m) / scale;
        if (o > half)
            break;
        ticks.push_back({-o, static_cast<int>(std::trunc(m)), IsLabelled(m)});
        t = t - step;
    }
    return ticks;
}

double GraphValueOffset(double norm, double deviation, double value, double rowHeight) {
    if (!IsGraphScaleUsable(norm, deviation, rowHeight) || !std::isfinite(value))
        return 0;
    const double o = (value - norm) / (deviation / rowHeight);
    return std::clamp(o, -kValueOffsetBound, kValueOffsetBound);
}

std::vector<graph_label> FitGraphLabels(std::vector<graph_label> candidates, double cellLeft,
                                        double cellWidth, double centre, double gap) {
    const double cellRight = cellLeft + cellWidth;
    std::erase_if(candidates, [&](const graph_label& l) {
        return !(l.left >= cellLeft && l.left + l.width <= cellRight);
    });
    // The labels near the norm say the most; outward from it, each label is kept when it keeps its
    // distance from those kept so far.
    auto middle = [](const graph_label& l) { return l.left + l.width / 2; };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const graph_label& a, const graph_label& b) {
        return std::fabs(middle(a) - centre) < std::fabs(middle(b) - centre);
    });
    std::vector<graph_label> kept;
    for (graph_label& l : candidates) {
        const bool clear = std::all_of(kept.begin(), kept.end(), [&](const graph_label& k) {
            return l.left >= k.left + k.width + gap || k.left >= l.left + l.width + gap;
        });
        if (clear)
            kept.push_back(std::move(l));
    }
    std::sort(kept.begin(), kept.end(),
              [](const graph_label& a, const graph_label& b) { return a.left < b.left; });
    return kept;
}

graph_label CenteredGraphLabel(IReportCanvas& canvas, int value, double x) {
    graph_label label;
    label.text = FormatText(QStringLiteral("%d"), {Arg(value)});
    label.width = canvas.TextWidth(label.text);
    label.left = x - label.width / 2;
    return label;
}

double GraphLabelGap(IReportCanvas& canvas) {
    return canvas.TextWidth(QStringLiteral("0"));
}

void DrawGraphCellLines(IReportCanvas& canvas, double centre, double top, double axis, double valueX,
                        double cellLeft, double cellRight, graph_cell_points& points, double lineWidth,
                        double valueLineWidth) {
    constexpr CColorRef kBlack;
    constexpr CColorRef kValueRed = CColorRef::FromRgb(255, 0, 0);
    canvas.DrawLine(centre, top, centre, axis, kBlack, lineWidth);
    canvas.DrawLine(points.prevLower.x(), points.prevLower.y(), points.curLower.x(), points.curLower.y(),
                    kBlack, lineWidth);
    points.prevLower = points.curLower;
    canvas.DrawLine(points.prevUpper.x(), points.prevUpper.y(), points.curUpper.x(), points.curUpper.y(),
                    kBlack, lineWidth);
    points.prevUpper = points.curUpper;
    const double shownX = std::clamp(valueX, cellLeft, cellRight);
    canvas.DrawLine(points.prevValue.x(), points.prevValue.y(), shownX, axis, kValueRed, valueLineWidth);
    if (shownX != valueX) {
        // The arrow head stands on the axis inside the row (upward on the page or the screen,
        // whichever way y runs) with its point on the edge.
        const double outward = valueX > shownX ? 1.0 : -1.0;
        const double size = std::fabs(top - axis) / 4;
        const double up = top > axis ? size : -size;
        canvas.DrawLine(shownX - outward * size, axis + 2 * up, shownX, axis + up, kValueRed, valueLineWidth);
        canvas.DrawLine(shownX, axis + up, shownX - outward * size, axis, kValueRed, valueLineWidth);
    }
    points.prevValue = QPointF(std::trunc(shownX), axis);
}

double ReadCellNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}
