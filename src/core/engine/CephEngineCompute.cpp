// The engine's work on a tracing: the landmark handler dispatch, landmark positions, and the
// computation, value text and colour of measurement rows.
#include "core/engine/CephEngine.h"

#include "core/base/Lang.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/platform/Format.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <cmath>

namespace {

void ShowMissingPoint(const QString& key) {
    LangMessageBoxStr(QStringLiteral("获取点'%s'失败！返回原点。"),
                      QStringLiteral("Get point '%s' failed! Return origianl point."), key);
}

} // namespace

int CCephEngine::DispatchPointHandler(digital_draw_setting* setting, CZevraPoint placed, const QString& key) {
    if (!setting || !setting->pCurrentTracing)
        return 0;
    const ceph_point_def* row = FindPointDef(key);
    if (!row)
        return 0;
    m_pfnPointHandler = (setting->MeasureMode & kFullMode) ? row->fullHandler : row->simpleHandler;
    // A landmark that a tooth template took in is placed again by refitting the template, never
    // as a point beside it that the template would hide from every reading.
    if (setting->MeasureMode & kFullMode)
        if (PointHandlerFn refit =
                ToothRefitHandler(*setting->pCurrentTracing, row->index, setting->MeasureMode))
            m_pfnPointHandler = refit;
    if (!m_pfnPointHandler)
        return 0;
    return m_pfnPointHandler(*this, setting, placed, row);
}

CZevraPoint CCephEngine::GetPointByIndex(CurvedObjectInfo* tracing, int index) {
    if (!tracing) {
        LangMessageBox(QStringLiteral("点数据无效！"), QStringLiteral("Point data is invalid!"));
        return CZevraPoint();
    }
    const QString key = GetPointNameByIndex(index);
    if (const AnchorPoint* point = tracing->FindPointByName(key, 0))
        return point->pt;
    ShowMissingPoint(key);
    return CZevraPoint();
}

CZevraPoint CCephEngine::GetPointByName(CurvedObjectInfo* tracing, const QString& key) {
    if (!tracing) {
        LangMessageBoxStr(QStringLiteral("点数据无效，获取点'%s'失败！"),
                          QStringLiteral("Point data is invalid，get point '%s' failed!"), key);
        return CZevraPoint();
    }
    if (const AnchorPoint* point = tracing->FindPointByName(key, 0))
        return point->pt;
    LangMessageBoxStr(QStringLiteral("获取点'%s'失败！"), QStringLiteral("Get point '%s' failed!"), key);
    return CZevraPoint();
}

AnchorPoint* CCephEngine::FindPointEntry(CurvedObjectInfo* tracing, int index) {
    if (!tracing)
        return nullptr;
    AnchorPoint* point = FindPlacedPoint(tracing, index);
    if (!point)
        ShowMissingPoint(GetPointNameByIndex(index));
    return point;
}

AnchorPoint* CCephEngine::FindPlacedPoint(CurvedObjectInfo* tracing, int index) {
    if (!tracing)
        return nullptr;
    return tracing->FindPointByName(GetPointNameByIndex(index), 0);
}

void CCephEngine::ComputeMeasurements(CurvedObjectInfo* tracing, ceph_method_result* result) {
    if (!tracing || !result)
        return;
    // Calculators may ask the tracing which method they compute for.
    const QString tracingName = tracing->name;
    for (sample_result_desc& table : result->Tables) {
        for (sample_result_format& row : table.Rows) {
            m_pfnCalc = nullptr;
            if (const ceph_measure_def* measure = FindMeasureDef(row.MeasureIdx))
                m_pfnCalc = measure->calculator;
            row.result = measure_result();
            if (!m_pfnCalc)
                continue;
            tracing->name = result->MethodName;
            m_pfnCalc(*this, tracing, &row.result);
            FormatMeasureValue(&row);
        }
    }
    tracing->name = tracingName;
}

void CCephEngine::FormatMeasureValue(sample_result_format* row) const {
    if (!row)
        return;
    if (row->cells.size() < 4)
        row->cells.resize(4);
    const double value = row->result.value;
    // A degenerate tracing (a ruler of length 0, coinciding landmarks) gives no number at all:
    // the row then shows nothing rather than "inf" or "nan".
    if (!row->result.hasValue || !std::isfinite(value))
        row->cells[1].clear();
    else
        row->cells[1] = FormatText(QStringLiteral("%3.1f"), {Arg(value)});
    JudgeAgainstNorm(*row);
}

sample_result_format* CCephEngine::FindSampleRow(const QString& sampleName, int measureIndex) {
    sample_result_format* found = nullptr;
    for (sample_result_format& row : m_samples)
        if (row.SampleName == sampleName && row.MeasureIdx == measureIndex)
            found = &row; // the last one wins
    if (!found && sampleName != QLatin1String(kDefaultSampleName))
        return FindSampleRow(QLatin1String(kDefaultSampleName), measureIndex);
    return found;
}
