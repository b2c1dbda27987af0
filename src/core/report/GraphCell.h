// The norm graph cell of a result row: an axis scaled so that one standard deviation spans the
// row height, ticks every 5 units, the norm line, the band of one standard deviation on each side
// and the value line. Shared by the result dialog and the PDF report.
#pragma once

#include <QPointF>
#include <QString>

#include <vector>

constexpr int kGraphTickStep = 5;

struct graph_tick {
    double offset = 0;     // signed distance from the cell's centre (the norm), in pixels or points
    int value = 0;         // the tick's value, truncated
    bool labelled = false; // divisible by 2 below 100, by 3 from 100 on
};

// The points a graph cell carries over from the row above: the band's lower and upper points
// and the end of the value line.
struct graph_cell_points {
    QPointF prevLower;
    QPointF curLower;
    QPointF prevUpper;
    QPointF curUpper;
    QPointF prevValue;
};

// Whether a row's norm and standard deviation give a drawable scale for a cell of that row
// height: a positive, finite deviation, a finite norm of sane size and ticks at least 2 units
// apart. A row without one is drawn as a neutral cell (axis only).
bool IsGraphScaleUsable(double norm, double deviation, double rowHeight);

// The ticks of a cell of that width: first to the right of the norm, then to the left (the first
// left tick is the norm itself when it is a multiple of 5), each stopping beyond half the width.
// Empty for a scale that is not usable.
std::vector<graph_tick> GraphTicks(double norm, double deviation, double rowHeight, double width,
                                   int step = kGraphTickStep);

// The offset of the value from the centre, (value - norm) / scale; kept within a bound far
// outside any cell so that coordinates never run away. 0 for a scale that is not usable.
double GraphValueOffset(double norm, double deviation, double value, double rowHeight);

// A tick label centred on its tick: its text, left edge and width.
struct graph_label {
    QString text;
    double left = 0;
    double width = 0;
};

// The labels that fit a cell from `cellLeft` to `cellLeft + cellWidth`: a label that sticks out of
// the cell is left out, and of two that would come closer than `gap`, the one nearer the norm at
// `centre` is kept. Returned from left to right.
std::vector<graph_label> FitGraphLabels(std::vector<graph_label> candidates, double cellLeft,
                                        double cellWidth, double centre, double gap);

class IReportCanvas;

// The label "%d" of a tick at x, centred on it, measured in the canvas's current font.
graph_label CenteredGraphLabel(IReportCanvas& canvas, int value, double x);
// The least room between two labels, so that they read as separate numbers: a digit's width (a
// word space of the fixed-pitch font) in the canvas's current font.
double GraphLabelGap(IReportCanvas& canvas);

// What every graph cell draws last: the norm line from the row's top to the axis, the band's lower
// and upper lines from the kept to the current points, and the red value line from the kept value
// point to (valueX, axis); the kept points move on (the value point to the truncated x). A value
// beyond the cell's edges (`cellLeft`, `cellRight`) ends on that edge, marked there by a red
// arrow head pointing out of the cell, so that no line leaves its column.
void DrawGraphCellLines(IReportCanvas& canvas, double centre, double top, double axis, double valueX,
                        double cellLeft, double cellRight, graph_cell_points& points, double lineWidth,
                        double valueLineWidth);

// A cell's number: the text read as a floating-point number; text that is not a number, or is not
// finite, reads as 0.
double ReadCellNumber(const QString& text);
