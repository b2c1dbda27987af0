#include "core/engine/LandmarkHandlers.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CurvedObject.h"

#include "EngineTestSupport.h"
#include "LandmarkFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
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
