// The PDF report of one tracing: a header with the logo, the title and the patient lines, then one
// table per analysis method for the chosen sample, laid out like the dialog's "Both" view, on A4
// pages (a table that does not fit continues on a new page).
#pragma once

#include "core/report/GraphCell.h"
#include "core/report/ReportModel.h"

#include <QSize>
#include <QString>

#include <vector>

class CCephEngine;
struct pdf_font_files;
class IReportCanvas;

// Writes the report of the model's current tracing for its current sample. 0, or -1 after its
// message ("New PDF file failed!", "Please close opened PDF file firstly!", "Save PDF file failed,
// error code 0x%x!", or a message that there are no results to report). The file is replaced only
// when complete.
int SaveResultPdf(CReportModel& model, const QString& path);

// The font families of the report: the title font (header lines and table titles) and the
// fixed-pitch table font (table text, tick labels, the program's name). Both are embedded, and
// draw Chinese text in an embedded Chinese face (PdfFonts.h).
inline const QString kPdfTitleFont = QStringLiteral("DejaVu Sans");
inline const QString kPdfTableFont = QStringLiteral("DejaVu Sans Mono");

// One table of the report under its method's name.
struct pdf_report_table {
    QString title;
    const sample_result_desc* table = nullptr;
};

// What a report shows.
struct pdf_report_content {
    const CCephEngine* engine = nullptr;       // its widest measurement name sizes the table font
    const CPatient* patient = nullptr;         // the header's patient
    const CPatientProcess* progress = nullptr; // the header's progress; null leaves it out
    std::vector<pdf_report_table> tables;
};

// The model's report: the current tracing's table for the current sample of each method, in the
// tracing's order; a method without one is left out. No tables without a current tracing.
pdf_report_content PdfReportContent(CReportModel& model);

// Writes that report, with the status and messages of SaveResultPdf, in the system's font files.
// Without tables, or when a font file is missing or cannot be read (a message names it), no file is
// written.
int SavePdfReport(const pdf_report_content& content, const QString& path);
int SavePdfReport(const pdf_report_content& content, const QString& path, const pdf_font_files& fonts);

// The pages the report is laid out on, all of one size, in points with y upward.
class IPdfPages {
public:
    virtual ~IPdfPages() = default;
    // Starts a page; the canvas draws on it until the next page starts. A page starts without a
    // font: set one before measuring or drawing text.
    virtual IReportCanvas& NewPage() = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // The logo picture's size in pixels; empty when there is none.
    virtual QSize LogoSize() = 0;
    // The logo stretched over the rectangle with its bottom left corner at (x, y), on the current
    // page.
    virtual void DrawLogo(double x, double y, double width, double height) = 0;
};

// Lays the report out page by page: the table font size, the header and the tables, starting a
// page where a table does not fit. y counts whole points up from the page's bottom.
class CPdfReportLayout {
public:
    // Starts the first page and sizes the table font.
    CPdfReportLayout(IPdfPages& pages, const CCephEngine& engine);

    void DrawHeader(const CPatient& patient, const CPatientProcess* viewProgress);
    // The title line, the rule, the column lines and the rows with their graph cells; rows that
    // do not fit on the page go on to the next.
    void DrawTable(const QString& title, const sample_result_desc& table);

    int FontSize() const { return m_fontSize; }
    int LineHeight() const { return m_fontSize + 6; }
    int Y() const { return m_y; }

private:
    void NewPage();
    // The title, the rule and the column lines at the current line; returns the rows' top.
    int StartTable(const QString& title);

    IPdfPages& m_pages;
    IReportCanvas* m_canvas = nullptr;
    int m_pageTop = 0;
    int m_y = 0;
    int m_fontSize = 0;
};

// The whole report on the pages: header, then each table.
void LayoutPdfReport(IPdfPages& pages, const pdf_report_content& content);

// The table font size: the size before the first at which the engine's widest measurement name
// reaches a third of the page width in the table font.
int PdfTableFontSize(IReportCanvas& canvas, const CCephEngine& engine, double pageWidth);

// One graph cell with its top left at (left, top), y upward: the axis at top - rowHeight, with
// ticks and labels when `withScale` and the scale is usable; the norm line, the band from the
// kept points to the current ones and the value line in red. Updates the kept points.
void DrawPdfGraphCell(IReportCanvas& canvas, int left, int top, int width, int rowHeight, bool withScale,
                      double norm, double deviation, double value, graph_cell_points& points);
