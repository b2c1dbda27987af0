// Excel 97-2003 workbooks (".xls"): create, load and save them, and reach their sheets and cells.
// A workbook owns its compound file, the workbook-global records, one record set per sheet and
// one cell grid per sheet; callers work on the grids only. Failures come back as results
// (false or null); this library shows no messages.
#pragma once

#include "core/report/excel/BasicExcelWorksheet.h"
#include "core/report/excel/CompoundFile.h"
#include "core/report/excel/WorkbookRecords.h"
#include "core/report/excel/WorksheetRecords.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class BasicExcelWorkbook {
public:
    // Empty: no sheets, default fonts, cell formats and styles.
    BasicExcelWorkbook();
    ~BasicExcelWorkbook();
    BasicExcelWorkbook(const BasicExcelWorkbook&) = delete;
    BasicExcelWorkbook& operator=(const BasicExcelWorkbook&) = delete;

    // A fresh workbook of `sheets` (at least 1) empty sheets "Sheet1", "Sheet2", ...
    void CreateEmpty(int sheets);
    // Replaces the workbook by the file's content. False when the file cannot be read (the
    // workbook then stays as it was) or is not a sound workbook (the workbook is then empty).
    bool LoadFromFile(const QString& fileName);
    // Writes the workbook to a temporary file beside the target and renames it into place, so a
    // failure leaves any earlier file untouched. A workbook holding NaN or an infinity is refused
    // before anything is written (see NonFiniteCell).
    bool SaveToFile(const QString& fileName);
    // The first cell (in sheet, row and column order) holding NaN or an infinity, which a
    // workbook cannot store, named as "Sheet1!B7"; empty when every number is finite.
    QString NonFiniteCell() const;

    unsigned WorksheetCount() const { return unsigned(m_yesheets.size()); }
    // The sheet's grid; null past the count.
    YExcel::BasicExcelWorksheet* WorksheetAt(unsigned index);
    // Adds a sheet at `position` (-1: at the end). Null when a name of the same width is the
    // same, the name has more than 255 characters or the position is past the count.
    YExcel::BasicExcelWorksheet* AppendWorksheet(const std::string& narrowName, int position = -1);
    YExcel::BasicExcelWorksheet* AppendWorksheet(const char* narrowName, int position = -1);
    YExcel::BasicExcelWorksheet* AppendWorksheet(const QString& wideName, int position = -1);
    // Adds a sheet named "Sheet%d" with the first free number from the sheet count + 1 on.
    YExcel::BasicExcelWorksheet* AppendWorksheet(int position = -1);
    // False for an index past the count, a name longer than 255 characters, or an 8-bit name
    // already used (the sheet's own included).
    bool RenameSheet(unsigned index, const std::string& narrowName);

    // The stream "Workbook": parse it (bytes consumed, -1 for a stream that is not a sound
    // workbook), rebuild the sheet records from the grids, place them, write them out.
    long ParseWorkbookStream(const uint8_t* data, size_t length);
    void RebuildSheetRecords();
    void ComputeStreamOffsets();
    size_t SerializeWorkbookStream(YExcel::Bytes& buffer);
    // The three steps above into a new buffer.
    YExcel::Bytes BuildWorkbookStream();
    bool WriteWorkbookStream();

    // Records, for inspection.
    const YExcel::Workbook& Globals() const { return m_workbook; }
    const std::vector<YExcel::Worksheet>& SheetRecords() const { return m_worksheets; }

private:
    friend class YExcel::BasicExcelWorksheet;
    const YExcel::ExcelText& SheetName(unsigned index) const {
        return m_workbook.m_boundSheets[index].m_name;
    }
    YExcel::BasicExcelWorksheet* AppendNamed(const YExcel::ExcelText& name, int position);
    void Clear();

    YCompoundFiles::CompoundFile m_file;
    YExcel::Workbook m_workbook;
    std::vector<YExcel::Worksheet> m_worksheets;
    std::vector<std::unique_ptr<YExcel::BasicExcelWorksheet>> m_yesheets;
};
