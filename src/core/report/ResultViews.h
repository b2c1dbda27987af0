// The result dialog's drawing, on any canvas: the patient header and the report area in its four
// display modes (Standard, Graph, Both, comparison) with the norm graph cells. Screen coordinates:
// (0, 0) at the top left, y downward, text drawn from its top left.
#pragma once

#include "core/report/GraphCell.h"
#include "core/report/ReportModel.h"

class IReportCanvas;

// The table font and the header font.
inline const QString kReportFontFamily = QStringLiteral("Courier New");

// The patient header in the header box at that font size: name, gender and progress (or the
// number of progresses without a view progress), birthday, age and date, doctor and
// organization.
void DrawPatientInfo(IReportCanvas& canvas, const CPatient& patient, const CPatientProcess* viewProgress,
                     int headerFontSize);

// The report area (width x height) at the table font size, by the model's display mode; nothing
// without a shown table. Comparison columns come from the model (which sets each tracing's
// current table).
void DrawReportArea(IReportCanvas& canvas, CReportModel& model, int width, int height, int fontSize);

// One graph cell at left x `left`, top `top`, width and row height; with or without scale; the
// row's norm, deviation and value; updates the kept points. A scale that is not usable draws the
// cell neutral (axis, norm line, band and value line meeting at the centre).
void DrawGraphCell(IReportCanvas& canvas, int left, int top, int width, int rowHeight, bool withScale,
                   double norm, double deviation, double value, graph_cell_points& points);

// The font sizes of the dialog: the table's from the widest measurement name against the column
// width (area / 3 in "Both", / 2 otherwise; 20 without a shown table) and the header's from the
// sample line against the header box width.
int CalcFontSize(IReportCanvas& canvas, const CReportModel& model, int areaWidth);
int CalcHeaderFontSize(IReportCanvas& canvas, int headerWidth);
