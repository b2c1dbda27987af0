// The named colour table.
#include "core/view/NamedColors.h"

const std::array<NamedColor, 9> NamedColors = {{
    {CColorRef::FromRgb(0, 0, 0), "Black"},
    {CColorRef::FromRgb(0, 0, 255), "Blue"},
    {CColorRef::FromRgb(128, 0, 128), "Purple"},
    {CColorRef::FromRgb(255, 0, 0), "Red"},
    {CColorRef::FromRgb(0, 255, 0), "Green"},
    {CColorRef::FromRgb(255, 255, 255), "White"},
    {CColorRef::FromRgb(255, 102, 0), "Orange"},
    {CColorRef::FromRgb(255, 201, 14), "Gold"},
    {CColorRef::FromRgb(112, 146, 190), "BlueGray"},
}};

const NamedColor& NamedColorRow(int index) {
    const int size = static_cast<int>(NamedColors.size());
    return NamedColors[static_cast<size_t>(((index % size) + size) % size)];
}

CColorRef NamedColorValue(const QString& name) {
    for (const NamedColor& row : NamedColors)
        if (name == QLatin1String(row.name))
            return row.color;
    return CColorRef(0);
}

QString NamedColorName(CColorRef color) {
    for (const NamedColor& row : NamedColors)
        if (row.color == color)
            return QString::fromLatin1(row.name);
    return QString::fromLatin1(NamedColors[0].name);
}
