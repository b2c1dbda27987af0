/*
 * Aligns the tracings of a superimposition layer in place. ScaleToCommonRuler and AlignOnPlane
 * each collect, in list order, the tracings holding both landmarks of the step, take the first of
 * them as reference, and move, turn and (for the ruler step) rescale the others onto it through
 * the transform points and drive. FitToPane then zooms the aligned set about the image origin so
 * that its drawing bounds fill the region's pane inside the margin, and PlaceTracings shifts each
 * tracing by the offset it gives. FitAndPlace and SuperimposeLayerTracings chain these steps, and
 * every step returns a status with the reference, aligned and left-out tracings.
 * ApplySuperimposePlane separately turns per-region lists of unsupported progress names into pane
 * visibility and message text.
 */
#include "core/view/SuperimposeAlign.h"

#include "core/tracing/Geometry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// One usable tracing with its two landmark positions, copied when collected, so they keep the
// places from before this step moves anything.
struct landmark_pair {
    CurvedObjectInfo* tracing = nullptr;
    CZevraPoint first;
    CZevraPoint second;
};

// The tracings that have both landmarks, with their positions; the others go to leftOut.
std::vector<landmark_pair> CollectPairs(const std::vector<CurvedObjectInfo*>& tracings, int firstIndex,
                                        int secondIndex, std::vector<CurvedObjectInfo*>& leftOut) {
    std::vector<landmark_pair> pairs;
    for (CurvedObjectInfo* t : tracings) {
        // Null entries are skipped entirely: neither paired nor left out.
        if (!t)
            continue;
        const AnchorPoint* a = FindLandmarkPoint(*t, firstIndex);
        const AnchorPoint* b = FindLandmarkPoint(*t, secondIndex);
        // A tracing missing either landmark goes to leftOut and is not touched.
        if (!a || !b) {
            leftOut.push_back(t);
            continue;
        }
        pairs.push_back({t, a->pt, b->pt});
    }
    return pairs;
}

// Only non-null entries count, so null slots cannot make the two-tracing check pass.
int CountTracings(const std::vector<CurvedObjectInfo*>& tracings) {
    int n = 0;
    for (const CurvedObjectInfo* t : tracings)
        n += t != nullptr;
    return n;
}

// The two landmarks become the tracing's handles (types 16 and 8), in place of the earlier ones.
void MarkHandles(CurvedObjectInfo& t, int translationLandmark, int rotationLandmark) {
    // Both types are reset before either is set, so the landmark marked first cannot be cleared by
    // the second reset.
    t.ResetPointTypes(PointTranslation);
    t.ResetPointTypes(PointRotation);
    if (AnchorPoint* p = FindLandmarkPoint(t, translationLandmark))
        p->type = PointTranslation;
    if (AnchorPoint* p = FindLandmarkPoint(t, rotationLandmark))
        p->type = PointRotation;
}

// Puts the left-out tracings back in the order of the list, as the progresses are reported.
void SortLeftOut(const std::vector<CurvedObjectInfo*>& tracings, std::vector<CurvedObjectInfo*>& leftOut) {
    // Left-out entries are appended in two passes (missing landmarks, then a bad ruler or
    // distance), so they are rebuilt in the order of the input list.
    std::vector<CurvedObjectInfo*> ordered;
    for (CurvedObjectInfo* t : tracings)
        if (std::find(leftOut.begin(), leftOut.end(), t) != leftOut.end())
            ordered.push_back(t);
    leftOut = std::move(ordered);
}

// Scales every point about the image origin by f, through the polar records.
void ScaleAboutOrigin(CurvedObjectInfo& t, double f) {
    if (t.scale == 0)
        t.scale = 1.0; // a zero record scale cannot be divided by; it counts as zoom 1
    // SetScale re-bases the polar records at the current scale before Zoom is asked for f times
    // it; a scale of 2 and an f of 0.5 ask for zoom 1.
    t.SetScale(t.scale);
    t.Zoom(f * t.scale);
}

} // namespace

