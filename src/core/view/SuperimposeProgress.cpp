// Stage colours and line-width levels of the superimposition dialog.
#include "core/view/SuperimposeProgress.h"

#include "core/view/EditSetting.h"
#include "core/view/NamedColors.h"

#include <algorithm>
#include <iterator>

namespace {

struct stage_colour {
    const char* name;
    int namedColour; // row of NamedColors
};

// Names are matched exactly, case included; the three progress stages share one row and so one
// colour.
constexpr stage_colour kStageColours[] = {
    {"Initial", 0},      {"Progress I", 4}, {"Progress II", 4},
    {"Progress III", 4}, {"Final", 3},      {"Retention", 1},
};
constexpr int kOtherStageColour = 8;
// Rows of NamedColors for names that are not stages: the stage colours in stage order, then the
// rest but white (invisible on the white panes).
constexpr int kLayerColourOrder[] = {0, 4, 3, 1, 8, 2, 6, 7};

bool IsStageName(const QString& name) {
    for (const stage_colour& row : kStageColours)
        if (name == QLatin1String(row.name))
            return true;
    return false;
}

} // namespace

CColorRef StageColor(const QString& processName) {
    for (const stage_colour& row : kStageColours)
        if (processName == QLatin1String(row.name))
            return NamedColorRow(row.namedColour).color;
    return NamedColorRow(kOtherStageColour).color;
}

std::vector<CColorRef> DefaultLayerColors(const std::vector<QString>& processNames) {
    std::vector<CColorRef> used;
    // The colours of every stage name in the list are reserved first, so a name of its own never
    // takes the colour of a stage row that comes after it.
    for (const QString& name : processNames)
        if (IsStageName(name))
            used.push_back(StageColor(name));
    std::vector<CColorRef> colours;
    int others = 0;
    for (const QString& name : processNames) {
        if (IsStageName(name)) {
            colours.push_back(StageColor(name));
            continue;
        }
        // The fallback when every listed colour is taken cycles through the rows by the count of
        // such names. With names "A" and "Initial", row 0 is reserved, so "A" takes row 4.
        CColorRef chosen = NamedColorRow(kLayerColourOrder[others % std::size(kLayerColourOrder)]).color;
        for (int row : kLayerColourOrder) {
            const CColorRef candidate = NamedColorRow(row).color;
            if (std::find(used.begin(), used.end(), candidate) == used.end()) {
                chosen = candidate;
                break;
            }
        }
        used.push_back(chosen);
        colours.push_back(chosen);
        ++others;
    }
    return colours;
}

int LineWidthLevelAt(int entry) {
    // An entry inside the list gives its position plus one; any other entry counts as entry 2,
    // giving level 3.
    if (entry < 0 || entry >= kLineWidthLevels)
        entry = kMiddleLineWidthEntry;
    return entry + 1;
}
