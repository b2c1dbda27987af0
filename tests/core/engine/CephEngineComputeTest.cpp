/*
 * Exercises the computing side of CCephEngine: dispatching a landmark handler by key and measure
 * mode, reading landmark positions from a tracing, turning a value into text and a colour against
 * a norm and deviation, choosing norm rows with a fallback to "Default", and computing every
 * method row of each sample table. The fixture gives each test its own data folder, clears the
 * message recorder and the two globals, and installs a six-row landmark table, so results depend
 * only on rows set here. The free handlers and calculators record what they were called with, so
 * each test can tell which one ran and with which arguments.
 */
#include "core/engine/CephEngine.h"

#include "core/engine/DigitalDrawSetting.h"
#include "core/engine/PointHandlers.h"
#include "core/tracing/Geometry.h"

#include "EngineTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Handlers that only say they ran.
QStringList g_handlerCalls;

// Returns 7 so that the dispatch result alone shows this handler ran; the recorded text carries
// the row index and the placed point.
int SimpleHandler(CCephEngine&, digital_draw_setting*, CZevraPoint placed, const ceph_point_def* row) {
    g_handlerCalls << QStringLiteral("simple %1 %2,%3").arg(row->index).arg(placed.x).arg(placed.y);
    return 7;
}

// Returns 9, which differs from SimpleHandler's 7, so a case can tell the two apart by the return
// value.
int FullHandler(CCephEngine&, digital_draw_setting*, CZevraPoint placed, const ceph_point_def* row) {
    g_handlerCalls << QStringLiteral("full %1 %2,%3").arg(row->index).arg(placed.x).arg(placed.y);
    return 9;
}

// The distance Sella (6) - Nasion (7) in millimetres through the ruler (landmarks 0 and 1).
void CalcSellaNasion(CCephEngine& engine, CurvedObjectInfo* tracing, measure_result* result) {
    // Pixels per millimetre are the ruler landmarks' distance over rulerLength: 100 px over 20 mm
    // gives 5. A ruler whose two ends coincide gives 0 here, and the division below then yields
    // infinity.
    const double pixelsPerMm =
        Distance(engine.GetPointByIndex(tracing, 0), engine.GetPointByIndex(tracing, 1)) /
        tracing->rulerLength;
    // 500 px between Sella and Nasion at 5 px a millimetre gives 100.0, the value the compute test
    // expects.
    result->value =
        Distance(engine.GetPointByIndex(tracing, 6), engine.GetPointByIndex(tracing, 7)) / pixelsPerMm;
}

// Remembers which method the tracing names while it runs.
QStringList g_namesSeen;
// Records tracing->name at call time; the compute test expects the method name here and the
// tracing's own name again afterwards. The fixed 85.04 shows as "85.0" and lies within 85.0 ± 4.0,
// so it stays uncoloured.
void CalcNamesMethod(CCephEngine&, CurvedObjectInfo* tracing, measure_result* result) {
    g_namesSeen << tracing->name;
    result->value = 85.04;
}

// Needs Basion (8), which the tracings here lack.
void CalcFromBasion(CCephEngine& engine, CurvedObjectInfo* tracing, measure_result* result) {
    // GetPointByIndex logs a message and returns (0,0) for the missing Basion, so the value is
    // Nasion's distance from the origin: (300,400) gives 500.
    const CZevraPoint basion = engine.GetPointByIndex(tracing, 8);
    result->value = Distance(basion, engine.GetPointByIndex(tracing, 7));
}

