// The PDF report: the page layout drawn through IReportCanvas, and its libharu pages. The file is
// written beside the target under another name and renamed over it only when complete.
#include "core/report/PdfReport.h"

#include "core/base/Lang.h"
#include "core/base/ResourceImage.h"
#include "core/base/StoredNames.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/report/PdfFonts.h"
#include "core/report/ReportCanvas.h"
#include "core/report/ReportFontSize.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace {

constexpr CLangText kNoResults{"没有可以写入PDF文件的测量结果！",
                               "There are no measurement results to write into a PDF file!"};
constexpr CLangText kNewFailed{"新建PDF文件失败！", "New PDF file failed!"};
constexpr CLangText kCloseFirst{"请先关闭已打开的PDF文件！", "Please close opened PDF file firstly!"};
constexpr CLangText kFontMissing{"PDF报告所需的字体文件%s缺失或无法读取！",
                                 "The font file %s for the PDF report is missing or cannot be read!"};
constexpr CLangText kSaveFailed{"保存PDF文件失败，错误代码0x%x！", "Save PDF file failed, error code 0x%x!"};

constexpr CLangText kSystemTitle{" 测量系统", " Measurement System"};
constexpr CLangText kNameField{" 姓名：%-10s", " Name: %-10s"};
constexpr CLangText kGenderField{" 性别：%-2s", " Gender: %-2s"};
constexpr CLangText kProgressField{" 进度：%-10s", " Progress: %-10s"};
constexpr CLangText kBirthdayField{" 生日：%-10s", " Birthday: %-10s"};
constexpr CLangText kAgeField{" 年龄：%-2s", " Age: %-2s"};
constexpr CLangText kDateField{" 日期：%-10s", " Date: %-10s"};

constexpr CColorRef kBlack(0x000000);
// The header's colour when the program's name stands in for the logo.
constexpr CColorRef kHeaderNavy = CColorRef::FromRgb(0, 0, 128);

constexpr int kLogoPicture = 566;
constexpr double kLogoScale = 0.2; // picture pixels to points
constexpr int kNameGrowth = 20;    // the stand-in name is this much larger than the table font
constexpr int kSystemTitleSize = 10;
constexpr int kPatientLineGap = 5;
constexpr int kTextLeft = 5;
constexpr double kRuleWidth = 1;
constexpr double kCellLineWidth = 0.5;
constexpr int kPlainTick = 1;
constexpr int kLabelledTick = 2;
constexpr int kLabelShrink = 3; // tick labels are this much smaller than the row

int Trunc(double v) {
    return static_cast<int>(std::trunc(v));
}

// The report's columns: a third of the page each for the names and the values, the graph in
// four fifths of the last third.
struct table_columns {
    int third = 0;
    int graphLeft = 0;
    int graphWidth = 0;
    int centre = 0;

    explicit table_columns(double pageWidth) {
        third = Trunc(pageWidth / 3);
        graphLeft = kTextLeft + 2 * third;
        graphWidth = third * 4 / 5;
        centre = graphLeft + graphWidth / 2;
    }
};

// --- libharu ---------------------------------------------------------------------------------

struct haru_doc_free {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using CHaruDoc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, haru_doc_free>;

double Component(int byte) {
    return byte / 255.0;
}

// The document's fonts: both Latin faces, and the Chinese one, which is loaded only when a text
// needs it (embedded, even a subset of it is large).
class CPdfFontSet {
public:
    CPdfFontSet(HPDF_Doc doc, const pdf_font_files& files) : m_doc(doc), m_files(files) {}

    // False with the file that could not be loaded.
    bool LoadLatin(QString& failed) {
        m_titleLatin = LoadTrueType(m_files.titleLatin, -1);
        m_tableLatin = m_titleLatin ? LoadTrueType(m_files.tableLatin, -1) : nullptr;
        if (!m_titleLatin || !m_tableLatin) {
            failed = m_titleLatin ? m_files.tableLatin : m_files.titleLatin;
            return false;
        }
        return true;
    }

