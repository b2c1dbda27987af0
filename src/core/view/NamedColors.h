// The nine named colours offered by the colour combo box, in the order of its items. Progress
// stages take their default layer colour from this table as well.
#pragma once

#include "core/platform/ColorRef.h"

#include <QString>

#include <array>

struct NamedColor {
    CColorRef color;
    const char* name; // shown as it stands
};

extern const std::array<NamedColor, 9> NamedColors;

// Row (index modulo the table size) of NamedColors; a negative index counts back from the end.
const NamedColor& NamedColorRow(int index);
// The colour of a name of the table, compared exactly; 0 (black) for any other name.
CColorRef NamedColorValue(const QString& name);
// The name of the first row holding the colour; "Black" for a colour the table does not hold.
QString NamedColorName(CColorRef color);
