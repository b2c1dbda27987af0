// Lookups in the tooth picture tables.
#include "core/tracing/ToothPictures.h"

#include <algorithm>

// Searches the tables in fill style order and returns the first whose row for the kind holds the
// id, so id 537 with kind 0 gives table 1; since 0 is also the outline table, a result of 0 does
// not tell an unknown id from an outline picture.
int FindToothImageTable(int toothKind, int resourceId) {
    if (toothKind < 0 || toothKind >= kToothKinds)
        return 0;
    for (int table = 0; table < kToothFillStyles; ++table) {
        const auto& row = kToothPictureIds[table][toothKind];
        if (std::find(row.begin(), row.end(), resourceId) != row.end())
            return table;
    }
    return 0;
}

QSize ToothPictureSize(int toothKind) {
    if (toothKind < 0 || toothKind >= kToothKinds)
        return QSize();
    return kToothPictureSizes[toothKind];
}

// Colours match by exact value only; 0x800080 gives column 2, and any shade not listed falls to
// column 0.
int ToothColourColumn(CColorRef colour) {
    for (int column = 0; column < kToothColours; ++column)
        if (kToothColumnColours[column] == colour.value)
            return column;
    return 0;
}

// View kind 1 overrides the fill style; otherwise an unknown style such as 5 falls to the outlines
// (0).
int ToothPictureTable(int viewKind, int fillStyle) {
    if (viewKind == 1)
        return ToothFillFull;
    if (fillStyle == ToothFillGradient || fillStyle == ToothFillFull)
        return fillStyle;
    return ToothFillOutline;
}