    HPDF_Font Latin(bool title) const { return title ? m_titleLatin : m_tableLatin; }

    // Null when the file cannot be loaded; the document then carries the error and is not saved.
    HPDF_Font Chinese() {
        if (!m_chineseTried) {
            m_chineseTried = true;
            m_chinese = LoadTrueType(m_files.chinese, m_files.chineseFace);
        }
        return m_chinese;
    }
    bool ChineseFailed() const { return m_chineseTried && !m_chinese; }
    const QString& ChineseFile() const { return m_files.chinese; }

private:
    // A TrueType face (face >= 0: of a collection), embedded as a subset: single bytes in the
    // Windows Latin encoding for a Latin face, GBK through its character map for the Chinese one.
    HPDF_Font LoadTrueType(const QString& path, int face) {
        const QByteArray file = QFile::encodeName(path);
        const char* name =
            face < 0 ? HPDF_LoadTTFontFromFile(m_doc, file.constData(), HPDF_TRUE)
                     : HPDF_LoadTTFontFromFile2(m_doc, file.constData(), HPDF_UINT(face), HPDF_TRUE);
        if (!name)
            return nullptr;
        return HPDF_GetFont(m_doc, name, face < 0 ? "WinAnsiEncoding" : "GBK-EUC-H");
    }

    HPDF_Doc m_doc;
    pdf_font_files m_files;
    HPDF_Font m_titleLatin = nullptr;
    HPDF_Font m_tableLatin = nullptr;
    HPDF_Font m_chinese = nullptr;
    bool m_chineseTried = false;
};

// Draws on one libharu page at a time. A text is drawn run by run, each in the face that has its
// characters. The font is applied inside each text object, so that measuring (the font-size search
// tries many sizes) writes nothing into the page.
class CPdfCanvas : public IReportCanvas {
public:
    explicit CPdfCanvas(CPdfFontSet& fonts) : m_fonts(fonts) {}

    void SetPage(HPDF_Page page) { m_page = page; }

    void SetFont(const QString& family, double size) override {
        m_title = family == kPdfTitleFont;
        m_size = std::clamp(size, 1.0, double(HPDF_MAX_FONTSIZE));
    }

    double TextWidth(const QString& text) override {
        double width = 0;
        for (const pdf_text_run& run : SplitPdfTextRuns(text))
            width += RunWidth(run);
        return width;
    }

    void DrawText(double x, double y, const QString& text, CColorRef colour) override {
        for (const pdf_text_run& run : SplitPdfTextRuns(text)) {
            HPDF_Font font = Font(run);
            if (!font)
                return;
            HPDF_Page_BeginText(m_page);
            HPDF_Page_SetFontAndSize(m_page, font, HPDF_REAL(m_size));
            HPDF_Page_SetRGBFill(m_page, Component(colour.Red()), Component(colour.Green()),
                                 Component(colour.Blue()));
            HPDF_Page_TextOut(m_page, HPDF_REAL(x), HPDF_REAL(y), Bytes(run).c_str());
            HPDF_Page_EndText(m_page);
            x += RunWidth(run);
        }
    }

    void DrawLine(double x1, double y1, double x2, double y2, CColorRef colour, double width) override {
        HPDF_Page_SetRGBStroke(m_page, Component(colour.Red()), Component(colour.Green()),
                               Component(colour.Blue()));
        HPDF_Page_SetLineWidth(m_page, HPDF_REAL(std::clamp(width, 0.0, double(HPDF_MAX_LINEWIDTH))));
        HPDF_Page_MoveTo(m_page, HPDF_REAL(x1), HPDF_REAL(y1));
        HPDF_Page_LineTo(m_page, HPDF_REAL(x2), HPDF_REAL(y2));
        HPDF_Page_Stroke(m_page);
    }

private:
    HPDF_Font Font(const pdf_text_run& run) { return run.latin ? m_fonts.Latin(m_title) : m_fonts.Chinese(); }

