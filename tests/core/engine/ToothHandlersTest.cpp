#include "core/engine/LandmarkHandlers.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CurvedObject.h"
#include "core/tracing/MethodResult.h"

#include "EngineTestSupport.h"
#include "LandmarkFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <memory>

namespace {

int CountLandmarkContours(const CurvedObjectInfo& tracing, const QString& key) {
    int count = 0;
    for (const CurvedObject& c : tracing.objects)
        for (const AnchorPoint& p : c.landmarks)
            count += p.HasName(key);
    return count;
}

} // namespace

// Placing the registered landmark of a tooth in Full mode replaces its three landmark points by a
// template fitted on them; placing it again refits rather than adding a second tooth; Simple mode
// keeps plain points.
TEST(ToothHandlers, FitTheTemplateOnTheThreeLandmarks) {
    UseFreshDataFolder("tooth-handlers");
    CCephEngine engine;
    KeyAllLandmarks(engine);
    struct Case {
        int registered;
        int kind;
        int picture;
        std::array<int, 3> landmarks;
    };
    const Case cases[] = {
        {46, ToothUpperMolar, 494, {43, 45, 46}},
        {48, ToothLowerMolar, 484, {44, 47, 48}},
        {59, ToothUpperIncisor, 489, {56, 58, 59}},
        {51, ToothLowerIncisor, 479, {51, 52, 53}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.registered);
        CurvedObjectInfo tracing = FixtureTracing(engine, kFullMode);
        const size_t count = tracing.objects.size();
        digital_draw_setting setting;
        setting.pCurrentTracing = &tracing;
        setting.MeasureMode = kFullMode;
        setting.Zoom = 2.0;
        Recorder().Clear();
        for (int run = 0; run < 2; ++run) {
            const CZevraPoint at(FixturePosition(c.registered).x + 2 * run,
                                 FixturePosition(c.registered).y + run);
            ASSERT_EQ(engine.DispatchPointHandler(&setting, at, FixtureKey(c.registered)), 1);
            EXPECT_TRUE(Recorder().Messages().isEmpty());
            // The three one-point contours went, one tooth contour came.
            ASSERT_EQ(tracing.objects.size(), count - 2);
            const CurvedObject& tooth = tracing.objects.back();
            EXPECT_EQ(tooth.kind, ContourTooth);
            EXPECT_EQ(tooth.modeMask, 3);
            EXPECT_EQ(tooth.groupMask, kFixturePartType);
            EXPECT_EQ(tooth.landmarkIndex, c.registered);
            EXPECT_TRUE(tooth.landmarks.empty() && tooth.points.empty());
            ASSERT_EQ(tooth.teeth.size(), 1u);
            const CToothObj& t = tooth.teeth[0];
            EXPECT_EQ(t.kind, c.kind);
            EXPECT_EQ(t.resourceId, c.picture);
            EXPECT_FALSE(t.image.isNull());
            for (int i = 0; i < 3; ++i) {
                const int n = c.landmarks[i];
                const AnchorPoint& p = t.points[7 + i];
                EXPECT_EQ(p.Name(), FixtureKey(n));
                EXPECT_EQ(p.index, n);
                EXPECT_EQ(p.pt, n == c.registered ? at : FixturePosition(n)) << n;
                EXPECT_EQ(CountLandmarkContours(tracing, FixtureKey(n)), 0) << n;
                EXPECT_EQ(tracing.FindPointByName(FixtureKey(n)), &p);
            }
            EXPECT_TRUE(AllFinite(tracing));
        }

        CurvedObjectInfo simple = FixtureTracing(engine, kSimpleMode);
        setting.pCurrentTracing = &simple;
        setting.MeasureMode = kSimpleMode;
        ASSERT_EQ(
            engine.DispatchPointHandler(&setting, FixturePosition(c.registered), FixtureKey(c.registered)),
            1);
        EXPECT_EQ(simple.objects.size(), count); // the fixture's own one-point contour is replaced
        EXPECT_EQ(simple.objects.back().kind, ContourLandmark);
    }
}

