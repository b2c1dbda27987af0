// What the superimposition dialog shows of each progress: the default colour of its treatment
// stage and the line-width level of an entry of the width list.
#pragma once

#include "core/platform/ColorRef.h"

#include <QString>

#include <vector>

// The stage colour of a progress by its name, from the named-colour table: "Initial" black,
// "Progress I" to "III" green, "Final" red, "Retention" blue, any other name blue-grey.
CColorRef StageColor(const QString& processName);

// The default colours of the layers, one per progress name in row order. A stage name keeps its
// stage colour; any other name takes the next colour of the stage colours in stage order (black,
// green, red, blue), then of the other named colours but white, that no row uses yet, so that
// layers with names of their own do not all look alike. When every colour is taken they repeat.
std::vector<CColorRef> DefaultLayerColors(const std::vector<QString>& processNames);

// The level (1 to 6) of an entry of the width list in the order of kLineWidthTexts; "Middle" (3)
// for no entry or one outside the list.
int LineWidthLevelAt(int entry);
inline constexpr int kMiddleLineWidthEntry = 2;