    // The Latin faces take Latin-1 bytes (the Windows Latin encoding agrees on every Latin
    // character); the Chinese face takes GBK.
    static std::string Bytes(const pdf_text_run& run) {
        return run.latin ? run.text.toLatin1().toStdString() : CStringToAnsi(run.text);
    }

    double RunWidth(const pdf_text_run& run) {
        HPDF_Font font = Font(run);
        if (!font)
            return 0;
        const std::string bytes = Bytes(run);
        const HPDF_TextWidth tw = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                                      HPDF_UINT(bytes.size()));
        return tw.width * m_size / 1000.0;
    }

    CPdfFontSet& m_fonts;
    HPDF_Page m_page = nullptr;
    bool m_title = false;
    double m_size = 10;
};

class CHaruPages : public IPdfPages {
public:
    CHaruPages(HPDF_Doc doc, CPdfFontSet& fonts) : m_doc(doc), m_canvas(fonts) {}

    IReportCanvas& NewPage() override {
        m_page = HPDF_AddPage(m_doc);
        HPDF_Page_SetSize(m_page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        m_canvas.SetPage(m_page);
        return m_canvas;
    }

    double Width() const override { return HPDF_Page_GetWidth(m_page); }
    double Height() const override { return HPDF_Page_GetHeight(m_page); }

    QSize LogoSize() override {
        if (!m_logoLoaded) {
            m_logoLoaded = true;
            m_logo = LoadLogo();
        }
        return m_logo ? QSize(int(HPDF_Image_GetWidth(m_logo)), int(HPDF_Image_GetHeight(m_logo))) : QSize();
    }

    void DrawLogo(double x, double y, double width, double height) override {
        if (m_logo)
            HPDF_Page_DrawImage(m_page, m_logo, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(width),
                                HPDF_REAL(height));
    }

private:
    HPDF_Image LoadLogo() {
        QImage image;
        if (!LoadResourceImage(kLogoPicture, QStringLiteral("PNG"), image))
            return nullptr;
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return nullptr;
        HPDF_Image logo = HPDF_LoadPngImageFromMem(m_doc, reinterpret_cast<const HPDF_BYTE*>(png.constData()),
                                                   HPDF_UINT(png.size()));
        // A picture libharu refuses leaves an error in the document that would fail the save.
        if (!logo)
            HPDF_ResetError(m_doc);
        return logo;
    }

    HPDF_Doc m_doc;
    HPDF_Page m_page = nullptr;
    CPdfCanvas m_canvas;
    HPDF_Image m_logo = nullptr;
    bool m_logoLoaded = false;
};

// Builds the document in memory, then writes it through a temporary file that replaces the
// target only when every byte reached the disk, so that a failure (a full disk too) leaves any
// earlier file as it was. A file that cannot be made reads as libharu's "cannot open" error, a
// write that fails as its input/output error.
HPDF_STATUS SaveReplacing(HPDF_Doc doc, const QString& path) {
    HPDF_STATUS status = HPDF_SaveToStream(doc);
    if (status != HPDF_OK)
        return status;
    QByteArray bytes(static_cast<qsizetype>(HPDF_GetStreamSize(doc)), Qt::Uninitialized);
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ResetStream(doc);
    status = HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    // The whole stream read reports its end.
    if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || size != static_cast<HPDF_UINT32>(bytes.size()))
        return status != HPDF_OK && status != HPDF_STREAM_EOF ? status : HPDF_FILE_IO_ERROR;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return HPDF_FILE_OPEN_ERROR;
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    return CommitSaveFile(file) ? HPDF_OK : HPDF_FILE_IO_ERROR; // a write that fell short: a full disk
}

} // namespace

// --- Layout ----------------------------------------------------------------------------------

int PdfTableFontSize(IReportCanvas& canvas, const CCephEngine& engine, double pageWidth) {
    // The widest name is picked at one size; in a monospace font the order holds at every size.
    canvas.SetFont(kPdfTableFont, 10);
    const QString widest =
        WidestMeasureName(engine, [&](const QString& name) { return canvas.TextWidth(name); });
    return SearchPdfFontSize(
        [&](int size) {
            canvas.SetFont(kPdfTableFont, size);
            return canvas.TextWidth(widest);
        },
        std::trunc(pageWidth / 3));
}

