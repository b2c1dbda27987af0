// The result workbooks (one tracing, or a patient's progresses side by side) and the result image.
// Every file is written beside its target and renamed into place, so a failure keeps the old one.
#include "core/report/ResultFiles.h"

#include "core/base/Lang.h"
#include "core/base/Watermark.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"
#include "core/report/GraphCell.h"
#include "core/report/excel/BasicExcelWorkbook.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <vector>

using YExcel::BasicExcelWorksheet;

namespace {

// Message texts in the two languages that LangMessageBoxStr and LangFormatStr pick from; each %s
// receives a sheet name, a path or a cell name.
constexpr CLangText kSheetFailed{"创建Excel工作表%s失败！", "Create Excel sheet %s failed!"};
constexpr CLangText kWorkbookFailed{"写入工作簿'%s'失败！", "Failed to write the workbook '%s'!"};
constexpr CLangText kNonFiniteCell{"单元格%s的数值不是有限数，无法写入工作簿。",
                                   "The number in cell %s is not a finite number and cannot be written."};
constexpr CLangText kNothingToWrite{"没有可写入'%s'的测量结果！",
                                    "There are no measurement results to write to '%s'!"};
// The %u receives the ResultImageError status that WriteImage returned.
constexpr CLangText kImageFailed{"保存图片到'%s'文件失败\nGDI+错误：%u",
                                 "Failed to save image in '%s' file\nGDI+ Error: %u"};

// Excel's limit on a worksheet name, counted here in UTF-16 units by CutName.
constexpr int kMaxSheetName = 31;
// Each of these characters becomes "_" in ExcelSheetName.
const QString kForbiddenSheetChars = QStringLiteral(":\\/?*[]");

// At most `length` UTF-16 units, never splitting a surrogate pair.
QString CutName(const QString& name, int length) {
    if (name.size() <= length)
        return name;
    // If the last unit kept would be a high surrogate, it is dropped with its partner. For
    // example, length 31 with a pair at units 30 and 31 (counting from 1) leaves 30 units.
    if (length > 0 && name.at(length - 1).isHighSurrogate())
        --length;
    return name.left(length);
}

// Excel treats sheet names that differ only in case as the same name, so the comparison ignores
// case. It is a linear scan over all names taken so far.
bool IsTaken(const QString& name, const QStringList& taken) {
    for (const QString& other : taken)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A cell of a table's row; empty past the table's rows.
QString CellText(const sample_result_desc& table, size_t row, int column) {
    // A negative column or a row past the table gives an empty QString, so shorter tables read as
    // blank cells.
    return row < table.Rows.size() && column >= 0 ? CellText(table.Rows[row], size_t(column)) : QString();
}

// An empty text leaves the cell empty; a cell past the sheet's limits is passed over.
void PutText(BasicExcelWorksheet& sheet, size_t row, int column, const QString& text) {
    // CellAt gives null for a cell outside the sheet, and the text is then dropped silently.
    if (YExcel::BasicExcelCell* cell = sheet.CellAt(unsigned(row), unsigned(column)))
        cell->PutWideText(text);
}

// Writing nothing for an empty text keeps the cell blank instead of storing the number
// ReadCellNumber would give.
void PutNumber(BasicExcelWorksheet& sheet, size_t row, int column, const QString& text) {
    if (text.isEmpty())
        return;
    if (YExcel::BasicExcelCell* cell = sheet.CellAt(unsigned(row), unsigned(column)))
        cell->PutDouble(ReadCellNumber(text));
}

// Appends "method_sample" behind the sheets made so far; null after the message.
BasicExcelWorksheet* AddSheet(BasicExcelWorkbook& book, QStringList& names, const QString& method,
                              const QString& sample) {
    // The name is made unique against `names`. It joins `names` only once the sheet exists, so a
    // failed sheet reserves nothing. Using WorksheetCount as the index places the sheet after all
    // the others.
    const QString name = ExcelSheetName(method + QStringLiteral("_") + sample, names);
    BasicExcelWorksheet* sheet = book.AppendWorksheet(name, int(book.WorksheetCount()));
    if (!sheet) {
        LangMessageBoxStr(kSheetFailed, name);
        return nullptr;
    }
    names.append(name);
    return sheet;
}

// Returns 0, or -1 after a message. When the save fails because of a non-finite number, the
// message names that cell first and then gives the general failure.
int SaveWorkbook(BasicExcelWorkbook& book, const QString& path) {
    // Excel refuses a workbook without sheets, so there is nothing worth writing.
    if (book.WorksheetCount() == 0) {
        LangMessageBoxStr(kNothingToWrite, path);
        return -1;
    }
    if (!book.SaveToFile(path)) {
        const QString cell = book.NonFiniteCell();
        if (cell.isEmpty())
            LangMessageBoxStr(kWorkbookFailed, path);
        else
            ShowMessage(LangFormatStr(kNonFiniteCell, cell) + QLatin1Char('\n') +
                        LangFormatStr(kWorkbookFailed, path));
        return -1;
    }
    return 0;
}

// Row 0 holds the titles and the name column holds labels, so both are written as text. All other
// non-empty cells are written as numbers, and empty ones stay blank.
void FillResultSheet(BasicExcelWorksheet& sheet, const sample_result_desc& table) {
    for (size_t i = 0; i < table.Rows.size(); ++i)
        for (int j = 0; j < table.ColumnCount; ++j) {
            const QString text = CellText(table, i, j);
            if (i == 0 || j == kNameCell)
                PutText(sheet, i, j, text);
            else
                PutNumber(sheet, i, j, text);
        }
}

// Columns are gathered in the patient's progress order, taking only progresses that have a loaded
// tracing with a current table. Rows follow `first`, and a progress table with fewer rows gives
// blank cells. The name goes to column 0 and progress p's value to column 1 + p.
int FillCompareSheet(BasicExcelWorkbook& book, QStringList& names, const CPatient& patient,
                     const sample_result_desc& first, const QString& method, const QString& sample) {
    BasicExcelWorksheet* sheet = AddSheet(book, names, method, sample);
    if (!sheet)
        return -1;
    std::vector<report_compare_column> columns;
    for (const CPatientProcess& progress : patient.Processes)
        if (progress.LoadedTracing)
            if (const sample_result_desc* table = progress.LoadedTracing->CurrentTable())
                columns.push_back({progress.ProcessName, table});
    // Columns after the value column move right by count - 1. With two progresses, a cell in
    // column j lands in column j + 1. With no progress at all they move one column left.
    const int count = int(columns.size());
    for (size_t i = 0; i < first.Rows.size(); ++i)
        for (int j = 0; j < first.ColumnCount; ++j)
            switch (j) {
            case kNameCell:
                PutText(*sheet, i, 0, CellText(first, i, kNameCell));
                break;
            case kValueCell:
                // Kept as text, the way the values have always been written here.
                for (int p = 0; p < count; ++p)
                    PutText(*sheet, i, 1 + p,
                            i == 0 ? columns[p].progressName : CellText(*columns[p].table, i, kValueCell));
                break;
            case kNormCell:
            case kDeviationCell:
                if (i == 0)
                    PutText(*sheet, i, count + j - 1, CellText(first, i, j));
                else
                    PutNumber(*sheet, i, count + j - 1, CellText(first, i, j));
                break;
            default:
                break;
            }
    return 0;
}

// One row of the extension-to-writer table: the lower-case suffix, the QImageWriter format name,
// and whether alpha is kept.
struct image_format {
    const char* suffix;
    const char* format;
    bool alpha; // the format keeps transparency; the others get the picture laid on white
};

// The content follows the typed name, so that a viewer that goes by the name opens the file;
// a name without a known image extension is written as JPEG.
constexpr image_format kImageFormats[] = {
    {"bmp", "bmp", false}, {"png", "png", true},   {"jpg", "jpeg", false}, {"jpeg", "jpeg", false},
    {"tif", "tiff", true}, {"tiff", "tiff", true}, {"webp", "webp", true},
};
constexpr image_format kDefaultImageFormat = {"", "jpeg", false};
// The picture holds the result table's text, which JPEG's default quality blurs.
constexpr int kJpegQuality = 90;

// The suffix is lowercased, so "SCAN.PNG" matches "png". An entry is used only if this Qt build
// can write its format. For example, ".webp" without a webp writer falls back to JPEG content.
const image_format& ImageFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    for (const image_format& entry : kImageFormats)
        if (suffix == QLatin1String(entry.suffix) && supported.contains(QByteArray(entry.format)))
            return entry;
    return kDefaultImageFormat;
}

// A copy the watermark can be painted on; for JPEG, which has no alpha, laid on white.
QImage PaintableCopy(const QImage& picture, bool keepAlpha) {
    // There are three cases. A picture without alpha becomes RGB32. A picture with alpha whose
    // format keeps it becomes premultiplied ARGB. Otherwise the picture is composited onto white,
    // keeping its resolution.
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    if (keepAlpha)
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image(picture.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(picture.dotsPerMeterX());
    image.setDotsPerMeterY(picture.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    return image;
}

// The steps run in this order: check for null, choose the format, make the paintable copy, draw
// the watermark, then write through QSaveFile. The target is touched only by the final commit.
// Each failure returns its own ResultImageError, and 0 means success.
unsigned WriteImage(const QImage& picture, const QString& path) {
    if (picture.isNull())
        return kImageEmpty;
    const image_format& format = ImageFormatFor(path);
    QImage image = PaintableCopy(picture, format.alpha);
    DrawWatermark(image, QPointF(image.width(), image.height()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return kImageOpenFailed;
    QImageWriter writer(&file, format.format);
    // Quality is set only for JPEG; the other writers keep their defaults.
    if (qstrcmp(format.format, "jpeg") == 0)
        writer.setQuality(kJpegQuality);
    if (!writer.write(image)) {
        // Cancelling makes sure a later commit cannot put the half-written file in place.
        file.cancelWriting();
        return kImageEncodeFailed;
    }
    return CommitSaveFile(file) ? 0u : unsigned(kImageCommitFailed);
}

} // namespace

// The steps run in order: replace forbidden characters, substitute "Sheet" for an empty name, cut
// to 31 units, then replace apostrophes at either end. Cutting before the apostrophe check matters
// because a cut can expose a trailing apostrophe.
QString ExcelSheetName(const QString& wanted, const QStringList& taken) {
    QString name = wanted;
    for (QChar& c : name)
        if (kForbiddenSheetChars.contains(c))
            c = QLatin1Char('_');
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    name = CutName(name, kMaxSheetName);
    // Excel reads an apostrophe at either end as quoting.
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    if (!IsTaken(name, taken))
        return name;
    // Candidates "~2", "~3"... are tried until one is free. The base is shortened so that the
    // suffix still fits. For example, a taken 31-unit name becomes its first 29 units plus "~2".
    // The loop ends because `taken` is finite.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("~%1").arg(n);
        const QString candidate = CutName(name, kMaxSheetName - int(suffix.size())) + suffix;
        if (!IsTaken(candidate, taken))
            return candidate;
    }
}

// Without a current tracing there is nothing to write. Pairs without a table are skipped. A sheet
// that fails to be created is skipped after its message while the loop goes on. If no sheet
// results, SaveWorkbook reports that there is nothing to write.
int SaveResultWorkbook(CReportModel& model, const QString& path) {
    CurvedObjectInfo* tracing = model.CurrentTracing();
    if (!tracing) {
        LangMessageBoxStr(kNothingToWrite, path);
        return -1;
    }
    BasicExcelWorkbook book;
    QStringList names;
    for (const report_name_count& sample : model.Samples())
        for (const report_name_count& method : model.Methods()) {
            const sample_result_desc* table =
                FindResultGroup(tracing->FindMethodResults(method.name), sample.name);
            if (!table)
                continue;
            if (BasicExcelWorksheet* sheet = AddSheet(book, names, method.name, sample.name))
                FillResultSheet(*sheet, *table);
        }
    return SaveWorkbook(book, path);
}

// Works on the model's patient copy. LinkCompareTables yields the first table for a (method,
// sample) pair, or null, which skips that pair.
int SaveCompareWorkbook(CReportModel& model, const QString& path) {
    const CPatient& patient = model.PatientCopy();
    BasicExcelWorkbook book;
    QStringList names;
    for (const report_name_count& sample : model.Samples())
        for (const report_name_count& method : model.Methods())
            if (const sample_result_desc* first =
                    LinkCompareTables(patient, method.name, sample.name, nullptr))
                FillCompareSheet(book, names, patient, *first, method.name, sample.name);
    return SaveWorkbook(book, path);
}

// Any non-zero status is shown as its number in the failure message, and -1 is returned.
int SaveResultImage(const QImage& picture, const QString& path) {
    const unsigned status = WriteImage(picture, path);
    if (status == 0)
        return 0;
    ShowMessage(FormatText(LangStr(kImageFailed), {Arg(path), Arg(int(status))}));
    return -1;
}
