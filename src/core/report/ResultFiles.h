// The result dialog's files: the result workbook of one tracing or of the comparison of a
// patient's progresses (Excel 97-2003), and the result image.
#pragma once

#include "core/report/ReportModel.h"

#include <QImage>
#include <QString>
#include <QStringList>

// A worksheet name Excel accepts: ": \ / ? * [ ]" become "_", and so does an apostrophe at either
// end; at most 31 characters, and unique among `taken` without regard to case (a suffix "~2",
// "~3"... within the 31 characters when needed).
QString ExcelSheetName(const QString& wanted, const QStringList& taken);

// Single mode: one sheet "method_sample" per (sample, method) of the model's lists for which the
// current tracing has a table, samples outer, methods inner; row 0 and column 0 as text, other
// non-empty cells as numbers. 0, or -1 after a message (no tracing, no table at all, or the file
// could not be written; nothing replaced then).
int SaveResultWorkbook(CReportModel& model, const QString& path);
// Comparison mode: one sheet per (sample, method) that at least one progress has a table for:
// name column, one value column (text) per progress with a table, norm and deviation (numbers).
// Leaves each loaded tracing's current table as the last method and sample searched set it.
// 0, or -1 as above.
int SaveCompareWorkbook(CReportModel& model, const QString& path);

// The status numbers of the image failure message.
enum ResultImageError : unsigned {
    kImageEmpty = 1,      // no picture to write
    kImageOpenFailed = 2, // the temporary file beside the target could not be made
    kImageEncodeFailed = 3,
    kImageCommitFailed = 4, // the finished file could not replace the target
};

// Writes the picture of the dialog's upper area with the watermark, in the format its name's
// extension asks for (".bmp", ".png", ".jpg"...), as JPEG without a known one. The file is
// replaced only when complete. 0, or -1 after "Failed to save image in '%s' file\nGDI+ Error: %u"
// with a ResultImageError.
int SaveResultImage(const QImage& picture, const QString& path);