void DrawPdfGraphCell(IReportCanvas& canvas, int left, int top, int width, int rowHeight, bool withScale,
                      double norm, double deviation, double value, graph_cell_points& points) {
    const int centre = left + width / 2;
    const double axis = top - rowHeight;
    if (withScale) {
        canvas.DrawLine(left, axis, left + width, axis, kBlack, kCellLineWidth);
        if (IsGraphScaleUsable(norm, deviation, rowHeight)) {
            canvas.SetFont(kPdfTableFont, std::max(1, rowHeight - kLabelShrink));
            std::vector<graph_label> labels;
            for (const graph_tick& tick : GraphTicks(norm, deviation, rowHeight, width)) {
                const double x = centre + tick.offset;
                canvas.DrawLine(x, axis, x, axis + (tick.labelled ? kLabelledTick : kPlainTick), kBlack,
                                kCellLineWidth);
                if (tick.labelled)
                    labels.push_back(CenteredGraphLabel(canvas, tick.value, x));
            }
            for (const graph_label& label :
                 FitGraphLabels(labels, left, width, centre, GraphLabelGap(canvas)))
                canvas.DrawText(label.left, top - (rowHeight - kLabelShrink), label.text, kBlack);
            // The row's text goes on in the table font, whose size is the row height.
            canvas.SetFont(kPdfTableFont, rowHeight);
        } else {
            // Without a usable scale the band collapses onto the norm line, as in a neutral cell.
            points.curLower = points.curUpper = QPointF(centre, axis);
        }
    }
    DrawGraphCellLines(canvas, centre, top, axis,
                       centre + GraphValueOffset(norm, deviation, value, rowHeight), left, left + width,
                       points, kCellLineWidth, kCellLineWidth);
}

CPdfReportLayout::CPdfReportLayout(IPdfPages& pages, const CCephEngine& engine) : m_pages(pages) {
    NewPage();
    m_fontSize = PdfTableFontSize(*m_canvas, engine, m_pages.Width());
}

void CPdfReportLayout::NewPage() {
    m_canvas = &m_pages.NewPage();
    m_pageTop = Trunc(m_pages.Height());
    m_y = m_pageTop;
}

void CPdfReportLayout::DrawHeader(const CPatient& patient, const CPatientProcess* viewProgress) {
    const int lineHeight = LineHeight();
    m_canvas->SetFont(kPdfTitleFont, lineHeight);
    m_y -= 1;
    CColorRef colour = kBlack;
    int titleLeft = 0;
    const QSize logo = m_pages.LogoSize();
    if (!logo.isEmpty()) {
        const double width = kLogoScale * logo.width();
        const double height = kLogoScale * logo.height();
        m_pages.DrawLogo(0, m_y - height, width, height);
        m_y = Trunc(m_y - height);
        titleLeft = Trunc(width);
    } else {
        const QString name = QStringLiteral("Zevra");
        m_canvas->SetFont(kPdfTableFont, m_fontSize + kNameGrowth);
        m_y -= m_fontSize + kNameGrowth;
        colour = kHeaderNavy;
        m_canvas->DrawText(0, m_y, name, colour);
        titleLeft = Trunc(m_canvas->TextWidth(name));
    }
    m_canvas->SetFont(kPdfTitleFont, kSystemTitleSize);
    m_canvas->DrawText(titleLeft, m_y + 3, LangStr(kSystemTitle), colour);
    m_y -= 1;
    m_canvas->DrawLine(0, m_y, m_pages.Width(), m_y, kBlack, kRuleWidth);

    QString first = LangFormatStr(kNameField, patient.PatientName) +
                    LangFormatStr(kGenderField, GenderCodeToText(patient.PatientGender));
    if (viewProgress)
        first += LangFormatStr(kProgressField, viewProgress->ProcessName);
    const QString second = LangFormatStr(kBirthdayField, patient.PatientBirthday) +
                           LangFormatStr(kAgeField, CPatient::GetAgeFromBirthday(patient.PatientBirthday)) +
                           LangFormatStr(kDateField, patient.PatientDate);
    m_canvas->SetFont(kPdfTitleFont, lineHeight);
    const int step = lineHeight + kPatientLineGap;
    m_y -= step;
    m_canvas->DrawText(titleLeft, m_y, first, colour);
    m_y -= step;
    m_canvas->DrawText(titleLeft, m_y, second, colour);
    m_y -= step;
}

