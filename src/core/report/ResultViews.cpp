// The result dialog's drawing: the patient header, the four report layouts and the norm graph
// cell, all through IReportCanvas so that the dialog, the saved image and the tests share them.
#include "core/report/ResultViews.h"

#include "core/base/StoredNames.h"
#include "core/platform/Format.h"
#include "core/report/ReportCanvas.h"
#include "core/report/ReportFontSize.h"

#include <algorithm>
#include <cmath>

namespace {

// The colour for table lines and plain text, and the colour of the patient header text.
constexpr CColorRef kBlack(0x000000);
constexpr CColorRef kHeaderColour(0x960000);

// Thin lines serve the dividers, axes and ticks; the value line in graph cells is drawn thicker.
constexpr double kThinLine = 1;
constexpr double kValueLine = 2;
// The left margin of the name column; graph_column also adds it to its left edge.
constexpr int kTextLeft = 5;
// Tick heights above the axis: labelled ticks are drawn taller than plain ones.
constexpr int kLabelledTick = 6;
constexpr int kPlainTick = 3;
constexpr int kLabelGap = 3; // between a tick label's bottom and the axis
constexpr int kHeaderLineGap = 3;

// A cell the row lacks also counts as empty.
bool IsCellEmpty(const sample_result_format& row, size_t cell) {
    return CellText(row, cell).isEmpty();
}

// What the table layouts share: the row height and the widths that space the value columns.
struct table_metrics {
    // rowHeight equals the font size (SetTableFont returns it), so font size and line height
    // match. Value column j > 0 starts (j - 1) * (w100 + w00) right of the first value column.
    int rowHeight = 0;
    double w00 = 0;
    double w100 = 0;
};

// Sets the canvas font as a side effect, and the widths measured hold only for that font.
table_metrics SetTableFont(IReportCanvas& canvas, int fontSize) {
    canvas.SetFont(kReportFontFamily, fontSize);
    return {fontSize, canvas.TextWidth(QStringLiteral("00")), canvas.TextWidth(QStringLiteral("-100.0"))};
}

// Calls draw(row index, row, top) for the rows from the first shown one while a line is left;
// every row taken uses a line, whatever it draws.
template <typename Draw>
void ForEachVisibleRow(const sample_result_desc& table, int firstRow, int height, int rowHeight, Draw draw) {
    // A negative firstRow is treated as 0. A row is drawn only if it fits whole: with height 100
    // and rowHeight 20 the tops are 0, 20, 40, 60 and 80, which is five rows.
    int line = 0;
    for (size_t i = static_cast<size_t>(std::max(firstRow, 0)); i < table.Rows.size(); ++i, ++line) {
        const int top = line * rowHeight;
        if (height - rowHeight < top)
            return;
        draw(i, table.Rows[i], top);
    }
}

void DrawColumns(IReportCanvas& canvas, const sample_result_format& row, int columnCount, double valueLeft,
                 const table_metrics& m, double top) {
    // Draws no more cells than both the table's column count and the row's cells allow; a negative
    // column count draws none.
    const size_t count = std::min(static_cast<size_t>(std::max(columnCount, 0)), row.cells.size());
    for (size_t j = 0; j < count; ++j) {
        // Column 0 sits at the margin and the others at fixed steps. With w100 = 60 and w00 = 20,
        // column 1 is at valueLeft and column 2 at valueLeft + 80.
        const double x = j == 0 ? kTextLeft : valueLeft + (j - 1) * (m.w100 + m.w00);
        canvas.DrawText(x, top, row.cells[j], row.result.color);
    }
}

// The graph column of the Graph and Both layouts: its left edge, width and centre, and the
// points carried from row to row.
struct graph_column {
    int left = 0;
    int width = 0;
    int centre = 0;
    graph_cell_points points;

