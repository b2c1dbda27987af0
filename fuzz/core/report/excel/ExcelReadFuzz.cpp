// Any bytes as a workbook file: the reader must refuse them or read them without a fault, and
// whatever it reads must write out and read back again.
#include "core/report/excel/BasicExcelWorkbook.h"
#include "core/report/excel/CompoundImage.h"

#include <cstdlib>

using YCompoundFiles::CompoundFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YExcel::Bytes image(data, data + size);
    CompoundFile::PropertyTree root;
    if (!YCompoundFiles::CompoundImage::Parse(image, root))
        return 0;
    // A tree that was read lays out and reads back.
    CompoundFile::PropertyTree again;
    if (!YCompoundFiles::CompoundImage::Parse(YCompoundFiles::CompoundImage::Build(root), again))
        std::abort();

    const CompoundFile::PropertyTree* stream = nullptr;
    for (const auto& child : root.m_children)
        if (child->m_entry.m_type == CompoundFile::kStream &&
            CompoundFile::CompareNames(child->m_entry.m_name, QStringLiteral("Workbook")) == 0)
            stream = child.get();
    if (!stream)
        return 0;
    BasicExcelWorkbook book;
    if (book.ParseWorkbookStream(stream->m_data.data(), stream->m_data.size()) < 0)
        return 0;

    // Every name and cell can be asked for.
    size_t seen = 0;
    for (unsigned i = 0; i < book.WorksheetCount(); ++i) {
        YExcel::BasicExcelWorksheet& sheet = *book.WorksheetAt(i);
        std::string narrow;
        QString wide;
        seen += sheet.GetNarrowName(narrow) ? narrow.size() : 0;
        seen += sheet.GetWideName(wide) ? size_t(wide.size()) : 0;
        for (unsigned r = 0; r < sheet.RowCount(); ++r)
            for (unsigned c = 0; c < sheet.ColumnCount(); ++c) {
                const YExcel::BasicExcelCell& cell = *sheet.Cell(r, c);
                seen += size_t(cell.AsInteger()) + size_t(cell.AsDouble() != 0.0);
                if (const char* text = cell.AsNarrowText())
                    seen += std::char_traits<char>::length(text);
                if (const char16_t* text = cell.AsWideText())
                    seen += std::char_traits<char16_t>::length(text);
            }
    }

    // What was read writes out as a stream that reads back with the same sheets.
    book.RebuildSheetRecords();
    book.ComputeStreamOffsets();
    YExcel::Bytes out;
    book.SerializeWorkbookStream(out);
    BasicExcelWorkbook reread;
    if (reread.ParseWorkbookStream(out.data(), out.size()) < 0 ||
        reread.WorksheetCount() != book.WorksheetCount())
        std::abort();
    return seen == size_t(-1); // keeps the loops from being optimised away
}