superimpose_step_result ScaleToCommonRuler(const std::vector<CurvedObjectInfo*>& tracings, double zoom) {
    superimpose_step_result result;
    // Fewer than two non-null tracings: nothing is looked up or changed.
    if (CountTracings(tracings) < 2) {
        result.status = superimpose_status::TooFewTracings;
        return result;
    }
    std::vector<landmark_pair> pairs = CollectPairs(tracings, kRulerPoint1, kRulerPoint2, result.leftOut);
    // Pixels per millimetre of each tracing; a zero ruler has none.
    auto pixelsPerMm = [](const landmark_pair& p) {
        const double length = p.tracing->rulerLength;
        const double d = Distance(p.first, p.second);
        return length > 0 && d > 0 && std::isfinite(length) ? d / length : 0.0;
    };
    // No tracing has both ruler points: all of them are already in leftOut and none was changed.
    if (pairs.empty()) {
        result.status = superimpose_status::NoReference;
        return result;
    }
    // The reference is the first tracing in list order that has both ruler points, not necessarily
    // the first of the list.
    const landmark_pair ref = pairs.front();
    const double kRef = pixelsPerMm(ref);
    // A bad reference ruler stops the step before any tracing is touched; later tracings are not
    // tried as reference.
    if (kRef <= 0) {
        result.status = superimpose_status::DegenerateReference;
        result.reference = ref.tracing;
        return result;
    }
    result.reference = ref.tracing;
    // The reference ruler's direction, taken from its positions collected before the loop.
    const double direction = DirectionAngle(ref.first, ref.second);
    for (const landmark_pair& p : pairs) {
        CurvedObjectInfo& t = *p.tracing;
        const bool isReference = p.tracing == ref.tracing;
        const double kX = isReference ? kRef : pixelsPerMm(p);
        // A non-reference with an unusable ruler is left out and unchanged, and the step still
        // succeeds for the rest.
        if (kX <= 0) {
            result.leftOut.push_back(p.tracing);
            continue;
        }
        // The ruler points become handles and transform points before the moves, so Translate and
        // Rotate act on them.
        MarkHandles(t, kRulerPoint1, kRulerPoint2);
        t.SetTransformPoints(p.first, p.second);
        t.UpdateDrive();
        if (!isReference) {
            // Ruler line along the reference's, its length that of the reference's pixels per mm.
            const CZevraPoint target =
                PolarPoint(ref.first, direction, Distance(p.first, p.second) * kRef / kX);
            // Translation first lays ruler point 1 on the reference's; the rotation about it then
            // brings point 2 onto the target.
            t.Translate(ref.first);
            t.Rotate(target, true);
            t.UpdateDrive();
        }
        // Each aligned tracing gets the view zoom, the reference included.
        t.SetScale(zoom);
        // Among the aligned tracings only the reference stays selected, which makes it the base
        // tracing.
        t.selected = isReference;
        result.aligned.push_back(p.tracing);
    }
    SortLeftOut(tracings, result.leftOut);
    return result;
}

superimpose_step_result AlignOnPlane(const std::vector<CurvedObjectInfo*>& tracings, int translationLandmark,
                                     int rotationLandmark, double zoom) {
    superimpose_step_result result;
    if (CountTracings(tracings) < 2) {
        result.status = superimpose_status::TooFewTracings;
        return result;
    }
    std::vector<landmark_pair> pairs =
        CollectPairs(tracings, translationLandmark, rotationLandmark, result.leftOut);
    if (pairs.empty()) {
        result.status = superimpose_status::NoReference;
        return result;
    }
    const landmark_pair ref = pairs.front();
    // The reference is recorded even when it proves degenerate, so callers can name it.
    result.reference = ref.tracing;
    if (!(Distance(ref.first, ref.second) > 0)) { // coincident, or not a number
        result.status = superimpose_status::DegenerateReference;
        return result;
    }
    for (const landmark_pair& p : pairs) {
        // A non-reference whose landmarks coincide, or whose distance is NaN, is left out
        // unchanged.
        if (!(Distance(p.first, p.second) > 0)) {
            result.leftOut.push_back(p.tracing);
            continue;
        }
        CurvedObjectInfo& t = *p.tracing;
        MarkHandles(t, translationLandmark, rotationLandmark);
        t.SetTransformPoints(p.first, p.second);
        t.UpdateDrive();
        if (p.tracing != ref.tracing) {
            t.Translate(ref.first);
            // Rotate is passed false here, so sizes set by ScaleToCommonRuler are kept.
            t.Rotate(ref.second, false);
        }
        // Every tracing, the reference included, ends with the reference's landmark positions as
        // its transform points.
        t.SetTransformPoints(ref.first, ref.second);
        t.UpdateDrive();
        t.SetScale(zoom);
        result.aligned.push_back(p.tracing);
    }
    SortLeftOut(tracings, result.leftOut);
    return result;
}

