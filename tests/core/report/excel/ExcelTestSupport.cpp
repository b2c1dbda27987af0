// Workbook test helpers around python3-xlrd.
#include "ExcelTestSupport.h"

#include "core/platform/Encoding.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <map>

namespace {

// The system interpreter carries python3-xlrd; another one first on PATH may not.
QString Python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : "python3";
}

// Runs the dump script with the given arguments and parses its standard output as one JSON object.
// A timeout after 120 seconds, a crash or a nonzero exit returns false, with stderr and the
// process error text in `error`.
bool RunDump(const QStringList& arguments, QJsonObject& result, QString& error) {
    QProcess process;
    process.start(Python(),
                  QStringList{QStringLiteral(ZEVRA_TESTS_DIR "/core/report/excel/xlrd_dump.py")} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return false;
    }
    // Output that is not a JSON object yields an empty object, so callers then see zero sheets or
    // a zero size rather than a failure.
    result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    return true;
}

// Requires equal values with equal signs. Plain == treats 0.0 and -0.0 as equal, so signbit tells
// them apart; NaN never matches.
bool SameNumber(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

// `sheets` is cleared only after the script has succeeded, so a failed run leaves it as it was.
bool ReadWithXlrd(const QString& path, std::vector<XlrdSheet>& sheets, QString& error) {
    QJsonObject result;
    if (!RunDump({QStringLiteral("book"), path}, result, error))
        return false;
    sheets.clear();
    for (const QJsonValue& s : result.value("sheets").toArray()) {
        const QJsonObject o = s.toObject();
        XlrdSheet sheet;
        sheet.name = o.value("name").toString();
        sheet.rows = o.value("rows").toInt();
        sheet.cols = o.value("cols").toInt();
        for (const QJsonValue& c : o.value("cells").toArray()) {
            // Each cell arrives as [row, column, kind, value].
            const QJsonArray a = c.toArray();
            XlrdCell cell;
            cell.row = a[0].toInt();
            cell.col = a[1].toInt();
            cell.kind = a[2].toString();
            // Numbers arrive as hexadecimal float text, which strtod parses exactly, so no decimal
            // rounding comes between xlrd's double and ours.
            if (cell.kind == "number")
                cell.number = std::strtod(a[3].toString().toLatin1().constData(), nullptr); // hex float
            else
                cell.text = a[3].toString();
            sheet.cells.push_back(cell);
        }
        sheets.push_back(sheet);
    }
    return true;
}

bool XlrdStreamDigest(const QString& path, const QString& stream, qint64& size, QByteArray& sha256,
                      QString& error) {
    QJsonObject result;
    if (!RunDump({QStringLiteral("stream"), path, stream}, result, error))
        return false;
    size = result.value("size").toInteger();
    // The digest is kept as the hex text the script printed, the same form as QCryptographicHash's
    // toHex.
    sha256 = result.value("sha256").toString().toLatin1();
    return true;
}

QString SheetNameText(YExcel::BasicExcelWorksheet& sheet) {
    std::string narrow;
    QString wide;
    // Tries the narrow name first and converts it with AnsiToCString; the wide name is used only
    // when that fails.
    if (sheet.GetNarrowName(narrow))
        return AnsiToCString(narrow);
    sheet.GetWideName(wide);
    return wide;
}

// Walks every cell of our grid, looks up xlrd's cell at the same position and removes it once
// matched, so whatever remains afterwards exists only in xlrd.
QString CompareWithXlrd(BasicExcelWorkbook& book, const std::vector<XlrdSheet>& sheets) {
    QString differences;
    auto note = [&](const QString& line) { differences += line + "\n"; };
    // A count mismatch is noted, and only the sheets both sides have are compared.
    if (book.WorksheetCount() != sheets.size())
        note(QString("sheet count %1 against xlrd's %2").arg(book.WorksheetCount()).arg(sheets.size()));
    for (unsigned i = 0; i < book.WorksheetCount() && i < sheets.size(); ++i) {
        YExcel::BasicExcelWorksheet& sheet = *book.WorksheetAt(i);
        const XlrdSheet& theirs = sheets[i];
        if (SheetNameText(sheet) != theirs.name)
            note(QString("sheet %1 name '%2' against '%3'").arg(i).arg(SheetNameText(sheet), theirs.name));
        std::map<std::pair<int, int>, const XlrdCell*> byPosition;
        for (const XlrdCell& cell : theirs.cells)
            byPosition[{cell.row, cell.col}] = &cell;
        for (unsigned r = 0; r < sheet.RowCount(); ++r) {
            for (unsigned c = 0; c < sheet.ColumnCount(); ++c) {
                const YExcel::BasicExcelCell& ours = *sheet.Cell(r, c);
                const auto it = byPosition.find({int(r), int(c)});
                const XlrdCell* other = it == byPosition.end() ? nullptr : it->second;
                const QString where = QString("sheet %1 (%2,%3)").arg(i).arg(r).arg(c);
                switch (ours.ValueKind()) {
                case YExcel::BasicExcelCell::UNDEFINED:
                    // An empty cell here agrees with a missing cell or with an xlrd "error" cell,
                    // since error cells are read as empty.
                    if (other && other->kind != "error")
                        note(where + " empty here, xlrd has " + other->kind + " " + other->text);
                    break;
                case YExcel::BasicExcelCell::INT:
                case YExcel::BasicExcelCell::DOUBLE:
                    // Integers are compared through AsDouble, so our 7 matches xlrd's 7.0.
                    if (!other || other->kind != "number" || !SameNumber(other->number, ours.AsDouble()))
                        note(where + QString(" number %1 differs").arg(ours.AsDouble(), 0, 'g', 17));
                    break;
                default: {
                    // Any kind other than STRING is read as wide text.
                    const QString text = ours.ValueKind() == YExcel::BasicExcelCell::STRING
                                             ? AnsiToCString(std::string(ours.AsNarrowText()))
                                             : QString::fromUtf16(ours.AsWideText());
                    if (!other || other->kind != "text" || other->text != text)
                        note(where + " text '" + text + "' differs");
                }
                }
                // Erasing matched entries leaves only xlrd's extra cells, including those outside
                // our RowCount by ColumnCount grid.
                if (other)
                    byPosition.erase(it);
            }
        }
        // Error cells that only xlrd has are not counted as differences.
        for (const auto& [position, cell] : byPosition)
            if (cell->kind != "error")
                note(QString("sheet %1 (%2,%3) only xlrd has it")
                         .arg(i)
                         .arg(position.first)
                         .arg(position.second));
    }
    return differences;
}