    // The graph takes four fifths of its column. A column width of 200 gives width 160 and centre
    // left + 80. The previous points start at the centre of the top, so the first row's lines
    // begin there.
    graph_column(int columnLeft, int columnWidth) {
        left = kTextLeft + columnLeft;
        width = columnWidth * 4 / 5;
        centre = left + width / 2;
        points.prevLower = points.prevUpper = points.prevValue = QPointF(centre, 0);
    }

    // A neutral cell collapses the band onto the centre of the axis and draws without a scale,
    // using norm 0, deviation 1 and value 0.
    void DrawNeutral(IReportCanvas& canvas, int top, int rowHeight) {
        const QPointF centreOnAxis(centre, top + rowHeight);
        points.curLower = points.curUpper = centreOnAxis;
        DrawGraphCell(canvas, left, top, width, rowHeight, false, 0, 1, 0, points);
    }

    // The band starts one row height either side of the centre on the axis. DrawGraphCell parses
    // the row's numbers and may collapse the band again if the scale is not usable.
    void DrawScaled(IReportCanvas& canvas, int top, int rowHeight, const sample_result_format& row) {
        const double axis = top + rowHeight;
        points.curLower = QPointF(centre - rowHeight, axis);
        points.curUpper = QPointF(centre + rowHeight, axis);
        DrawGraphCell(canvas, left, top, width, rowHeight, true, ReadCellNumber(CellText(row, kNormCell)),
                      ReadCellNumber(CellText(row, kDeviationCell)),
                      ReadCellNumber(CellText(row, kValueCell)), points);
    }
};

// A divider spans only the first line, from y = 0 to rowHeight.
void DrawDivider(IReportCanvas& canvas, int x, int rowHeight) {
    canvas.DrawLine(x, 0, x, rowHeight, kBlack, kThinLine);
}

// Names sit at the left and value columns start just right of the middle. A row with no name draws
// nothing but still uses its line. A row with no norm draws its name alone.
void DrawStandard(IReportCanvas& canvas, const CReportModel& model, int width, int height,
                  const table_metrics& m) {
    const sample_result_desc& table = *model.ShownTable();
    const int middle = width / 2;
    DrawDivider(canvas, middle, m.rowHeight);
    ForEachVisibleRow(table, model.FirstRow(), height, m.rowHeight,
                      [&](size_t, const sample_result_format& row, int top) {
                          if (IsCellEmpty(row, kNameCell))
                              return;
                          if (IsCellEmpty(row, kNormCell))
                              canvas.DrawText(kTextLeft, top, CellText(row, kNameCell), row.result.color);
                          else
                              DrawColumns(canvas, row, table.ColumnCount, kTextLeft + middle, m, top);
                      });
}

// Names fill the left half and the graph the right half. Every visible row draws a graph cell,
// neutral or scaled, so the carried points link each row to the next.
void DrawGraph(IReportCanvas& canvas, const CReportModel& model, int width, int height,
               const table_metrics& m) {
    const int middle = width / 2;
    DrawDivider(canvas, middle, m.rowHeight);
    graph_column graph(middle, middle);
    ForEachVisibleRow(*model.ShownTable(), model.FirstRow(), height, m.rowHeight,
                      [&](size_t index, const sample_result_format& row, int top) {
                          // The first row holds the column titles, which the graph has no use for.
                          if (index == 0 || IsCellEmpty(row, kNameCell)) {
                              graph.DrawNeutral(canvas, top, m.rowHeight);
                          } else if (IsCellEmpty(row, kNormCell)) {
                              // Name-only rows are drawn in black here, not in the row's result
                              // colour.
                              canvas.DrawText(kTextLeft, top, CellText(row, kNameCell), kBlack);
                              graph.DrawNeutral(canvas, top, m.rowHeight);
                          } else {
                              canvas.DrawText(kTextLeft, top, CellText(row, kNameCell), row.result.color);
                              graph.DrawScaled(canvas, top, m.rowHeight, row);
                          }
                      });
}

// The first third holds names, the second holds the value columns and the last holds the graph.
// Row 0 takes the last branch: its titles go through DrawColumns, followed by a neutral graph
// cell, because the empty-norm branch excludes index 0.
void DrawBoth(IReportCanvas& canvas, const CReportModel& model, int width, int height,
              const table_metrics& m) {
    const sample_result_desc& table = *model.ShownTable();
    const int third = width / 3;
    DrawDivider(canvas, third, m.rowHeight);
    DrawDivider(canvas, 2 * third, m.rowHeight);
    graph_column graph(2 * third, third);
    ForEachVisibleRow(table, model.FirstRow(), height, m.rowHeight,
                      [&](size_t index, const sample_result_format& row, int top) {
                          if (IsCellEmpty(row, kNameCell)) {
                              graph.DrawNeutral(canvas, top, m.rowHeight);
                          } else if (index != 0 && IsCellEmpty(row, kNormCell)) {
                              canvas.DrawText(kTextLeft, top, CellText(row, kNameCell), row.result.color);
                              graph.DrawNeutral(canvas, top, m.rowHeight);
                          } else {
                              DrawColumns(canvas, row, table.ColumnCount, kTextLeft + third, m, top);
                              if (index == 0)
                                  graph.DrawNeutral(canvas, top, m.rowHeight);
                              else
                                  graph.DrawScaled(canvas, top, m.rowHeight, row);
                          }
                      });
}

// The widest of the texts in the present font, and never less than `least`.
double WidestText(IReportCanvas& canvas, const std::vector<QString>& texts, double least) {
    // With no texts the result is `least`.
    double widest = least;
    for (const QString& text : texts)
        widest = std::max(widest, canvas.TextWidth(text));
    return widest;
}

// The comparison's column widths: each progress column as wide as its name or its widest value,
// the norm and deviation columns as wide as their widest cell and at least "-100.0". Short names
// ("T0") would otherwise let the values run into each other.
struct compare_widths {
    std::vector<double> progress;
    double norm = 0;
    double deviation = 0;
};

// A progress column is measured over its name and its own table's value cells from row 1, since
// row 0 holds titles; a null table measures only the name. Norm and deviation are measured over
// all shown rows, titles included, and are never narrower than w100.
compare_widths CompareColumnWidths(IReportCanvas& canvas, const sample_result_desc& shown,
                                   const std::vector<report_compare_column>& columns, const table_metrics& m) {
    compare_widths widths;
    for (const report_compare_column& column : columns) {
        std::vector<QString> texts{column.progressName};
        if (column.table)
            for (size_t i = 1; i < column.table->Rows.size(); ++i)
                texts.push_back(CellText(column.table->Rows[i], kValueCell));
        widths.progress.push_back(WidestText(canvas, texts, 0));
    }
    std::vector<QString> norms, deviations;
    for (const sample_result_format& row : shown.Rows) {
        norms.push_back(CellText(row, kNormCell));
        deviations.push_back(CellText(row, kDeviationCell));
    }
    widths.norm = WidestText(canvas, norms, m.w100);
    widths.deviation = WidestText(canvas, deviations, m.w100);
    return widths;
}

// The width of "0" separates adjacent columns. The progress columns come from the model, which
// also sets each tracing's current table. Row 0 draws the progress names as titles. Other rows
// draw each progress's row at the same index in its own result colour. A progress with fewer rows
// leaves a gap, but x still advances, so the columns stay aligned.
void DrawCompare(IReportCanvas& canvas, CReportModel& model, int width, int height, const table_metrics& m) {
    const int middle = width / 2;
    const double w0 = canvas.TextWidth(QStringLiteral("0"));
    DrawDivider(canvas, middle, m.rowHeight);
    const std::vector<report_compare_column> columns =
        model.CompareColumns(model.CurrentMethod(), model.CurrentSample());
    const compare_widths widths = CompareColumnWidths(canvas, *model.ShownTable(), columns, m);
    ForEachVisibleRow(*model.ShownTable(), model.FirstRow(), height, m.rowHeight,
                      [&](size_t index, const sample_result_format& row, int top) {
                          if (IsCellEmpty(row, kNameCell))
                              return;
                          canvas.DrawText(kTextLeft, top, CellText(row, kNameCell), kBlack);
                          if (IsCellEmpty(row, kNormCell))
                              return;
                          // Columns after the name start just right of the middle divider.
                          double x = middle + kTextLeft;
                          for (size_t c = 0; c < columns.size(); ++c) {
                              const report_compare_column& column = columns[c];
                              if (index == 0) {
                                  canvas.DrawText(x, top, column.progressName, kBlack);
                              } else if (column.table && index < column.table->Rows.size()) {
                                  const sample_result_format& own = column.table->Rows[index];
                                  canvas.DrawText(x, top, CellText(own, kValueCell), own.result.color);
                              }
                              x += widths.progress[c] + w0;
                          }
                          canvas.DrawText(x, top, CellText(row, kNormCell), kBlack);
                          x += widths.norm + w0;
                          canvas.DrawText(x, top, CellText(row, kDeviationCell), kBlack);
                      });
}

} // namespace

