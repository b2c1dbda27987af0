#include "core/view/ViewRotation.h"

#include "core/engine/CephEngine.h"
#include "core/tracing/AnchorPoint.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/RotationAngles.h"

#include <cmath>

namespace {

constexpr double kLevelAngle = 1e-6;

// Turns the tracing so that the handle at the tracing's rotation point moves to `target`, then
// takes the polar records for the view's zoom.
void TurnTracing(CurvedObjectInfo& tracing, CZevraPoint target, double zoom, bool zoomWhileRotating) {
    tracing.Rotate(target, zoomWhileRotating);
    tracing.SetScale(zoom);
}

} // namespace

rotation_step AlignTracingToFH(CurvedObjectInfo& tracing, const rotation_state_ref& state, double zoom,
                               bool zoomWhileRotating) {
    tracing.ResetPointTypes(PointTranslation);
    tracing.ResetPointTypes(PointRotation);
    // Looking a landmark up as a handle hides a tracing that lacks it; a missing landmark must
    // leave the tracing shown and without handles.
    const bool wasVisible = tracing.visible;
    const AnchorPoint* porion = tracing.SetPointType(kPorionIndex, PointTranslation);
    const AnchorPoint* orbitale = porion ? tracing.SetPointType(kOrbitaleIndex, PointRotation) : nullptr;
    if (!porion || !orbitale) {
        tracing.visible = wasVisible;
        tracing.ResetPointTypes(PointTranslation);
        tracing.ResetPointTypes(PointRotation);
        state.mode = 0;
        return rotation_step::Missing;
    }
    state.centre = porion->pt;
    state.refPoint = orbitale->pt;
    tracing.SetTransformPoints(state.centre, state.refPoint);
    tracing.UpdateDrive();

    const double a = -LineAngleToHorizontal(state.centre, state.refPoint);
    rotation_step result = rotation_step::Unturned;
    if (std::fabs(a) > kLevelAngle) {
        // The point as far from Porion as Orbitale, straight to its right.
        state.thirdPoint = PolarPoint(state.centre, 0.0, Distance(state.centre, state.refPoint));
        TurnTracing(tracing, state.thirdPoint, zoom, zoomWhileRotating);
        tracing.UpdateDrive();
        result = rotation_step::Turned;
    }
    state.angle = NormalizeAngle360(state.angle + a);
    return result;
}

rotation_step CancelTracingFHAlignment(const CCephEngine& engine, CurvedObjectInfo& tracing,
                                       const rotation_state_ref& state, double zoom, bool zoomWhileRotating) {
    // The landmarks by their catalogue names, as the engine finds them; a missing one is no error
    // here, the alignment simply ends. A catalogue without the names finds nothing: an empty
    // name would match any unnamed point.
    auto find = [&](int index) -> const AnchorPoint* {
        const QString name = engine.GetPointNameByIndex(index);
        return name.isEmpty() ? nullptr : tracing.FindPointByName(name, 0);
    };
    const AnchorPoint* porion = find(kPorionIndex);
    const AnchorPoint* orbitale = find(kOrbitaleIndex);
    if (!porion || !orbitale) {
        state.mode = 0;
        return rotation_step::Missing;
    }
    state.centre = porion->pt;
    state.thirdPoint = orbitale->pt;
    tracing.SetTransformPoints(state.centre, state.thirdPoint);
    tracing.UpdateDrive();

    rotation_step result = rotation_step::Unturned;
    if (std::fabs(state.angle) > kLevelAngle) {
        state.refPoint =
            PolarPoint(state.centre, ReverseAngle(state.angle), Distance(state.centre, state.thirdPoint));
        TurnTracing(tracing, state.refPoint, zoom, zoomWhileRotating);
        result = rotation_step::Turned;
    }
    state.angle = 0.0;
    return result;
}

void RevertTracingFreeRotation(CurvedObjectInfo* tracing, const rotation_state_ref& state,
                               CZevraPoint imageCentre, double zoom, bool zoomWhileRotating) {
    if (tracing) {
        const CZevraPoint handle(imageCentre.x + 10, imageCentre.y);
        tracing->ResetPointTypes(PointTranslation);
        tracing->ResetPointTypes(PointRotation);
        tracing->SetTransformPoints(imageCentre, handle);
        tracing->UpdateDrive();
        const CZevraPoint back =
            PolarPoint(imageCentre, ReverseAngle(state.angle), Distance(imageCentre, handle));
        TurnTracing(*tracing, back, zoom, zoomWhileRotating);
    }
    state.angle = 0.0;
}