int CPdfReportLayout::StartTable(const QString& title) {
    const int lineHeight = LineHeight();
    m_canvas->SetFont(kPdfTitleFont, lineHeight);
    if (m_y == m_pageTop)
        m_y -= lineHeight;
    m_canvas->DrawText(0, m_y + 2, title, kBlack);
    m_canvas->SetFont(kPdfTableFont, m_fontSize);
    m_canvas->DrawLine(0, m_y, m_pages.Width(), m_y, kBlack, kRuleWidth);
    const table_columns columns(m_pages.Width());
    for (int x : {columns.third, 2 * columns.third})
        m_canvas->DrawLine(x, m_y, x, m_y - m_fontSize, kBlack, kRuleWidth);
    return m_y;
}

void CPdfReportLayout::DrawTable(const QString& title, const sample_result_desc& table) {
    const int lineHeight = LineHeight();
    const int rowHeight = m_fontSize;
    const int rows = static_cast<int>(table.Rows.size());
    if (m_y != m_pageTop && m_y - lineHeight - double(rows) * rowHeight < 0)
        NewPage();
    int top = StartTable(title);
    const table_columns columns(m_pages.Width());
    const double w00 = std::trunc(m_canvas->TextWidth(QStringLiteral("00")));
    const double w100 = std::trunc(m_canvas->TextWidth(QStringLiteral("-100.0")));

    graph_cell_points points;
    points.prevLower = points.prevUpper = points.prevValue = QPointF(columns.centre, top);
    points.curLower = points.curUpper = QPointF(columns.centre, top - rowHeight);

    int line = 0;
    for (int i = 0; i < rows; ++i) {
        if (line > 0 && top - (line + 1) * rowHeight < 0) {
            // A table taller than a page goes on at the top of the next one under its title again,
            // so that a page of rows is never taken for the next method's.
            NewPage();
            top = StartTable(title);
            line = 0;
            // The band and the value line go on from where they stood, at the new top.
            points.prevLower.setY(top);
            points.prevUpper.setY(top);
            points.prevValue.setY(top);
        }
        const sample_result_format& row = table.Rows[i];
        const double baseline = top - (line + 1) * rowHeight;
        const int cellTop = top - line * rowHeight;
        auto drawCell = [&](bool withScale) {
            if (withScale) {
                points.curLower = QPointF(columns.centre - rowHeight, baseline);
                points.curUpper = QPointF(columns.centre + rowHeight, baseline);
                DrawPdfGraphCell(*m_canvas, columns.graphLeft, cellTop, columns.graphWidth, rowHeight, true,
                                 ReadCellNumber(CellText(row, kNormCell)),
                                 ReadCellNumber(CellText(row, kDeviationCell)),
                                 ReadCellNumber(CellText(row, kValueCell)), points);
            } else {
                points.curLower = points.curUpper = QPointF(columns.centre, baseline);
                DrawPdfGraphCell(*m_canvas, columns.graphLeft, cellTop, columns.graphWidth, rowHeight, false,
                                 0, 1, 0, points);
            }
        };
        if (CellText(row, kNameCell).isEmpty()) {
            drawCell(false);
        } else if (i > 0 && CellText(row, kNormCell).isEmpty()) {
            m_canvas->DrawText(kTextLeft, baseline, CellText(row, kNameCell), row.result.color);
            drawCell(false);
        } else {
            const size_t count =
                std::min(static_cast<size_t>(std::max(table.ColumnCount, 0)), row.cells.size());
            for (size_t j = 0; j < count; ++j) {
                const double x =
                    j == 0 ? kTextLeft : kTextLeft + columns.third + double(j - 1) * (w100 + w00);
                m_canvas->DrawText(x, baseline, row.cells[j], row.result.color);
            }
            // The first row holds the column titles, which have no graph.
            drawCell(i > 0);
        }
        ++line;
    }
    m_y = top - (line * rowHeight + lineHeight);
}