// Column positions come from fixed sample texts measured in the header font, so the three columns
// line up whatever the patient's values are. Line n (from 0) is drawn at y = (n + 1) * lineHeight.
// For font size 16 that is 19, 38 and 57.
void DrawPatientInfo(IReportCanvas& canvas, const CPatient& patient, const CPatientProcess* viewProgress,
                     int headerFontSize) {
    canvas.SetFont(kReportFontFamily, headerFontSize);
    const double lineHeight = headerFontSize + kHeaderLineGap;
    const double w1 = canvas.TextWidth(QStringLiteral("Birthday: 1993-01-01 "));
    const double w2 = canvas.TextWidth(QStringLiteral("Gender: Female "));
    const double columnX[] = {0, w1, w1 + w2};

    // With a view progress the header shows its name; otherwise it shows how many progresses the
    // patient has.
    const QString progress =
        viewProgress ? FormatText(QStringLiteral(" Progress: %s"), {Arg(viewProgress->ProcessName)})
                     : FormatText(QStringLiteral(" Progress number: %d"),
                                  {Arg(static_cast<int>(patient.Processes.size()))});
    const QString lines[3][3] = {
        {FormatText(QStringLiteral(" Name: %s"), {Arg(patient.PatientName)}),
         FormatText(QStringLiteral(" Gender: %s"), {Arg(GenderCodeToText(patient.PatientGender))}), progress},
        {FormatText(QStringLiteral(" Birthday: %s"), {Arg(patient.PatientBirthday)}),
         FormatText(QStringLiteral(" Age: %s"), {Arg(CPatient::GetAgeFromBirthday(patient.PatientBirthday))}),
         FormatText(QStringLiteral(" Date: %s"), {Arg(patient.PatientDate)})},
        {FormatText(QStringLiteral(" Doctor: %s"), {Arg(patient.PatientDoctor)}),
         FormatText(QStringLiteral(" Organization: %s"), {Arg(patient.PatientClinic)}), QString()},
    };
    // Only the QString() in the last line is null, so that slot draws nothing.
    for (int line = 0; line < 3; ++line)
        for (int column = 0; column < 3; ++column)
            if (!lines[line][column].isNull())
                canvas.DrawText(columnX[column], (line + 1) * lineHeight, lines[line][column], kHeaderColour);
}

