/*
 * Checks which methods CPatientProcess counts as available for a tracing, and what result tables
 * PrepareMethodResults builds. The engine is one that Prepare has rewritten with three
 * measurements, three methods and extra norm rows. Tracings come from TracingWith over the six
 * landmarks of kFace, or over kFace with one landmark dropped by FaceWithout, so each case shows
 * which methods lose a landmark that their measurements read. The results test runs
 * PrepareMethodResults twice over a full and a partial tracing, compares the method lists and each
 * Downs table row by row, then drives it through a digital_draw_setting.
 */
#include "core/database/PatientProcess.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CurvedObjectInfo.h"

#include "EngineTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>

namespace {

// Landmarks of a plausible face: Porion, Orbitale, Nasion, B Point, Pogonion, A Point.
const std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> kFace{
    {2, {"Po", {100, 300}}}, {3, {"Or", {400, 310}}},   {7, {"N", {480, 250}}},
    {25, {"B", {470, 720}}}, {26, {"Pog", {465, 800}}}, {40, {"A", {490, 560}}},
};

// A copy of kFace without the landmark of that index; -1 matches no entry and gives the whole
// face.
std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> FaceWithout(int missing) {
    auto face = kFace;
    std::erase_if(face, [&](const auto& p) { return p.first == missing; });
    return face;
}

// Every measurement with that index gets the given landmarks in its first slots and kNoPointIndex
// in the rest, so no slot from the built-in catalogue survives.
void SetRequired(CCephEngine& engine, int measureIndex, std::vector<int> points) {
    for (ceph_measure_def& m : engine.m_measures)
        if (m.MeasureIndex == measureIndex) {
            m.requiredPt.fill(kNoPointIndex);
            std::copy(points.begin(), points.end(), m.requiredPt.begin());
        }
}

// An engine whose catalogues know the face's keys, three measurements with what their
// calculators read, and three methods; norm rows of "Default" (built-in) and of "B" for two of
// the three measurements.
void Prepare(CCephEngine& engine) {
    // Gives the catalogue rows of the face's landmarks the face's keys; for example, row 7 becomes
    // "N".
    for (ceph_point_def& p : engine.m_points)
        for (const auto& [index, keyAndPosition] : kFace)
            if (p.index == index)
                p.point_name = keyAndPosition.first;
    // Measurement 0 reads N, Pog, Or and Po, measurement 1 adds A Point, and measurement 2 adds A
    // Point and B Point. So dropping B breaks only 2, dropping A breaks 1 and 2, and dropping Po
    // breaks all three.
    SetRequired(engine, 0, {7, 26, 3, 2});
    SetRequired(engine, 1, {40, 7, 26, 3, 2});
    SetRequired(engine, 2, {7, 26, 40, 25, 3, 2});
    auto method = [](const char* name, CephMethodType type, std::vector<int> measures) {
        ceph_method_def m;
        m.MethodName = name;
        m.MethodType = type;
        m.methMeasure = std::move(measures);
        return m;
    };
    // Downs needs measurements 0, 1 and 2, Tweed only 1, and Mine none, so Mine stays available
    // whatever landmark is missing.
    engine.m_methods = {method("Downs", 0x1, {0, 1, 2, kBlankMeasureIndex}), method("Tweed", 0x2, {1}),
                        method("Mine", kCustomMethodType, {})};
    // Table B has norm rows for measurements 0 and 1 only.
    engine.m_samples.push_back(NormRow("B", 0, "x", "80", "2"));
    engine.m_samples.push_back(NormRow("B", 1, "y", "5", "1"));
}

QStringList MethodsOf(const CurvedObjectInfo& tracing) {
    QStringList names;
    for (const ceph_method_result& r : tracing.results)
        names << r.MethodName;
    return names;
}

} // namespace