void LayoutPdfReport(IPdfPages& pages, const pdf_report_content& content) {
    CPdfReportLayout layout(pages, *content.engine);
    layout.DrawHeader(*content.patient, content.progress);
    for (const pdf_report_table& entry : content.tables)
        if (entry.table)
            layout.DrawTable(entry.title, *entry.table);
}

// --- Files -----------------------------------------------------------------------------------

pdf_report_content PdfReportContent(CReportModel& model) {
    pdf_report_content content;
    content.engine = &model.Engine();
    content.patient = &model.HeaderPatient();
    content.progress = model.ViewProgress();
    CurvedObjectInfo* tracing = model.CurrentTracing();
    if (!tracing)
        return content;
    for (const ceph_method_result& result : tracing->results)
        if (const sample_result_desc* table =
                FindResultGroup(tracing->FindMethodResults(result.MethodName), model.CurrentSample()))
            content.tables.push_back({result.MethodName, table});
    return content;
}

int SavePdfReport(const pdf_report_content& content, const QString& path) {
    return SavePdfReport(content, path, SystemPdfFontFiles());
}

int SavePdfReport(const pdf_report_content& content, const QString& path, const pdf_font_files& fonts) {
    const bool hasTable = std::any_of(content.tables.begin(), content.tables.end(),
                                      [](const pdf_report_table& entry) { return entry.table != nullptr; });
    // A header without a table is no report: nothing is written.
    if (!hasTable || !content.engine || !content.patient) {
        LangMessageBox(QString::fromUtf8(kNoResults.zh), QString::fromUtf8(kNoResults.en));
        return -1;
    }
    const QString missing = UnusablePdfFontFile(fonts);
    if (!missing.isEmpty()) {
        LangMessageBoxStr(kFontMissing, missing);
        return -1;
    }
    CHaruDoc doc(HPDF_New(nullptr, nullptr));
    if (!doc) {
        LangMessageBox(QString::fromUtf8(kNewFailed.zh), QString::fromUtf8(kNewFailed.en));
        return -1;
    }
    HPDF_UseCNSEncodings(doc.get());
    // Pages of thousands of short lines and text objects, and the embedded fonts: compressed they
    // take a quarter of the room and are written faster. Set before the fonts load, whose streams
    // take the mode in force then.
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    CPdfFontSet fontSet(doc.get(), fonts);
    QString failed;
    if (!fontSet.LoadLatin(failed)) {
        LangMessageBoxStr(kFontMissing, failed);
        return -1;
    }
    HPDF_STATUS status = HPDF_GetError(doc.get());
    if (status == HPDF_OK) {
        CHaruPages pages(doc.get(), fontSet);
        LayoutPdfReport(pages, content);
        if (fontSet.ChineseFailed()) {
            LangMessageBoxStr(kFontMissing, fontSet.ChineseFile());
            return -1;
        }
        status = SaveReplacing(doc.get(), path);
    }
    if (status == HPDF_FILE_OPEN_ERROR) {
        LangMessageBox(QString::fromUtf8(kCloseFirst.zh), QString::fromUtf8(kCloseFirst.en));
        return -1;
    }
    if (status != HPDF_OK) {
        LangMessageBoxInt(QString::fromUtf8(kSaveFailed.zh), QString::fromUtf8(kSaveFailed.en),
                          static_cast<int>(status));
        return -1;
    }
    return 0;
}

int SaveResultPdf(CReportModel& model, const QString& path) {
    return SavePdfReport(PdfReportContent(model), path);
}