// The table font is set before the metrics are measured, and every layout uses them. A display
// mode outside the four listed draws nothing.
void DrawReportArea(IReportCanvas& canvas, CReportModel& model, int width, int height, int fontSize) {
    if (!model.ShownTable())
        return;
    const table_metrics m = SetTableFont(canvas, fontSize);
    switch (model.DisplayMode()) {
    case kReportStandard:
        DrawStandard(canvas, model, width, height, m);
        break;
    case kReportGraph:
        DrawGraph(canvas, model, width, height, m);
        break;
    case kReportBoth:
        DrawBoth(canvas, model, width, height, m);
        break;
    case kReportCompare:
        DrawCompare(canvas, model, width, height, m);
        break;
    default:
        break;
    }
}

// The axis is the bottom edge of the row. With a scale, the axis line is drawn, and ticks and
// labels follow when the scale is usable. Without a scale the points are left as the caller set
// them.
void DrawGraphCell(IReportCanvas& canvas, int left, int top, int width, int rowHeight, bool withScale,
                   double norm, double deviation, double value, graph_cell_points& points) {
    const int centre = left + width / 2;
    const double axis = top + rowHeight;
    const bool usable = IsGraphScaleUsable(norm, deviation, rowHeight);
    if (withScale) {
        canvas.DrawLine(left, axis, left + width, axis, kBlack, kThinLine);
        if (usable) {
            // Labels are four units smaller than the row, but never below 1. A row height of 20
            // gives 16, and a row height of 3 gives 1.
            const int labelSize = std::max(1, rowHeight - 4);
            canvas.SetFont(kReportFontFamily, labelSize);
            std::vector<graph_label> labels;
            for (const graph_tick& tick : GraphTicks(norm, deviation, rowHeight, width)) {
                // Tick positions are truncated to whole pixels, as the value line is.
                const double x = std::trunc(centre + tick.offset);
                canvas.DrawLine(x, axis, x, axis - (tick.labelled ? kLabelledTick : kPlainTick), kBlack,
                                kThinLine);
                if (tick.labelled)
                    labels.push_back(CenteredGraphLabel(canvas, tick.value, x));
            }
            for (const graph_label& label :
                 FitGraphLabels(labels, left, width, centre, GraphLabelGap(canvas)))
                canvas.DrawText(label.left, axis - kLabelGap - labelSize, label.text, kBlack);
            // Restoring rowHeight restores the table font, because the table's row height equals
            // its font size.
            canvas.SetFont(kReportFontFamily, rowHeight);
        } else {
            // Without a usable scale the band collapses onto the norm line, as in a neutral cell.
            points.curLower = points.curUpper = QPointF(centre, axis);
        }
    }
    // On screen the value line ends on a whole pixel.
    DrawGraphCellLines(canvas, centre, top, axis,
                       std::trunc(centre + GraphValueOffset(norm, deviation, value, rowHeight)), left,
                       left + width, points, kThinLine, kValueLine);
}

