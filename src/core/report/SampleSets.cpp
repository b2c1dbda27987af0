// Norm sample sets: building them from the engine, checking names, storing edits, and the
// workbook export and import.
#include "core/report/SampleSets.h"

#include "core/base/Lang.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Encoding.h"
#include "core/platform/Messages.h"
#include "core/report/excel/BasicExcelWorkbook.h"

#include <cmath>

using YExcel::BasicExcelCell;
using YExcel::BasicExcelWorksheet;

namespace {

constexpr int kNormColumn = 2;
constexpr int kDeviationColumn = 3;

// A message with one "%s".
QString Text(const char* zh, const char* en, const QString& arg) {
    return LangFormatStr(QString::fromUtf8(zh), QString::fromUtf8(en), arg);
}

// The engine's norm rows again from the file, named after the catalogue as at start.
void ReloadNormRows(CCephEngine& engine) {
    engine.ReloadSamples();
    engine.NameSampleRows();
}

// The rows a store writes: every row but those of "Default", which holds the built-in norms and
// is rewritten from them at every start; a set's rows that fall back to it stay with it.
std::vector<sample_result_format> RowsToStore(const std::vector<sample_result_desc>& sets) {
    std::vector<sample_result_format> rows;
    for (const sample_result_desc& set : sets)
        for (const sample_result_format& row : set.Rows)
            if (row.SampleName != QLatin1String(kDefaultSampleName))
                rows.push_back(row);
    return rows;
}

bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

void ShowInvalidSheet(const QString& path, const QString& sheet) {
    ShowMessage(Text("Excel文件%s，", "Excel file %s, ", path) +
                Text("工作表%s无效！", "Sheet %s invalid!", sheet));
}

// "Sheet!C12" of a zero-based cell.
QString CellName(const QString& sheet, unsigned row, unsigned column) {
    return sheet + QLatin1Char('!') + QChar(char16_t(u'A' + column)) + QString::number(row + 1);
}

// A cell's text by its kind; numbers as this program writes them.
QString CellText(const BasicExcelCell* cell) {
    switch (cell ? cell->ValueKind() : BasicExcelCell::UNDEFINED) {
    case BasicExcelCell::INT:
        return FormatNormNumber(double(cell->AsInteger()));
    case BasicExcelCell::DOUBLE:
        return FormatNormNumber(cell->AsDouble());
    case BasicExcelCell::STRING:
        return QString::fromUtf8(cell->AsNarrowText());
    case BasicExcelCell::WSTRING:
        return QString::fromUtf16(cell->AsWideText());
    default:
        return QString();
    }
}

// A norm cell's number: a number cell, or a text that is a whole number in the C locale (the
// export writes the first row as text). False for anything else, empty cells included.
bool CellNumber(const BasicExcelCell* cell, QString& text) {
    const int kind = cell ? cell->ValueKind() : BasicExcelCell::UNDEFINED;
    if (kind == BasicExcelCell::INT || kind == BasicExcelCell::DOUBLE) {
        text = CellText(cell);
        return true;
    }
    if (kind != BasicExcelCell::STRING && kind != BasicExcelCell::WSTRING)
        return false;
    bool ok = false;
    const double value = CellText(cell).trimmed().toDouble(&ok); // QString reads in the C locale
    if (!ok || !std::isfinite(value))
        return false;
    text = FormatNormNumber(value);
    return true;
}

// A norm sheet holds a row per measurement and a few more; a sheet storing many more rows is not
// one, and is refused before its rows are read.
constexpr unsigned kMaxSampleSheetRows = 2000;

bool HasFewStoredRows(const BasicExcelWorksheet& sheet) {
    unsigned count = 0;
    for (unsigned r = sheet.NextStoredRow(0); r < sheet.RowCount(); r = sheet.NextStoredRow(r + 1))
        if (++count > kMaxSampleSheetRows)
            return false;
    return true;
}

QString SheetName(BasicExcelWorksheet& sheet) {
    std::string narrow;
    if (sheet.GetNarrowName(narrow))
        return AnsiToCString(narrow);
    QString wide;
    if (sheet.GetWideName(wide))
        return wide;
    return QString();
}

bool IsUsableSheetName(const QString& name) {
    if (name.size() > kMaxSampleNameLength || name.startsWith(QLatin1Char('\'')) ||
        name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral(":\\/?*[]").contains(c))
            return false;
    // The name travels in the ANSI code page, so every character must survive the trip.
    return AnsiToCString(CStringToAnsi(name)) == name;
}

// The rows of a set named `name` as the engine gives them now.
sample_result_desc BuildSet(CCephEngine& engine, const QString& name) {
    sample_result_desc set;
    set.Name = name;
    set.ColumnCount = kSampleSetColumns;
    for (const ceph_measure_def& measure : engine.m_measures) {
        if (measure.MeasureIndex >= kTitleMeasureIndex)
            continue;
        if (const sample_result_format* row = engine.FindSampleRow(name, measure.MeasureIndex))
            set.Rows.push_back(*row);
    }
    set.RowCount = int(set.Rows.size());
    return set;
}

} // namespace

