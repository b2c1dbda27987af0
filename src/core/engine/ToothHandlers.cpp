// Handlers that replace the three landmarks of a tooth by a tooth template fitted on them, once
// the last of the three is placed in Full mode, and refit the template when any of the three is
// placed again.
#include "core/base/ResourceImage.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/engine/PointHandlers.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/ToothObj.h"

#include <algorithm>
#include <array>
#include <list>
#include <vector>

namespace {

struct tooth_handler_def {
    int toothKind;
    int pictureId; // the outline picture of the tracing's blue colour column
    std::array<int, 3> landmarks;
};

constexpr tooth_handler_def kUpperMolar{ToothUpperMolar, 494, {43, 45, 46}};
constexpr tooth_handler_def kLowerMolar{ToothLowerMolar, 484, {44, 47, 48}};
constexpr tooth_handler_def kUpperIncisor{ToothUpperIncisor, 489, {56, 58, 59}};
constexpr tooth_handler_def kLowerIncisor{ToothLowerIncisor, 479, {51, 52, 53}};

// Whether the contour is a template of that tooth counting in `mode`.
bool IsToothTemplate(const CurvedObject& contour, int toothKind, int mode) {
    return contour.kind == ContourTooth && (contour.modeMask & mode) != 0 &&
           std::any_of(contour.teeth.begin(), contour.teeth.end(),
                       [&](const CToothObj& t) { return t.kind == toothKind; });
}

bool HoldsToothTemplate(const CurvedObjectInfo& tracing, int toothKind, int mode) {
    return std::any_of(tracing.objects.begin(), tracing.objects.end(),
                       [&](const CurvedObject& c) { return IsToothTemplate(c, toothKind, mode); });
}

int PlaceTooth(const tooth_handler_def& def, CCephEngine& engine, digital_draw_setting* setting,
               CZevraPoint placed, const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Prepare())
        return 0;
    // A method that does not ask for the other two landmarks keeps this one a plain point, unless
    // a template already holds all three: that one follows the landmark placed again.
    const int mode = f.Mode();
    const bool refit = HoldsToothTemplate(*f.Tracing(), def.toothKind, mode);
    std::vector<int> others;
    for (int n : def.landmarks)
        if (n != f.Index())
            others.push_back(n);
    if (!refit && others.size() == 2 && !f.Asks({others[0], others[1]})) {
        f.Begin();
        return 1;
    }
    // The other two landmarks may live only in the template of an earlier placement, which goes
    // with it: read them first. The placed one is where it was just put.
    std::array<tooth_landmark, 3> fitted;
    for (size_t i = 0; i < fitted.size(); ++i) {
        const int n = def.landmarks[i];
        fitted[i].index = n;
        fitted[i].key = f.K(n);
        fitted[i].pt = n == f.Index() ? f.C() : f.L(n);
    }

    CurvedObject contour = f.NewContour(ContourTooth, row->part_type);
    contour.modeMask = 3; // the template counts in both modes
    CToothObj tooth;
    LoadResourceImage(def.pictureId, QStringLiteral("PNG"), tooth.image);
    tooth.resourceId = def.pictureId;
    tooth.Fit(fitted[0], fitted[1], fitted[2], def.toothKind, f.Scale());
    contour.teeth.push_back(tooth);

    // What this placing takes out passes through here, so that teeth of other kinds sharing a
    // contour with what goes are kept; then it goes on where the record wants it.
    std::list<CurvedObject> takenOut;
    std::list<CurvedObject>* const recordTakenOut = setting->pTakenOut;
    setting->pTakenOut = &takenOut;
    // Appended before anything goes, so that it never takes the place of a contour it replaces.
    f.FinishHolder(contour);
    const CurvedObject* fittedTooth = &f.Tracing()->objects.back();
    // The earlier template gives way to the one fitted on the current positions.
    TakeOutContours(setting, [&](const CurvedObject& c) {
        return &c != fittedTooth && IsToothTemplate(c, def.toothKind, mode);
    });
    f.Begin(fittedTooth);
    // From now on the three landmarks live in the template in this mode; the other mode's points
    // stay. A landmark without a key has no point of its own to tell apart from the others.
    for (const tooth_landmark& landmark : fitted)
        if (!landmark.key.isEmpty())
            RemoveNamedContour(f.Tracing()->objects, landmark.key, &takenOut, mode);
    setting->pTakenOut = recordTakenOut;

    for (const CurvedObject& gone : takenOut) {
        CurvedObject rest = gone;
        std::erase_if(rest.teeth, [&](const CToothObj& t) { return t.kind == def.toothKind; });
        if (!rest.teeth.empty())
            f.Tracing()->objects.push_back(rest);
    }
    if (recordTakenOut)
        recordTakenOut->splice(recordTakenOut->end(), takenOut);
    return 1;
}

} // namespace

PointHandlerFn ToothRefitHandler(const CurvedObjectInfo& tracing, int index, int mode) {
    struct tooth_handler {
        const tooth_handler_def* def;
        PointHandlerFn handler;
    };
    static const tooth_handler kTeeth[] = {{&kUpperMolar, ToothHandlerU6},
                                           {&kLowerMolar, ToothHandlerL6},
                                           {&kUpperIncisor, ToothHandlerU1},
                                           {&kLowerIncisor, ToothHandlerL1}};
    for (const tooth_handler& tooth : kTeeth) {
        const auto& landmarks = tooth.def->landmarks;
        if (std::find(landmarks.begin(), landmarks.end(), index) != landmarks.end())
            return HoldsToothTemplate(tracing, tooth.def->toothKind, mode) ? tooth.handler : nullptr;
    }
    return nullptr;
}

int ToothHandlerU6(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row) {
    return PlaceTooth(kUpperMolar, engine, setting, placed, row);
}

int ToothHandlerL6(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row) {
    return PlaceTooth(kLowerMolar, engine, setting, placed, row);
}

int ToothHandlerU1(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row) {
    return PlaceTooth(kUpperIncisor, engine, setting, placed, row);
}

int ToothHandlerL1(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row) {
    return PlaceTooth(kLowerIncisor, engine, setting, placed, row);
}
