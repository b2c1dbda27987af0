// Lookup of a result table by name.
#include "core/tracing/MethodResult.h"

sample_result_desc* FindResultGroup(std::vector<sample_result_desc>* tables, const QString& name) {
    if (!tables)
        return nullptr;
    for (sample_result_desc& table : *tables)
        if (table.Name == name)
            return &table;
    return nullptr;
}