TEST(MethodResults, AvailabilityFollowsTheRequiredLandmarks) {
    UseFreshDataFolder("method-availability");
    CCephEngine engine;
    Prepare(engine);
    struct Case {
        int missing; // -1: the whole face
        QStringList available;
    };
    const Case cases[] = {
        {-1, {"Downs", "Tweed", "Mine"}},
        {25, {"Tweed", "Mine"}}, // B Point: only measurement 2 of Downs
        {2, {"Mine"}},           // Porion: measurement 1 of both
        {40, {"Mine"}},
    };
    for (const Case& c : cases) {
        CurvedObjectInfo tracing = TracingWith(FaceWithout(c.missing));
        QStringList available;
        for (const ceph_method_def& m : engine.m_methods)
            if (CPatientProcess::IsMethodAvailable(engine, &tracing, m.MethodName))
                available << m.MethodName;
        EXPECT_EQ(available, c.available) << c.missing;
        // Without a tracing, not even Mine, which reads no landmark, is available; an unknown
        // method name also gives 0.
        EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, nullptr, "Mine"), 0);
        EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, &tracing, "None"), 0);
    }
}

TEST(MethodResults, TablesHoldEveryNormRowComputed) {
    UseFreshDataFolder("method-tables");
    CCephEngine engine;
    Prepare(engine);
    CurvedObjectInfo full = TracingWith(kFace);
    CurvedObjectInfo partial = TracingWith(FaceWithout(25));
    const std::list<CurvedObjectInfo*> tracings{&full, &partial};
    Recorder().Clear();
    ASSERT_EQ(CPatientProcess::PrepareMethodResults(engine, tracings, nullptr), 0);
    // A second run over the same tracings must not append results again, as the exact method lists
    // below show.
    ASSERT_EQ(CPatientProcess::PrepareMethodResults(engine, tracings, nullptr), 0); // not doubled
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(MethodsOf(full), (QStringList{"Downs", "Tweed", "Mine"}));
    EXPECT_EQ(MethodsOf(partial), (QStringList{"Tweed", "Mine"}));

    const ceph_method_result& downs = full.results.front();
    ASSERT_EQ(downs.Tables.size(), 2u);
    struct Expected {
        QString table;
        std::vector<QString> rowSamples; // of measurements 0, 1, 2 and the blank row
    };
    // Table B has no norm row for measurement 2 or for the blank row, so those two rows carry the
    // Default sample name.
    const Expected expected[] = {{"Default", {"Default", "Default", "Default", "Default"}},
                                 {"B", {"B", "B", "Default", "Default"}}};
    for (size_t t = 0; t < 2; ++t) {
        const sample_result_desc& table = downs.Tables[t];
        EXPECT_EQ(table.Name, expected[t].table);
        EXPECT_EQ(table.ColumnCount, 4);
        ASSERT_EQ(table.RowCount, 4);
        ASSERT_EQ(table.Rows.size(), 4u);
        for (size_t r = 0; r < 4; ++r) {
            const sample_result_format& row = table.Rows[r];
            EXPECT_EQ(row.SampleName, expected[t].rowSamples[r]) << t << r;
            ASSERT_EQ(row.cells.size(), 4u);
            if (r < 3) { // measured rows carry a finite value and its text
                EXPECT_TRUE(row.result.hasValue) << t << r;
                EXPECT_TRUE(std::isfinite(row.result.value)) << t << r;
                EXPECT_FALSE(row.cells[1].isEmpty()) << t << r;
            }
        }
    }
    // Both tables compute measurement 2 from the same landmarks, so its value must agree to 1e-12
    // whichever table holds the row.
    EXPECT_NEAR(downs.Tables[0].Rows[2].result.value, downs.Tables[1].Rows[2].result.value, 1e-12);

    // A digitizing record whose method lacks a landmark: a message, -1, nothing recomputed.
    digital_draw_setting setting;
    setting.MethodName = "Downs";
    setting.pCurrentTracing = &partial;
    // Emptied so the refusal below can be seen to leave Downs' tables unfilled.
    full.results.front().Tables.clear();
    Recorder().Clear();
    EXPECT_EQ(CPatientProcess::PrepareMethodResults(engine, tracings, &setting), -1);
    EXPECT_EQ(
        Recorder().Messages(),
        QStringList{"The ceph method 'Downs' wasn't supported, or measurement points of this method haven't "
                    "been finished!"});
    EXPECT_TRUE(full.results.front().Tables.empty());
    setting.pCurrentTracing = &full;
    // The test expects tables only for tracings in the list: the setting's full tracing alone,
    // with an empty list, gives 0 and leaves its tables empty.
    EXPECT_EQ(CPatientProcess::PrepareMethodResults(engine, {}, &setting), 0);
    EXPECT_TRUE(full.results.front().Tables.empty());
}
