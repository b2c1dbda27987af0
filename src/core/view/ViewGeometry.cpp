// Rectangles, tip placement, caption mark, axis hit test and norm copying of the digitizing view.
#include "core/view/ViewGeometry.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/MethodResult.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Half-sizes of the hit boxes: 3 pixels around the axis lines and 4 around the handle points.
constexpr int kAxisLineReach = 3;
constexpr int kAxisHandleReach = 4;

// Half-open box [c - d, c + d) in both directions.
bool InBox(QPoint q, int cx, int cy, int d) {
    // Half-open, so a reach of 3 covers six pixels, from c − 3 to c + 2.
    return q.x() >= cx - d && q.x() < cx + d && q.y() >= cy - d && q.y() < cy + d;
}

int Rounded(double v) {
    // Adds 0.5 and truncates; truncation goes toward zero, so -1.7 gives -1.
    return static_cast<int>(v + 0.5);
}

} // namespace

int_rect ScaleRectBy(const int_rect& rect, double factor) {
    // Centre and size are both multiplied, which scales the rectangle about the origin: centre
    // (20,15), size 20 by 10 and factor 2 give left 20, top 20, right 60, bottom 40.
    const double cx = (rect.left + rect.right) / 2.0;
    const double cy = (rect.top + rect.bottom) / 2.0;
    const double w = rect.Width();
    const double h = rect.Height();
    const double left = cx * factor - w * factor / 2;
    const double top = cy * factor - h * factor / 2;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w * factor),
            static_cast<int>(top + h * factor)};
}

QSize ZoomedImageSize(QSize image, double zoom) {
    return {static_cast<int>(image.width() * zoom), static_cast<int>(image.height() * zoom)};
}

QSize BackgroundExtent(QSize client, const QImage* image, double zoom) {
    if (!image)
        return client;
    // Each side takes the larger of client and zoomed image: 800 by 600 with a 1000 by 400 image
    // at zoom 2 gives 2000 by 800.
    return client.expandedTo(ZoomedImageSize(image->size(), zoom));
}

QString MarkModifiedCaption(const QString& caption) {
    // A star anywhere counts as the mark, so marking twice adds only one.
    if (caption.contains(QLatin1Char('*')))
        return caption;
    return caption + QStringLiteral(" *");
}

QString CutModifiedMark(const QString& caption) {
    const qsizetype star = caption.indexOf(QLatin1Char('*'));
    if (star < 0)
        return caption;
    QString cut = caption.left(star);
    // One space before the star goes with it, undoing MarkModifiedCaption: "Img *" gives "Img".
    if (cut.endsWith(QLatin1Char(' ')))
        cut.chop(1);
    return cut;
}

QString CaptionBeforePoints(const QString& caption, const QString& methodName) {
    QString cut = CutModifiedMark(caption);
    const QString suffix = QStringLiteral("-(") + methodName + QLatin1Char(')');
    // An empty method name leaves the caption as cut; "Img-(M) *" with "M" gives "Img".
    if (!methodName.isEmpty() && cut.endsWith(suffix))
        cut.chop(suffix.size());
    return cut;
}

QPoint PlaceCursorTip(QPoint mouse, int clientWidth) {
    const int s = kCursorTipSize;
    // x leaves room for a tip 2 s wide before the right edge, and y of at least s/2 keeps the top
    // of CursorTipRect, which starts s/2 above the pointer, at row 0 or below.
    if (mouse.x() + 2 * s > clientWidth)
        mouse.setX(clientWidth - 2 * s);
    if (mouse.y() < s / 2)
        mouse.setY(s / 2);
    return mouse;
}

QRectF CursorTipRect(QPoint mouse, QSize client) {
    const int s = kCursorTipSize;
    // abs keeps the size positive when the pointer lies past the client edge, and 0.99 keeps the
    // rectangle just short of it.
    const double width = std::abs(client.width() - mouse.x()) * 0.99;
    const double height = std::abs(client.height() - mouse.y() + s / 2) * 0.99;
    return {double(mouse.x() + s), double(mouse.y() - s / 2), width, height};
}

axis_hit HitTestAxisAt(int axisX, int axisY, CZevraPoint first, CZevraPoint second, QPoint q) {
    // The vertical line is tested first, in the pointer's own row so that only x matters; a point
    // near both lines and a handle reports the vertical line.
    if (InBox(q, axisX, q.y(), kAxisLineReach))
        return {7, 0};
    if (InBox(q, q.x(), axisY, kAxisLineReach))
        return {8, 0};
    if (InBox(q, Rounded(first.x), Rounded(first.y), kAxisHandleReach))
        return {9, 0};
    if (InBox(q, Rounded(second.x), Rounded(second.y), kAxisHandleReach))
        return {9, 1};
    return {};
}

bool ApplyNormRow(CurvedObjectInfo& tracing, const QString& sample, const sample_result_format& row) {
    // A row without norm cells has nothing to give.
    if (row.cells.size() <= kDeviationCell)
        return false;
    bool changed = false;
    for (ceph_method_result& method : tracing.results) {
        for (sample_result_desc& table : method.Tables) {
            if (table.Name != sample)
                continue;
            const auto found = std::find_if(table.Rows.begin(), table.Rows.end(),
                                            [&](const auto& r) { return r.MeasureIdx == row.MeasureIdx; });
            if (found == table.Rows.end() || found->cells.size() <= kDeviationCell)
                continue;
            bool rowChanged = false;
            for (size_t cell : {kNormCell, kDeviationCell}) {
                if (found->cells[cell] != row.cells[cell]) {
                    found->cells[cell] = row.cells[cell];
                    rowChanged = true;
                }
            }
            // The value is judged against the norm it is now shown with.
            if (rowChanged)
                JudgeAgainstNorm(*found);
            changed = changed || rowChanged;
        }
    }
    return changed;
}

bool LastPointSetHasContours(const std::list<CurvedObjectInfo*>& sets) {
    // A null last entry counts as having no contours.
    return !sets.empty() && sets.back() && !sets.back()->objects.empty();
}