// Each test gets a fresh engine whose landmark table holds only the six rows set in SetUp.
class CephEngineCompute : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter gives every test its own folder name (compute-1, compute-2, …), so no stored
        // file carries over from an earlier test.
        UseFreshDataFolder(QStringLiteral("compute-%1").arg(++s_count));
        Recorder().Clear();
        g_handlerCalls.clear();
        g_namesSeen.clear();
        engine = std::make_unique<CCephEngine>();
        // The third argument is the simple-mode handler and the fourth the full-mode one. Key "S"
        // appears at 6 and 9 with the handlers swapped, so a full-mode run that records index 6
        // with FullHandler proves the first row of a key wins. "Ba" has no handlers.
        engine->m_points = {PointRow(0, "R1"),
                            PointRow(1, "R2"),
                            PointRow(6, "S", SimpleHandler, FullHandler),
                            PointRow(7, "N", DefaultPointHandler, DefaultPointHandler),
                            PointRow(8, "Ba"),
                            PointRow(9, "S", FullHandler, SimpleHandler)};
    }

    std::unique_ptr<CCephEngine> engine;
    static inline int s_count = 0;
};

} // namespace

TEST_F(CephEngineCompute, DispatchRunsTheHandlerOfTheKeyForTheMode) {
    CurvedObjectInfo tracing;
    digital_draw_setting setting;
    setting.pCurrentTracing = &tracing;
    struct Case {
        int mode;
        QString key;
        int result;
        QString call;              // empty: no handler ran
        PointHandlerFn afterwards; // the engine's current handler
    };
    const Case cases[] = {
        {kFullMode, "S", 9, "full 6 3,4", FullHandler}, // the first row of the key wins
        {kSimpleMode, "S", 7, "simple 6 3,4", SimpleHandler},
        {3, "S", 9, "full 6 3,4", FullHandler}, // bit 0 decides
        {kFullMode, "Ba", 0, "", nullptr},      // a landmark without a handler
        {kSimpleMode, "unknown", 0, "", nullptr},
    };
    for (const Case& c : cases) {
        g_handlerCalls.clear();
        engine->m_pfnPointHandler = SimpleHandler; // unknown keys leave it as it was
        setting.MeasureMode = c.mode;
        // The dispatch returns the handler's own result, or 0 when the key has no row or the row
        // has no handler for the mode.
        EXPECT_EQ(engine->DispatchPointHandler(&setting, CZevraPoint(3, 4), c.key), c.result)
            << c.key.toStdString();
        EXPECT_EQ(g_handlerCalls, c.call.isEmpty() ? QStringList() : QStringList{c.call});
        // For "Ba" the engine's current handler becomes null, so the row's handler is stored even
        // when it is missing; the unknown key is skipped because nothing is stored then.
        if (c.key != "unknown") {
            EXPECT_EQ(engine->m_pfnPointHandler, c.afterwards) << c.key.toStdString();
        }
    }

    // The default handler runs in both modes and places the landmark.
    for (int mode : {kFullMode, kSimpleMode}) {
        // DefaultPointHandler returns 1 and adds an object to the tracing on each call, so the two
        // modes leave two objects; the later one, from simple mode, carries kSimpleMode and the
        // point (5,6).
        setting.MeasureMode = mode;
        EXPECT_EQ(engine->DispatchPointHandler(&setting, CZevraPoint(5, 6), "N"), 1);
    }
    ASSERT_EQ(tracing.objects.size(), 2u);
    EXPECT_EQ(tracing.objects.back().modeMask, kSimpleMode);
    EXPECT_EQ(tracing.objects.back().landmarks.at(0).pt, CZevraPoint(5, 6));

    // Without a tracing nothing runs.
    setting.pCurrentTracing = nullptr;
    g_handlerCalls.clear();
    // Both a setting without a tracing and a null setting return 0, run no handler and log
    // nothing.
    EXPECT_EQ(engine->DispatchPointHandler(&setting, CZevraPoint(3, 4), "S"), 0);
    EXPECT_EQ(engine->DispatchPointHandler(nullptr, CZevraPoint(3, 4), "S"), 0);
    EXPECT_TRUE(g_handlerCalls.isEmpty());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(CephEngineCompute, LandmarkPositionsComeFromTheTracingByKey) {
    CurvedObjectInfo tracing =
        TracingWith({{6, {"S", CZevraPoint(10.5, 20)}}, {7, {"N", CZevraPoint(30, 40)}}});
    tracing.AddLandmark(CZevraPoint(99, 99), 6, "S", GroupAll); // a later placement: the first is found

    // The lookup returns the first placement of index 6, not the later one at (99,99).
    EXPECT_EQ(engine->GetPointByIndex(&tracing, 6), CZevraPoint(10.5, 20));
    EXPECT_EQ(engine->GetPointByName(&tracing, "N"), CZevraPoint(30, 40));
    ASSERT_NE(engine->FindPointEntry(&tracing, 7), nullptr);
    EXPECT_EQ(engine->FindPointEntry(&tracing, 7)->pt, CZevraPoint(30, 40));
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    struct Case {
        const char* what;
        std::function<bool()> run; // true when the result is (0,0) or null
        QString message;
    };
    // Index lookups that fail log the key from the engine's landmark table: index 8 gives 'Ba',
    // while 50 has no row and so gives an empty key. Name lookups log a different text, and
    // FindPointEntry without a tracing logs nothing.
    const Case cases[] = {
        {"index missing", [&] { return engine->GetPointByIndex(&tracing, 8) == CZevraPoint(); },
         "Get point 'Ba' failed! Return origianl point."},
        {"index unknown", [&] { return engine->GetPointByIndex(&tracing, 50) == CZevraPoint(); },
         "Get point '' failed! Return origianl point."},
        {"no tracing", [&] { return engine->GetPointByIndex(nullptr, 6) == CZevraPoint(); },
         "Point data is invalid!"},
        {"name missing", [&] { return engine->GetPointByName(&tracing, "Ba") == CZevraPoint(); },
         "Get point 'Ba' failed!"},
        {"name without tracing", [&] { return engine->GetPointByName(nullptr, "S") == CZevraPoint(); },
         "Point data is invalid，get point 'S' failed!"},
        {"entry missing", [&] { return engine->FindPointEntry(&tracing, 8) == nullptr; },
         "Get point 'Ba' failed! Return origianl point."},
        {"entry without tracing", [&] { return engine->FindPointEntry(nullptr, 6) == nullptr; }, ""},
    };
    for (const Case& c : cases) {
        // Cleared per case so each case must produce exactly its own message or none.
        Recorder().Clear();
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(Recorder().Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.what;
    }
}

// The text is the value with one decimal and the colour compares d = value − norm with the
// deviation: within when |d| − SD ≤ 0, blue when above, red when below, green only for d = 0
// outside. Example: 89.1 against 85.0 ± 4.0 gives d = 4.1 and 4.1 − 4.0 = 0.1 > 0, so blue.
// Infinite or NaN values give empty text and no colour.
TEST_F(CephEngineCompute, ValueTextAndColourAgainstNormAndDeviation) {
    struct Case {
        double value;
        const char* norm;
        const char* sd;
        const char* text;
        uint32_t colour;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {85.04, "85.0", "4.0", "85.0", 0},
        {89.1, "85.0", "4.0", "89.1", 0x0000FF},
        {80.9, "85.0", "4.0", "80.9", 0xFF0000},
        {89.0, "85.0", "4.0", "89.0", 0}, // |d| - SD = 0: within
        {81.0, "85.0", "4.0", "81.0", 0},
        {85.0, "85.0", "-1.0", "85.0", 0x00FF00}, // d = 0 outside a negative deviation
        {0.0, "", "", "0.0", 0},                  // empty texts count as 0
        {0.1, "", "", "0.1", 0x0000FF},
        {-0.1, "abc", "", "-0.1", 0xFF0000},
        {5.0, " 4.5mm", "0.4x", "5.0", 0x0000FF}, // the number at the start of the text
        {-2.25, "-2.0", "0.2", "-2.2", 0xFF0000}, // rounded as printf rounds
        {1234.56, "0", "10000", "1234.6", 0},
        {5.0, "nan", "1.0", "5.0", 0}, // any comparison with NaN
        {inf, "85.0", "4.0", "", 0},   // a degenerate tracing shows nothing
        {-inf, "85.0", "4.0", "", 0},
        {std::nan(""), "85.0", "4.0", "", 0},
    };
    for (const Case& c : cases) {
        // Each case starts from "old" text and colour 0x123456, so both are shown to be
        // overwritten, even by an empty text or colour 0.
        sample_result_format row = NormRow("Default", 1, "x", c.norm, c.sd);
        row.cells[1] = "old";
        row.result.value = c.value;
        row.result.color = CColorRef(0x123456);
        engine->FormatMeasureValue(&row);
        EXPECT_EQ(row.cells[1], c.text) << c.value << " " << c.norm << " " << c.sd;
        EXPECT_EQ(row.result.color.value, c.colour) << c.value << " " << c.norm << " " << c.sd;
        // The name cell is left as NormRow set it.
        EXPECT_EQ(row.cells[0], "x");
    }
}

// FindSampleRow searches the sample's rows by measure index and returns the later of two matches;
// if the sample has none it takes the "Default" row of that index. Example: "Mine" 2 has no row of
// its own and gets position 2; "mine" differs in case, so it matches no sample and falls back to
// position 0.
TEST_F(CephEngineCompute, SampleRowsFallBackToDefault) {
    engine->m_samples = {NormRow("Default", 1, "a", "1.0", "1.0"), NormRow("Mine", 1, "b", "2.0", "1.0"),
                         NormRow("Default", 2, "c", "3.0", "1.0"), NormRow("Mine", 1, "d", "4.0", "1.0"),
                         NormRow("Other", 3, "e", "5.0", "1.0")};
    struct Case {
        QString sample;
        int index;
        int expected; // position in m_samples, -1 for none
    };
    const Case cases[] = {
        {"Mine", 1, 3},                        // the later of two rows
        {"Mine", 2, 2},                        // from "Default"
        {"Default", 1, 0}, {"Default", 3, -1}, // "Default" itself has no fallback
        {"Mine", 3, -1},                       // another sample's row is never taken
        {"mine", 1, 0},                        // names are compared exactly
    };
    for (const Case& c : cases) {
        const sample_result_format* row = engine->FindSampleRow(c.sample, c.index);
        EXPECT_EQ(row, c.expected < 0 ? nullptr : &engine->m_samples[static_cast<size_t>(c.expected)])
            << c.sample.toStdString() << " " << c.index;
    }
}

// ComputeMeasurements runs each row's calculator, if any, on the tracing and formats the value
// against the norm cells already in that row. So S-N 100.0 is blue against the Default norm 70 ± 2
// but uncoloured against Mine's 99 ± 2.
TEST_F(CephEngineCompute, MethodRowsAreComputedAgainstEachSample) {
    engine->m_measures = {MeasureRow(1, "S-N", CalcSellaNasion), MeasureRow(2, "named", CalcNamesMethod),
                          MeasureRow(3, "no calculator"), MeasureRow(4, "needs Ba", CalcFromBasion),
                          MeasureRow(kTitleMeasureIndex, "Measurement")};
    engine->m_samples = {
        NormRow("Default", 1, "S-N", "70.0", "2.0"), NormRow("Default", 2, "named", "85.0", "4.0"),
        NormRow("Default", 3, "none", "1.0", "1.0"), NormRow("Default", 4, "Ba", "50.0", "1.0"),
        NormRow("Mine", 1, "S-N", "99.0", "2.0")};

    // The tables as the result preparation builds them: one per sample, rows from FindSampleRow.
    ceph_method_result result;
    result.MethodName = "Downs";
    // Mine has no rows for 2, 3 and 4, so FindSampleRow gives the Default ones; the title index
    // has no norm row at all, so a header row is made in its place.
    for (const QString sample : {"Default", "Mine"}) {
        sample_result_desc table;
        table.Name = sample;
        for (int index : {1, 2, 3, 4, kTitleMeasureIndex}) {
            const sample_result_format* norm = engine->FindSampleRow(sample, index);
            sample_result_format row =
                norm ? *norm : NormRow(sample, index, "Measurement", "Norm", "Std Dev");
            // Fallback rows carry "Default", so the table's own sample name is written over it.
            row.SampleName = sample;
            // These presets show which fields the computation resets: value and colour become 0
            // and showLabel 0 even on rows without a calculator, while the text stays "kept"
            // there.
            row.cells[1] = "kept";
            row.result.value = 123;
            row.result.color = CColorRef(0x00FF00);
            row.result.showLabel = 1;
            table.Rows.push_back(row);
        }
        result.Tables.push_back(table);
    }

    // Ruler 100 px for 20 mm: 5 px a millimetre; Sella-Nasion 500 px, and so is Nasion from (0,0).
    CurvedObjectInfo tracing = TracingWith({{0, {"R1", CZevraPoint(0, 0)}},
                                            {1, {"R2", CZevraPoint(100, 0)}},
                                            {6, {"S", CZevraPoint(0, 0)}},
                                            {7, {"N", CZevraPoint(300, 400)}}});
    tracing.name = "tracing";
    // Runs every row of both tables; "Downs" must be the tracing's name while the calculators run
    // and "tracing" again afterwards.
    engine->ComputeMeasurements(&tracing, &result);

    struct Expected {
        const char* text;
        uint32_t colour;
        double value;
    };
    const Expected expected[2][5] = {
        {{"100.0", 0x0000FF, 100.0},
         {"85.0", 0, 85.04},
         {"kept", 0, 0},
         {"500.0", 0x0000FF, 500.0},
         {"kept", 0, 0}},
        {{"100.0", 0, 100.0}, {"85.0", 0, 85.04}, {"kept", 0, 0}, {"500.0", 0x0000FF, 500.0}, {"kept", 0, 0}},
    };
    for (size_t t = 0; t < 2; ++t) {
        for (size_t r = 0; r < 5; ++r) {
            const sample_result_format& row = result.Tables[t].Rows[r];
            EXPECT_EQ(row.cells[1], expected[t][r].text) << t << " " << r;
            EXPECT_EQ(row.result.color.value, expected[t][r].colour) << t << " " << r;
            EXPECT_DOUBLE_EQ(row.result.value, expected[t][r].value) << t << " " << r;
            // Label fields are reset on every row, with or without a calculator.
            EXPECT_EQ(row.result.showLabel, 0);
            EXPECT_EQ(row.result.labelPos, CZevraPoint());
        }
    }
    EXPECT_EQ(g_namesSeen, QStringList({"Downs", "Downs"}));
    EXPECT_EQ(tracing.name, "tracing");
    EXPECT_EQ(engine->m_pfnCalc, nullptr); // the last row has no calculator
    // The missing Basion: one message per read, the value computed from (0,0).
    EXPECT_EQ(Recorder().Messages(), QStringList({"Get point 'Ba' failed! Return origianl point.",
                                                  "Get point 'Ba' failed! Return origianl point."}));

    // A ruler of length 0 px: the lengths are not finite and show nothing, uncoloured.
    Recorder().Clear();
    // Both ruler ends sit at (7,7), so pixels per millimetre are 0 and S-N is 500/0 = infinity,
    // which shows as empty text with colour 0.
    CurvedObjectInfo degenerate = TracingWith({{0, {"R1", CZevraPoint(7, 7)}},
                                               {1, {"R2", CZevraPoint(7, 7)}},
                                               {6, {"S", CZevraPoint(10, 10)}},
                                               {7, {"N", CZevraPoint(310, 410)}}});
    ceph_method_result one;
    one.MethodName = "Downs";
    // Only the first row of the Default table is kept, so only CalcSellaNasion runs and no Basion
    // message is logged.
    one.Tables = {result.Tables[0]};
    one.Tables[0].Rows.resize(1);
    engine->ComputeMeasurements(&degenerate, &one);
    EXPECT_EQ(one.Tables[0].Rows[0].cells[1], "");
    EXPECT_EQ(one.Tables[0].Rows[0].result.color.value, 0u);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}
