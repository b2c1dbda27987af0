/*
 * Sets up the pieces engine tests otherwise build by hand: a fresh user data folder made current
 * for the app, catalogue rows for points, measures and norms filled with predictable texts, and a
 * tracing built from index, key and position triples. Only UseFreshDataFolder changes shared
 * state, by pointing theApp at the new folder. The fixture in LandmarkHandlersTest therefore calls
 * it before it constructs its engine.
 */
#include "EngineTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "support/TestSupport.h"

#include <QDir>

QString UseFreshDataFolder(const QString& name) {
    const QString folder = MakeTestFolder(name);
    // The bool that mkpath returns is ignored, so a failure to create the subfolder shows up only
    // in later reads.
    QDir(folder).mkpath(QStringLiteral("measurement"));
    theApp.SetUserDataFolder(folder);
    return folder;
}

ceph_point_def PointRow(int index, const QString& key, PointHandlerFn simple, PointHandlerFn full) {
    ceph_point_def row;
    row.index = index;
    row.point_name = key;
    // The texts come from the index, so row 7 reads "Point 7" and "Description 7".
    row.displayName = QStringLiteral("Point %1").arg(index);
    row.description = QStringLiteral("Description %1").arg(index);
    row.simpleHandler = simple;
    row.fullHandler = full;
    return row;
}

ceph_measure_def MeasureRow(int measureIndex, const QString& name, MeasureCalcFn calculator) {
    ceph_measure_def row;
    row.MeasureIndex = measureIndex;
    // The four cells are the name, an empty second column and "0.0" in each of the last two.
    row.cells = {name, QString(), QStringLiteral("0.0"), QStringLiteral("0.0")};
    row.calculator = calculator;
    return row;
}

sample_result_format NormRow(const QString& sample, int measureIndex, const QString& name,
                             const QString& norm, const QString& sd) {
    sample_result_format row;
    row.SampleName = sample;
    row.MeasureIdx = measureIndex;
    // Same four-cell layout as MeasureRow, with the norm and standard deviation texts in the last
    // two cells.
    row.cells = {name, QString(), norm, sd};
    return row;
}

CurvedObjectInfo TracingWith(const std::vector<std::pair<int, std::pair<QString, CZevraPoint>>>& landmarks,
                             double rulerLength) {
    CurvedObjectInfo tracing;
    tracing.rulerLength = rulerLength;
    // Each landmark goes in with GroupAll, whatever group its real row would have.
    for (const auto& [index, keyAndPosition] : landmarks)
        tracing.AddLandmark(keyAndPosition.second, index, keyAndPosition.first, GroupAll);
    return tracing;
}
