// What the Edit Setting dialog changes on a tracing: the landmark pair that carries the tracing's
// translation and rotation handles, and the names of the line-width levels.
#pragma once

#include "core/base/LangText.h"

#include <QString>

#include <array>

class CurvedObjectInfo;

// Handle pairs: translation landmark, rotation landmark.
struct alignment_pair {
    int translation;
    int rotation;
};
inline constexpr alignment_pair kFHPlanePair{2, 3};
inline constexpr alignment_pair kSNPlanePair{6, 7};
inline constexpr alignment_pair kRulerPair{1, 0};

// Line-width levels 1..6 in combo order.
inline constexpr int kLineWidthLevels = 6;
extern const std::array<CLangText, kLineWidthLevels> kLineWidthTexts;
// The text of a level; "Middle" (level 3) for a level outside 1..6.
const CLangText& LineWidthText(int level);

// Whether a point of the tracing carries the landmark index.
bool HasLandmarkPoint(const CurvedObjectInfo& tracing, int landmarkIndex);
// Moves the handles onto the pair: both landmarks must be there, else nothing changes and false
// is returned. The translation point becomes the rotation centre; driven records follow.
bool SetAlignmentHandles(CurvedObjectInfo& tracing, alignment_pair pair);
// Turns the handles back into ordinary points.
void ClearAlignmentHandles(CurvedObjectInfo& tracing);
