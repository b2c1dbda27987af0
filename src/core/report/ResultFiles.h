// The result dialog's files: the result workbook of one tracing or of the comparison of a
// patient's progresses (Excel 97-2003), and the result image.
#pragma once

#include "core/report/ReportModel.h"

#include <QImage>
#include <QString>

// A worksheet name Excel accepts: ": \ / ? * [ ]" become "_", at most 31 characters, and unique
// among `taken` without regard to case (a suffix "~2", "~3"... when needed).
QString ExcelSheetName(const QString& wanted, const QStringList& taken);

// Single mode: one sheet "method_sample" per (sample, method) of the model's lists for which the
// current tracing has a table, samples outer, methods inner; row 0 and column 0 as text, other
// non-empty cells as numbers. 0, or -1 (no tracing, or the file could not be written; nothing
// replaced then).
int SaveResultWorkbook(CReportModel& model, const QString& path);
// Comparison mode: one sheet per (sample, method) that at least one progress has a table for:
// name column, one value column (text) per progress with a table, norm and deviation (numbers).
int SaveCompareWorkbook(CReportModel& model, const QString& path);

// Writes the picture of the dialog's upper part with the watermark. The default ".bmp" name is
// written as JPEG; a name ending in another known image extension gets that format. 0, or -1 after
// "Failed to save image in '%s' file\nGDI+ Error: %u".
int SaveResultImage(const QImage& picture, const QString& path);