// Without a shown table the size is 20. The column is a third of the area in "Both" and half
// otherwise, so 900 gives 300 or 450. The widest name is chosen once at size 10, and
// SearchListFontSize then fits only that name to the column.
int CalcFontSize(IReportCanvas& canvas, const CReportModel& model, int areaWidth) {
    if (!model.ShownTable())
        return 20;
    const int columnWidth = model.DisplayMode() == kReportBoth ? areaWidth / 3 : areaWidth / 2;
    // The widest name is picked at one size; in a monospace font the order holds at every size.
    canvas.SetFont(kReportFontFamily, 10);
    const QString widest =
        WidestMeasureName(model.Engine(), [&](const QString& name) { return canvas.TextWidth(name); });
    return SearchListFontSize(
        [&](int size) {
            canvas.SetFont(kReportFontFamily, size);
            return canvas.TextWidth(widest);
        },
        columnWidth);
}

// A width of zero or less gives 16. Otherwise the sample header line is fitted to the header
// width.
int CalcHeaderFontSize(IReportCanvas& canvas, int headerWidth) {
    if (headerWidth <= 0)
        return 16;
    const QString sample = HeaderSampleLine();
    return SearchListFontSize(
        [&](int size) {
            canvas.SetFont(kReportFontFamily, size);
            return canvas.TextWidth(sample);
        },
        headerWidth);
}