QRect SuperimposePane(const superimpose_region_def& region, QSize layout, int paneRowCount) {
    // Regions before kFirstRicketsRegion are shrunk vertically by 1/paneRowCount, as their
    // fractions are of one screen row: height 1000, two rows and top 0.5 give a pane top of 250. A
    // row count of zero or less counts as one.
    const double s = region.index < kFirstRicketsRegion && paneRowCount > 0 ? 1.0 / paneRowCount : 1.0;
    const double w = layout.width();
    const double h = layout.height();
    const int left = static_cast<int>(w * region.left);
    const int top = static_cast<int>(h * region.top * s);
    const int right = static_cast<int>(w * region.right);
    const int bottom = static_cast<int>(h * region.bottom * s);
    // QRect's corner constructor is inclusive, so 1 is taken off: left 0 and right 300 give width
    // 300.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int SuperimposeMargin(const superimpose_region_def& region, const QRect& pane) {
    // A pane 400 high in region 1 or 5 gets a margin of 100; every other region gets 20 pixels.
    return region.index == 1 || region.index == 5 ? pane.height() / 4 : 20;
}

superimpose_fit FitToPane(const std::vector<CurvedObjectInfo*>& tracings,
                          const superimpose_region_def& region, QSize layout, int paneRowCount) {
    superimpose_fit fit;
    fit.pane = SuperimposePane(region, layout, paneRowCount);
    const int m = SuperimposeMargin(region, fit.pane);
    // The margin must leave at least one pixel on each axis; on failure nothing has been scaled.
    if (fit.pane.width() <= 2 * m || fit.pane.height() <= 2 * m) {
        fit.status = superimpose_status::PaneTooSmall;
        return fit;
    }
    const double innerW = fit.pane.width() - 2 * m;
    const double innerH = fit.pane.height() - 2 * m;
    // The whole drawing: tooth pictures reach past the landmarks they are fitted on.
    const std::optional<QRectF> before = LayerDrawingBounds(tracings, region.groupMask);
    // Missing bounds, or a zero or NaN width or height, stop the fit before any scaling.
    if (!before || !(before->width() > 0) || !(before->height() > 0)) {
        fit.status = superimpose_status::DegenerateBounds;
        return fit;
    }
    // The smaller factor is kept so the union fits both ways: inner 800x600 with bounds 400x200
    // gives fx 2, fy 3, factor 2; a tie takes fx.
    const double fx = innerW / before->width();
    const double fy = innerH / before->height();
    fit.factor = fy >= fx ? fx : fy;
    // Zooming about the image origin scales positions too, hence the bounds are measured again
    // afterwards instead of scaling the old ones.
    for (CurvedObjectInfo* t : tracings)
        if (t)
            ScaleAboutOrigin(*t, fit.factor);
    fit.bounds = LayerDrawingBounds(tracings, region.groupMask).value_or(QRectF());
    // Centred along the direction with room to spare, at the inner top-left along the other.
    fit.dx = (fx != fit.factor ? (innerW - fit.bounds.width()) / 2 : 0.0) + m + fit.pane.left() -
             fit.bounds.left();
    fit.dy =
        (fy != fit.factor ? (innerH - fit.bounds.height()) / 2 : 0.0) + m + fit.pane.top() - fit.bounds.top();
    return fit;
}

