// Lookup of a result table by name, and of a row's cell.
#include "core/tracing/MethodResult.h"

sample_result_desc* FindResultGroup(std::vector<sample_result_desc>* tables, const QString& name) {
    if (!tables)
        return nullptr;
    for (sample_result_desc& table : *tables)
        if (table.Name == name)
            return &table;
    return nullptr;
}

QString CellText(const sample_result_format& row, size_t cell) {
    return cell < row.cells.size() ? row.cells[cell] : QString();
}