// A landmark of a tooth placed again in Full mode refits the tooth on the three current positions;
// the measurements read the new place, and a later placing of another of the three keeps it.
TEST(ToothHandlers, ALandmarkOfAToothPlacedAgainRefitsTheTemplate) {
    UseFreshDataFolder("tooth-placed-again");
    CCephEngine engine;
    KeyAllLandmarks(engine);
    // 100 pixels between the ruler points over 20 mm: 5 pixels a millimetre.
    CurvedObjectInfo tracing = TracingWith({{0, {FixtureKey(0), CZevraPoint(0, 0)}},
                                            {1, {FixtureKey(1), CZevraPoint(0, 100)}},
                                            {28, {FixtureKey(28), CZevraPoint(0, 300)}}});
    digital_draw_setting setting;
    setting.pCurrentTracing = &tracing;
    setting.MeasureMode = kFullMode;
    setting.Zoom = 1.0;
    const auto place = [&](int n, CZevraPoint at) {
        ASSERT_EQ(engine.DispatchPointHandler(&setting, at, FixtureKey(n)), 1) << n;
    };
    // Row 139, L1-Me: from L1 Tip (52) to Menton (28).
    const auto l1ToMenton = [&] {
        sample_result_format row;
        row.MeasureIdx = 139;
        row.cells = {QStringLiteral("L1-Me"), QString(), QStringLiteral("40.0"), QStringLiteral("4.0")};
        ceph_method_result result;
        result.Tables.push_back(sample_result_desc{});
        result.Tables.back().Rows.push_back(row);
        engine.ComputeMeasurements(&tracing, &result);
        return result.Tables.back().Rows.back().result.value;
    };
    // One template of the lower incisor, and no landmark of it beside the template.
    const auto expectOneTooth = [&](CZevraPoint l1Tip) {
        int teeth = 0;
        for (const CurvedObject& c : tracing.objects)
            teeth += c.kind == ContourTooth;
        EXPECT_EQ(teeth, 1);
        for (int n : {51, 52, 53})
            EXPECT_EQ(CountLandmarkContours(tracing, FixtureKey(n)), 0) << n;
        EXPECT_EQ(engine.GetPointByIndex(&tracing, 52), l1Tip);
    };
    Recorder().Clear();
    place(52, CZevraPoint(0, 0));
    place(53, CZevraPoint(0, 100));
    place(51, CZevraPoint(0, 30));
    expectOneTooth(CZevraPoint(0, 0));
    EXPECT_NEAR(l1ToMenton(), 60.0, 1e-9);

    place(52, CZevraPoint(50, 0));
    expectOneTooth(CZevraPoint(50, 0));
    EXPECT_NEAR(l1ToMenton(), std::sqrt(50.0 * 50.0 + 300.0 * 300.0) / 5, 1e-9); // 60.83
    EXPECT_EQ(tracing.objects.back().landmarkIndex, 52);

    place(51, CZevraPoint(10, 40));
    expectOneTooth(CZevraPoint(50, 0));
    EXPECT_EQ(engine.GetPointByIndex(&tracing, 51), CZevraPoint(10, 40));
    EXPECT_EQ(engine.GetPointByIndex(&tracing, 53), CZevraPoint(0, 100));
    EXPECT_NEAR(l1ToMenton(), 60.83, 0.005);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();

    // Simple mode is as it was: the landmark is a plain point of that mode.
    setting.MeasureMode = kSimpleMode;
    place(52, CZevraPoint(70, 0));
    EXPECT_EQ(tracing.objects.back().kind, ContourLandmark);
    EXPECT_EQ(tracing.objects.back().modeMask, kSimpleMode);
}

// A point file may hold several teeth in one contour. A refit of one of them replaces that tooth
// only: the others stay as they were, and the taken-out contour is handed to the record's keeper
// whole, as it was.
TEST(ToothHandlers, ARefitLeavesTheOtherTeethOfItsContour) {
    UseFreshDataFolder("tooth-shared-contour");
    CCephEngine engine;
    KeyAllLandmarks(engine);
    CurvedObjectInfo tracing = FixtureTracing(engine, kFullMode);
    digital_draw_setting setting;
    setting.pCurrentTracing = &tracing;
    setting.MeasureMode = kFullMode;
    setting.Zoom = 1.0;
    Recorder().Clear();
    ASSERT_EQ(engine.DispatchPointHandler(&setting, FixturePosition(59), FixtureKey(59)), 1);
    ASSERT_EQ(engine.DispatchPointHandler(&setting, FixturePosition(51), FixtureKey(51)), 1);
    // The two templates made one contour, as a file may hold them: the upper incisor's first.
    CurvedObject lower = tracing.objects.back();
    tracing.objects.pop_back();
    ASSERT_EQ(tracing.objects.back().teeth.size(), 1u);
    ASSERT_EQ(tracing.objects.back().teeth[0].kind, ToothUpperIncisor);
    tracing.objects.back().teeth.push_back(lower.teeth[0]);
    const CurvedObject shared = tracing.objects.back();
    const size_t count = tracing.objects.size();

    std::list<CurvedObject> takenOut;
    setting.pTakenOut = &takenOut;
    const CZevraPoint tip(FixturePosition(52).x + 4, FixturePosition(52).y - 3);
    ASSERT_EQ(engine.DispatchPointHandler(&setting, tip, FixtureKey(52)), 1);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();

    // Out went the shared contour, whole; in came the upper incisor as it was and the refitted
    // lower one, each in a contour of its own.
    const auto withTeeth = std::find_if(takenOut.begin(), takenOut.end(),
                                        [](const CurvedObject& c) { return !c.teeth.empty(); });
    ASSERT_NE(withTeeth, takenOut.end());
    EXPECT_EQ(withTeeth->teeth.size(), 2u);
    EXPECT_EQ(std::count_if(takenOut.begin(), takenOut.end(),
                            [](const CurvedObject& c) { return !c.teeth.empty(); }),
              1);
    ASSERT_EQ(tracing.objects.size(), count + 1);
    int upper = 0;
    int lowerTeeth = 0;
    for (const CurvedObject& c : tracing.objects) {
        for (const CToothObj& t : c.teeth) {
            if (t.kind == ToothUpperIncisor) {
                ++upper;
                EXPECT_EQ(c.landmarkIndex, shared.landmarkIndex);
                EXPECT_EQ(c.modeMask, shared.modeMask);
                ASSERT_EQ(c.teeth.size(), 1u);
                for (size_t i = 0; i < t.points.size(); ++i)
                    EXPECT_EQ(t.points[i].pt, shared.teeth[0].points[i].pt) << i;
            } else if (t.kind == ToothLowerIncisor) {
                ++lowerTeeth;
                EXPECT_EQ(c.landmarkIndex, 52);
            }
        }
    }
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lowerTeeth, 1);
    EXPECT_EQ(engine.GetPointByIndex(&tracing, 52), tip);
    EXPECT_EQ(engine.GetPointByIndex(&tracing, 59), FixturePosition(59));
}
