// Computing every built-in measurement of a complete tracing, as the view does after each landmark:
// one table of all 131 measurements with their value texts and colours.
#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <utility>

namespace {

// A textbook profile facing right, in pixels; the ruler gives 10 pixels per millimetre.
const std::pair<int, CZevraPoint> kLandmarks[] = {
    {0, {50, 50}},      {1, {50, 250}},     {2, {300, 700}},    {3, {1050, 690}},   {4, {560, 760}},
    {5, {640, 800}},    {6, {500, 550}},    {7, {1200, 450}},   {8, {420, 900}},    {9, {1290, 330}},
    {10, {1270, 450}},  {12, {1450, 780}},  {13, {1330, 880}},  {15, {1362, 1010}}, {16, {1320, 1068}},
    {17, {1318, 1082}}, {18, {1345, 1150}}, {20, {1300, 1340}}, {21, {1270, 1410}}, {22, {1210, 1450}},
    {23, {950, 1440}},  {25, {1170, 1240}}, {26, {1190, 1330}}, {27, {1160, 1390}}, {28, {1120, 1420}},
    {29, {560, 1230}},  {31, {530, 1050}},  {32, {640, 1040}},  {33, {620, 850}},   {34, {600, 1200}},
    {35, {470, 860}},   {36, {500, 800}},   {37, {480, 820}},   {38, {490, 830}},   {40, {1215, 920}},
    {41, {1250, 860}},  {42, {700, 880}},   {43, {900, 1060}},  {44, {905, 1068}},  {45, {860, 1040}},
    {52, {1235, 1055}}, {53, {1140, 1250}}, {55, {1130, 1300}}, {56, {1265, 960}},  {58, {1255, 1075}},
    {59, {1180, 880}},  {61, {800, 1320}},  {64, {1400, 850}},  {65, {570, 1215}},  {67, {400, 1400}},
    {68, {470, 1395}},  {69, {330, 1380}},  {70, {460, 1540}},  {71, {370, 1530}},  {72, {455, 1680}},
    {73, {365, 1670}},  {74, {465, 1460}},  {75, {372, 1455}},  {77, {368, 1595}},  {78, {410, 1610}},
    {79, {455, 1600}},
};

// The name each point is registered under and each landmark is added with, so the tracing's
// landmarks and the engine's points match by the same text.
QString Key(int index) {
    return QStringLiteral("P%1").arg(index);
}

void BM_ComputeEveryMeasurement(benchmark::State& state) {
    const QString folder = QDir::tempPath() + QStringLiteral("/zevra-measure-bench");
    // A scratch user data folder with a measurement subfolder, cleared first so nothing left by an
    // earlier run is in it.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/measurement"));
    theApp.SetUserDataFolder(folder);
    CCephEngine engine;
    // Keys come with the service's definitions; these stand in for them.
    engine.m_points.clear();
    // Indices 0 to 79 cover every index in kLandmarks; indices without a landmark, such as 11 or
    // 14, still get a point.
    for (int index = 0; index < 80; ++index) {
        ceph_point_def point;
        point.index = index;
        point.point_name = Key(index);
        engine.m_points.push_back(point);
    }
    CurvedObjectInfo tracing;
    tracing.rulerLength = 20.0;
    // Every landmark goes into GroupAll under its own P-key.
    for (const auto& [index, position] : kLandmarks)
        tracing.AddLandmark(position, index, Key(index), GroupAll);

    ceph_method_result result;
    result.MethodName = QStringLiteral("All");
    sample_result_desc table;
    table.Name = QStringLiteral("Default");
    // One row per measure the engine holds after construction, each copying that measure's first
    // four cells, all in a single table named Default.
    for (const ceph_measure_def& measure : engine.m_measures) {
        sample_result_format row;
        row.SampleName = table.Name;
        row.MeasureIdx = measure.MeasureIndex;
        row.cells = {measure.cells[0], measure.cells[1], measure.cells[2], measure.cells[3]};
        table.Rows.push_back(row);
    }
    result.Tables.push_back(table);

    for (auto _ : state) {
        // Each iteration recomputes the same table from the same tracing.
        engine.ComputeMeasurements(&tracing, &result);
        benchmark::DoNotOptimize(result.Tables.front().Rows.data());
    }
    // Items are counted as 131 per iteration, a fixed figure, not the size of engine.m_measures.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 131);
    // The scratch folder is removed after the last iteration.
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_ComputeEveryMeasurement)->Unit(benchmark::kMicrosecond);

} // namespace
