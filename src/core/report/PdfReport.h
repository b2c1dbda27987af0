// The PDF report of one tracing: a header with the logo, the title and the patient lines, then one
// table per analysis method for the chosen sample, laid out like the dialog's "Both" view, on A4
// pages (a table that does not fit continues on a new page).
#pragma once

#include "core/report/ReportModel.h"

#include <QString>

// Writes the report of the model's current tracing for its current sample. 0, or -1 after its
// message ("New PDF file failed!", "Please close opened PDF file firstly!", "Save PDF file failed,
// error code 0x%x!", or a message that there are no results to report). The file is replaced only
// when complete.
int SaveResultPdf(CReportModel& model, const QString& path);
