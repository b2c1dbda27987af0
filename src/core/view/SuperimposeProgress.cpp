// Stage colours and line-width levels of the superimposition dialog.
#include "core/view/SuperimposeProgress.h"

#include "core/view/EditSetting.h"
#include "core/view/NamedColors.h"

namespace {

struct stage_colour {
    const char* name;
    int namedColour; // row of NamedColors
};

constexpr stage_colour kStageColours[] = {
    {"Initial", 0},      {"Progress I", 4}, {"Progress II", 4},
    {"Progress III", 4}, {"Final", 3},      {"Retention", 1},
};
constexpr int kOtherStageColour = 8;

} // namespace

CColorRef StageColor(const QString& processName) {
    for (const stage_colour& row : kStageColours)
        if (processName == QLatin1String(row.name))
            return NamedColorRow(row.namedColour).color;
    return NamedColorRow(kOtherStageColour).color;
}

int LineWidthLevelAt(int entry) {
    if (entry < 0 || entry >= kLineWidthLevels)
        entry = kMiddleLineWidthEntry;
    return entry + 1;
}