QString FormatNormNumber(double value) {
    for (int decimals = 1; decimals < 16; ++decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.toDouble() == value)
            return text;
    }
    return QString::number(value, 'g', 17);
}

std::vector<sample_result_desc> LoadSampleSets(CCephEngine& engine) {
    QStringList names;
    for (const sample_result_format& row : engine.m_samples)
        if (!names.contains(row.SampleName))
            names << row.SampleName;
    std::vector<sample_result_desc> sets;
    for (const QString& name : names)
        sets.push_back(BuildSet(engine, name));
    return sets;
}

int FindSampleSet(const std::vector<sample_result_desc>& sets, const QString& name) {
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].Name == name)
            return int(i);
    return -1;
}

int FindSampleSetNoCase(const std::vector<sample_result_desc>& sets, const QString& name) {
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool AcceptNewSampleName(const QString& name, const std::vector<sample_result_desc>& sets) {
    if (name.isEmpty()) {
        LangMessageBox(QString::fromUtf8("新样本名称不能为空！"),
                       QStringLiteral("New sample name can't be null!"));
        return false;
    }
    if (name.compare(QLatin1String(kDefaultSampleName), Qt::CaseInsensitive) == 0 ||
        FindSampleSetNoCase(sets, name) >= 0) {
        LangMessageBox(QString::fromUtf8("新样本名称已存在，请输入新的名称！"),
                       QStringLiteral("New sample name has existed, please input a new name!"));
        return false;
    }
    if (!IsUsableSheetName(name)) {
        LangMessageBoxStr(
            QString::fromUtf8("样本名称'%s'不可用：最多31个字符，不能包含 : \\ / ? * [ ] 和控制字符，"
                              "首尾不能是单引号！"),
            QStringLiteral("Sample name '%s' can't be used: at most 31 characters, none of : \\ / ? * [ ] "
                           "or control characters, no quote at either end!"),
            name);
        return false;
    }
    return true;
}

sample_result_desc CopySampleSet(const sample_result_desc& from, const QString& name) {
    sample_result_desc set = from;
    set.Name = name;
    for (sample_result_format& row : set.Rows)
        row.SampleName = name;
    return set;
}

sample_result_desc ApplySampleEdits(const sample_result_desc& set, const QString& name,
                                    const std::vector<sample_norm_edit>& edits, int* changed) {
    int count = 0;
    sample_result_desc edited = set;
    if (name != QLatin1String(kDefaultSampleName) && edits.size() == set.Rows.size()) {
        for (size_t i = 0; i < edits.size(); ++i) {
            sample_result_format& row = edited.Rows[i];
            row.cells.resize(kSampleSetColumns);
            for (auto [column, text] :
                 {std::pair{kNormColumn, &edits[i].norm}, std::pair{kDeviationColumn, &edits[i].deviation}}) {
                if (row.cells[size_t(column)] == *text)
                    continue;
                row.cells[size_t(column)] = *text;
                row.SampleName = name;
                ++count;
            }
        }
    }
    if (changed)
        *changed = count;
    return edited;
}

int SaveSampleEdits(CCephEngine& engine, sample_result_desc& set, const QString& name,
                    const std::vector<sample_norm_edit>& edits) {
    if (name == QLatin1String(kDefaultSampleName) || edits.size() != set.Rows.size())
        return 0;
    int changed = 0;
    sample_result_desc edited = ApplySampleEdits(set, name, edits, &changed);
    if (engine.SaveSampleRows(RowsToStore({edited})) != 0)
        return -1; // reported by the database; the file holds what it held
    set = std::move(edited);
    ReloadNormRows(engine);
    return changed;
}

bool ExportSampleWorkbook(const std::vector<sample_result_desc>& sets, const QString& path) {
    if (sets.empty()) {
        LangMessageBox(QString::fromUtf8("保存的样本数据集不能为空！"),
                       QStringLiteral("The saving sample data set can't be null!"));
        return false;
    }
    BasicExcelWorkbook book;
    for (const sample_result_desc& set : sets) {
        // Plain names stay 8-bit; others go as 16-bit text, which every reader takes as it is.
        BasicExcelWorksheet* sheet =
            IsAscii(set.Name) ? book.AppendWorksheet(set.Name.toStdString()) : book.AppendWorksheet(set.Name);
        if (!sheet) {
            ShowMessage(Text("创建工作表%s失败！", "Create sheet %s failed!", set.Name) + QLatin1Char('\n') +
                        Text("Excel文件%s。", "Excel file %s.", path));
            continue;
        }
        for (size_t r = 0; r < set.Rows.size(); ++r) {
            const sample_result_format& row = set.Rows[r];
            for (size_t c = 0; c < row.cells.size() && c < size_t(kSampleSetColumns); ++c) {
                const QString& text = row.cells[c];
                BasicExcelCell* cell = sheet->CellAt(unsigned(r), unsigned(c));
                // The sheet has no header row: the first row is a measurement like the others.
                if (c == 0) {
                    cell->PutWideText(text);
                    continue;
                }
                if (text.isEmpty())
                    continue;
                bool ok = false;
                const double value = text.toDouble(&ok);
                // A text that is no number stays text rather than turning into 0.
                if (ok && std::isfinite(value))
                    cell->PutDouble(value);
                else
                    cell->PutWideText(text);
            }
        }
    }
    if (book.WorksheetCount() == 0)
        return false;
    if (book.SaveToFile(path))
        return true;
    // Looked for only when the save refused the workbook: the save checks every number itself.
    if (const QString cell = book.NonFiniteCell(); !cell.isEmpty())
        ShowMessage(Text("单元格%s的数值不是有限数，无法写入。",
                         "The number in cell %s is not a finite number and cannot be written.", cell) +
                    QLatin1Char('\n') + Text("Excel文件%s。", "Excel file %s.", path));
    return false;
}

int ImportSampleWorkbook(CCephEngine& engine, const QString& path, std::vector<sample_result_desc>& sets,
                         sample_import_report* report,
                         const std::function<bool(const QString& name)>& askReplace) {
    BasicExcelWorkbook book;
    if (!book.LoadFromFile(path) || book.WorksheetCount() == 0) {
        LangMessageBoxStr(QString::fromUtf8("无法读取Excel文件%s，没有导入任何数据！"),
                          QStringLiteral("Excel file %s can't be read, nothing was imported!"), path);
        return -1;
    }
    sample_import_report local;
    std::vector<sample_result_desc> result = sets;
    for (unsigned k = 0; k < book.WorksheetCount(); ++k) {
        BasicExcelWorksheet& sheet = *book.WorksheetAt(k);
        QString name = SheetName(sheet);
        if (name.isEmpty() || name.compare(QLatin1String(kDefaultSampleName), Qt::CaseInsensitive) == 0)
            continue;
        const unsigned rows = sheet.RowCount();
        const unsigned cols = sheet.ColumnCount();
        if (rows == 0 || cols < unsigned(kSampleSetColumns) || !IsUsableSheetName(name) ||
            !HasFewStoredRows(sheet)) {
            ShowInvalidSheet(path, name);
            local.invalidSheets << name;
            continue;
        }
        // A sheet named like a set ignoring case replaces that set under its stored spelling.
        const int existing = FindSampleSetNoCase(result, name);
        if (existing >= 0) {
            name = result[size_t(existing)].Name;
            if (askReplace && !askReplace(name)) {
                local.kept << name;
                continue;
            }
        }
        sample_result_desc set = existing >= 0 ? result[size_t(existing)] : BuildSet(engine, name);
        int taken = 0;
        // Only the rows and cells the file stores: a sheet may declare the whole grid of the format.
        const BasicExcelWorksheet& stored = sheet;
        for (unsigned r = stored.NextStoredRow(0); r < rows; r = stored.NextStoredRow(r + 1)) {
            const QString measure = CellText(stored.Cell(r, 0));
            int index = 0;
            if (measure.isEmpty() || !engine.GetMeasureIndexByName(measure, index) ||
                index >= kTitleMeasureIndex) {
                bool blank = measure.isEmpty();
                for (unsigned c = stored.NextStoredColumn(r, 1); c < cols && blank;
                     c = stored.NextStoredColumn(r, c + 1))
                    blank = stored.Cell(r, c)->ValueKind() == BasicExcelCell::UNDEFINED;
                if (!blank)
                    local.unknownRows << CellName(name, r, 0);
                continue;
            }
            sample_result_format row;
            row.SampleName = name;
            row.MeasureIdx = index;
            row.cells = {measure, CellText(stored.Cell(r, 1)), QString(), QString()};
            auto it = std::find_if(set.Rows.begin(), set.Rows.end(),
                                   [&](const sample_result_format& old) { return old.MeasureIdx == index; });
            for (int column : {kNormColumn, kDeviationColumn}) {
                const BasicExcelCell* cell = stored.Cell(r, unsigned(column));
                QString number;
                if (CellNumber(cell, number)) {
                    row.cells[size_t(column)] = number;
                    continue;
                }
                // A cell the sheet leaves empty keeps the set's value, as a row it lacks does;
                // anything else where a number belongs refuses the workbook.
                if (cell && cell->ValueKind() != BasicExcelCell::UNDEFINED)
                    local.textCells << CellName(name, r, unsigned(column));
                if (it != set.Rows.end() && it->cells.size() == size_t(kSampleSetColumns))
                    row.cells[size_t(column)] = it->cells[size_t(column)];
            }
            if (it != set.Rows.end())
                *it = row;
            else
                set.Rows.push_back(row);
            ++taken;
        }
        if (taken == 0) {
            ShowInvalidSheet(path, name);
            local.invalidSheets << name;
            continue;
        }
        set.RowCount = int(set.Rows.size());
        set.ColumnCount = kSampleSetColumns;
        if (existing >= 0)
            result.erase(result.begin() + existing);
        result.push_back(std::move(set));
        local.imported << name;
    }

    int outcome = int(local.imported.size());
    if (!local.textCells.isEmpty()) {
        // Half a sheet would store defaults where the user meant values: nothing goes in.
        ShowMessage(Text("Excel文件%s：", "Excel file %s: ", path) +
                    Text("这些正常值或标准差单元格不是数字，没有导入任何数据：%s",
                         "these norm or standard deviation cells are not numbers, nothing was "
                         "imported: %s",
                         local.textCells.join(QStringLiteral(", "))));
        local.imported.clear();
        outcome = -1;
    } else if (local.imported.isEmpty()) {
        if (local.invalidSheets.isEmpty() && local.kept.isEmpty())
            LangMessageBoxStr(QString::fromUtf8("Excel文件%s中没有样本数据工作表！"),
                              QStringLiteral("Excel file %s holds no sample data sheet!"), path);
    } else {
        if (engine.SaveSampleRows(RowsToStore(result)) != 0) {
            outcome = -1; // reported by the database; one transaction, so nothing was written
        } else {
            sets = std::move(result);
            ReloadNormRows(engine);
        }
    }
    if (outcome > 0 && !local.unknownRows.isEmpty())
        ShowMessage(Text("这些行的测量项目不存在，已跳过：%s",
                         "These rows name no measurement and were skipped: %s",
                         local.unknownRows.join(QStringLiteral(", "))));
    if (report)
        *report = local;
    return outcome;
}
