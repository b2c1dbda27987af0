// Handlers that replace the three landmarks of a tooth by a tooth template fitted on them, once
// the last of the three is placed in Full mode.
#include "core/base/ResourceImage.h"
#include "core/engine/HandlerFrame.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/engine/PointHandlers.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/ToothObj.h"

#include <array>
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

int PlaceTooth(const tooth_handler_def& def, CCephEngine& engine, digital_draw_setting* setting,
               CZevraPoint placed, const ceph_point_def* row) {
    CHandlerFrame f(engine, setting, placed, row);
    if (!f.Prepare())
        return 0;
    // A method that does not ask for the other two landmarks keeps this one a plain point.
    std::vector<int> others;
    for (int n : def.landmarks)
        if (n != f.Index())
            others.push_back(n);
    if (others.size() == 2 && !f.Asks({others[0], others[1]})) {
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
    f.Begin();

    CurvedObject contour = f.NewContour(ContourTooth, row->part_type);
    contour.modeMask = 3; // the template counts in both modes
    CToothObj tooth;
    LoadResourceImage(def.pictureId, QStringLiteral("PNG"), tooth.image);
    tooth.resourceId = def.pictureId;
    tooth.Fit(fitted[0], fitted[1], fitted[2], def.toothKind, f.Scale());
    contour.teeth.push_back(tooth);
    f.FinishHolder(contour);
    // From now on the three landmarks live in the template. A landmark without a key has no
    // point of its own to tell apart from the others.
    for (const tooth_landmark& landmark : fitted)
        if (!landmark.key.isEmpty())
            RemoveNamedContour(f.Tracing()->objects, landmark.key);
    return 1;
}

} // namespace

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
