// Handle pairs and line-width names of the Edit Setting dialog.
#include "core/view/EditSetting.h"

#include "core/tracing/CurvedObjectInfo.h"

#include <algorithm>

// Chinese and English names, indexed by level - 1.
const std::array<CLangText, kLineWidthLevels> kLineWidthTexts = {{
    {"细-", "Thin-"},
    {"细", "Thin"},
    {"中", "Middle"},
    {"粗", "Thick"},
    {"粗+", "Thick+"},
    {"粗++", "Thick++"},
}};

const CLangText& LineWidthText(int level) {
    // Any level outside 1..6, such as 0 or 7, falls back to level 3, "Middle".
    if (level < 1 || level > kLineWidthLevels)
        level = 3;
    return kLineWidthTexts[static_cast<size_t>(level - 1)];
}

bool HasLandmarkPoint(const CurvedObjectInfo& tracing, int landmarkIndex) {
    // Looks at both the landmark points and the curve points of every contour.
    const auto carries = [landmarkIndex](const AnchorPoint& p) { return p.index == landmarkIndex; };
    return std::any_of(tracing.objects.begin(), tracing.objects.end(), [&](const CurvedObject& c) {
        return std::any_of(c.landmarks.begin(), c.landmarks.end(), carries) ||
               std::any_of(c.points.begin(), c.points.end(), carries);
    });
}

bool SetAlignmentHandles(CurvedObjectInfo& tracing, alignment_pair pair) {
    // Checked first: a missing landmark would leave half a pair and hide the tracing.
    if (!HasLandmarkPoint(tracing, pair.translation) || !HasLandmarkPoint(tracing, pair.rotation))
        return false;
    // Clears the previous pair's handles before typing the new pair.
    ClearAlignmentHandles(tracing);
    const AnchorPoint* translation = tracing.SetPointType(pair.translation, PointTranslation);
    const AnchorPoint* rotation = tracing.SetPointType(pair.rotation, PointRotation);
    // False if either landmark's point could not be typed.
    if (!translation || !rotation)
        return false;
    // The translation point is passed first and becomes the rotation centre; UpdateDrive then
    // moves the driven records to follow.
    tracing.SetTransformPoints(translation->pt, rotation->pt);
    tracing.UpdateDrive();
    return true;
}

void ClearAlignmentHandles(CurvedObjectInfo& tracing) {
    tracing.ResetPointTypes(PointTranslation);
    tracing.ResetPointTypes(PointRotation);
}