void PlaceTracings(const std::vector<CurvedObjectInfo*>& tracings, const superimpose_region_def& region,
                   double dx, double dy, double zoom) {
    // Tracings lacking a region landmark are skipped and stay where FitToPane scaled them.
    for (CurvedObjectInfo* t : tracings) {
        if (!t)
            continue;
        const AnchorPoint* a = FindLandmarkPoint(*t, region.translationLandmark);
        const AnchorPoint* b = FindLandmarkPoint(*t, region.rotationLandmark);
        if (!a || !b)
            continue;
        const CZevraPoint from = a->pt;
        const CZevraPoint to(from.x + dx, from.y + dy);
        const CZevraPoint rotationTo(b->pt.x + dx, b->pt.y + dy);
        MarkHandles(*t, region.translationLandmark, region.rotationLandmark);
        // Transform points are set to the current landmarks for Translate, then to the shifted
        // ones, so the handles and drive match the new place.
        t->SetTransformPoints(from, b->pt);
        t->Translate(to);
        t->SetTransformPoints(to, rotationTo);
        t->UpdateDrive();
        t->SetScale(zoom);
    }
}

superimpose_layer_result SuperimposeLayerTracings(const std::vector<CurvedObjectInfo*>& tracings,
                                                  const superimpose_region_def& region, QSize layout,
                                                  int paneRowCount, double zoom) {
    superimpose_layer_result result;
    result.alignment = AlignOnPlane(tracings, region.translationLandmark, region.rotationLandmark, zoom);
    // Not fitted for the same reason the alignment failed.
    if (result.alignment.status != superimpose_status::Ok) {
        result.fit.status = result.alignment.status;
        return result;
    }
    // Only the aligned tracings are fitted; left-out ones are neither scaled nor moved.
    result.fit = FitAndPlace(result.alignment.aligned, region, layout, paneRowCount, zoom);
    return result;
}

superimpose_fit FitAndPlace(const std::vector<CurvedObjectInfo*>& tracings, const superimpose_region_def& region,
                            QSize layout, int paneRowCount, double zoom) {
    const superimpose_fit fit = FitToPane(tracings, region, layout, paneRowCount);
    if (fit.status == superimpose_status::Ok)
        PlaceTracings(tracings, region, fit.dx, fit.dy, zoom);
    return fit;
}

QString superimpose_plane_state::Message() const {
    // One line per message with no trailing newline; no messages give an empty string.
    return QStringList(messages.begin(), messages.end()).join(QLatin1Char('\n'));
}

superimpose_plane_state
ApplySuperimposePlane(bool ricketts,
                      const std::array<std::vector<QString>, kSuperimposeRegionCount>& unsupported) {
    superimpose_plane_state state;
    // Ricketts mode stacks a second row of panes.
    state.paneRowCount = ricketts ? 2 : 1;
    for (int i = 0; i < kSuperimposeRegionCount; ++i) {
        // Regions from kFirstRicketsRegion on may show only in Ricketts mode.
        const bool mayShow = ricketts || i < kFirstRicketsRegion;
        const std::vector<QString>& names = unsupported[static_cast<size_t>(i)];
        if (mayShow && !names.empty()) {
            const QStringList joined(names.begin(), names.end());
            state.messages.push_back(
                QStringLiteral(" Superimposition plane '%1' ")
                    .arg(SuperimposeRegions()[static_cast<size_t>(i)].name) +
                QStringLiteral("in progress '%1' was not supported!").arg(joined.join(QStringLiteral(", "))));
        }
        // A region is visible only when it may show and has no unsupported progress; a Ricketts
        // region outside Ricketts mode adds no message.
        state.visible[static_cast<size_t>(i)] = mayShow && names.empty();
    }
    return state;
}
