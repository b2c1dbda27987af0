/*
 * Helpers for the digitizing tests. They point the application at a fresh user data folder, load
 * the fixture definitions document into an engine, and place a catalogue landmark straight into a
 * tracing.
 */
#include "DigitizeTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <json/reader.h>

#include <sstream>

void UseFreshDigitizeDataFolder(const QString& name) {
    const QString folder = MakeTestFolder(name);
    // The "measurement" subfolder is created before the folder is handed to the application.
    QDir(folder).mkpath(QStringLiteral("measurement"));
    theApp.SetUserDataFolder(folder);
}

bool LoadCanonicalDefinitions(CCephEngine& engine) {
    QFile file(QStringLiteral(ZEVRA_FIXTURES_DIR "/analysis_definitions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Json::Value doc;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(file.readAll().toStdString());
    if (!Json::parseFromStream(builder, in, &doc, &errors))
        return false;
    // A parse failure and a nonzero result from LoadServerDefinitions both give false.
    return engine.LoadServerDefinitions(doc) == 0;
}

void PlaceLandmark(const CCephEngine& engine, CurvedObjectInfo& tracing, int index, int modeMask) {
    for (const ceph_point_def& row : engine.m_points) {
        // Only the first catalogue row with the index is placed; an unknown index adds nothing.
        if (row.index == index) {
            tracing.AddLandmark(row.cephPtLeft, index, row.point_name, row.part_type);
            tracing.objects.back().modeMask = modeMask;
            return;
        }
    }
}
