// Which analysis methods a tracing can be measured by, and the result tables of those methods:
// the norm rows of each sample laid out in the method's order, then computed by the engine.
#include "core/database/PatientProcess.h"

#include "core/base/Lang.h"
#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <algorithm>

namespace {

// Every table built below declares this many columns, however many rows it receives.
constexpr int kColumnCount = 4;

} // namespace

// Returns 1 only when the tracing exists, the method is in the catalogue, and every landmark
// required by each of its measurement rows is found by name on the tracing. Otherwise it returns
// 0. A method whose rows are all title or blank rows therefore counts as available.
int CPatientProcess::IsMethodAvailable(CCephEngine& engine, CurvedObjectInfo* tracing,
                                       const QString& methodName) {
    if (!tracing)
        return 0;
    const ceph_method_def* method = engine.FindMethod(methodName);
    if (!method)
        return 0;
    for (int measureIndex : method->methMeasure) {
        if (measureIndex >= kTitleMeasureIndex) // the title and blank rows need nothing
            continue;
        std::vector<int> required;
        engine.GetMeasureRequiredPoints(measureIndex, required);
        // The engine gives used slots only.
        for (int point : required)
            if (!tracing->FindPointByName(engine.GetPointNameByIndex(point), 0))
                return 0;
    }
    return 1;
}

// Adds one result entry to the tracing per call, holding one table per sample. The values are not
// computed here; PrepareMethodResults does that afterwards.
void CPatientProcess::CollectMethodResults(CCephEngine& engine, CurvedObjectInfo* tracing,
                                           const ceph_method_def* method) {
    if (!tracing || !method)
        return;
    // Sample names are gathered without duplicates, in the order they first appear in the engine's
    // sample rows.
    std::vector<QString> sampleNames;
    for (const sample_result_format& row : engine.m_samples)
        if (std::find(sampleNames.begin(), sampleNames.end(), row.SampleName) == sampleNames.end())
            sampleNames.push_back(row.SampleName);

    ceph_method_result result;
    for (const QString& name : sampleNames) {
        sample_result_desc table;
        table.Name = name;
        table.ColumnCount = kColumnCount;
        // A measurement with no norm row in this sample is simply absent from the table, so
        // RowCount counts only the rows that were found.
        for (int measureIndex : method->methMeasure)
            if (const sample_result_format* row = engine.FindSampleRow(name, measureIndex)) {
                table.Rows.push_back(*row);
                ++table.RowCount;
            }
        result.Tables.push_back(std::move(table));
    }
    result.MethodName = method->MethodName;
    tracing->results.push_back(std::move(result));
}

// With a setting, the chosen method is checked against the setting's current tracing first. If the
// check fails, the message is shown and -1 is returned before any tracing is touched. A null
// setting skips that check.
int CPatientProcess::PrepareMethodResults(CCephEngine& engine, const std::list<CurvedObjectInfo*>& tracings,
                                          const digital_draw_setting* setting) {
    if (setting && !IsMethodAvailable(engine, setting->pCurrentTracing, setting->MethodName)) {
        LangMessageBoxStr(
            QString::fromUtf8("不支持头影测量方法“%s”，或者该方法的测量点尚未完成！"),
            QStringLiteral(
                "The ceph method '%s' wasn't supported, or measurement points of this method haven't "
                "been finished!"),
            setting->MethodName);
        return -1;
    }
    for (CurvedObjectInfo* tracing : tracings) {
        if (!tracing)
            continue;
        // Results are rebuilt from scratch, so calling this again does not pile up duplicate
        // entries.
        tracing->results.clear();
        for (const ceph_method_def& method : engine.m_methods)
            if (IsMethodAvailable(engine, tracing, method.MethodName))
                CollectMethodResults(engine, tracing, &method);
        // Computation starts only after every available method has its entry, so each entry is
        // computed once.
        for (ceph_method_result& entry : tracing->results)
            engine.ComputeMeasurements(tracing, &entry);
    }
    return 0;
}
