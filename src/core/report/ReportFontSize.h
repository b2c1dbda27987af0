// The font-size searches of the result dialog and the PDF report: the largest size at which the
// widest measurement name (or the header's sample line) still fits its column.
#pragma once

#include <QString>

#include <array>
#include <functional>

class CCephEngine;

// The sizes the dialog's font-size box offers, in order.
constexpr std::array<int, 16> kReportFontSizes = {8,  9,  10, 11, 12, 14, 16, 18,
                                                  20, 22, 24, 26, 28, 36, 48, 72};

// The list size before the first one whose width (widthAt(size)) reaches the target: 8 when the
// first one does, 72 when none does.
int SearchListFontSize(const std::function<double(int size)>& widthAt, double target);

// The PDF's search over sizes 1 to 599: the size before the first one whose width reaches the
// target (1 when size 1 does); 20 when none does.
int SearchPdfFontSize(const std::function<double(int size)>& widthAt, double target);

// The widest name of the engine's measurement catalogue (MeasureIndex 0 to row count - 1; a
// missing index is an empty name); of equal widths the later one wins.
QString WidestMeasureName(const CCephEngine& engine, const std::function<double(const QString&)>& widthOf);

// The header's sample line, measured for the header font size.
QString HeaderSampleLine();
