/*
 * Checks turning a tracing in the view. AlignTracingToFH turns every landmark about Porion until
 * the Porion–Orbitale line is level, and RevertTracingFreeRotation undoes a free turn about a
 * given centre. Both write the mode, centre, reference points and angle through a
 * rotation_state_ref into fields the caller owns, held here by rotation_fields. MakeTracing places
 * Porion, Orbitale and Sella at zoom 1, and Points flattens the landmarks in object order so that
 * positions before and after a call compare index by index.
 */
#include "core/view/ViewRotation.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Porion, Orbitale and Sella of a tracing, with its records taken at zoom 1.
CurvedObjectInfo MakeTracing(CZevraPoint orbitale, bool withOrbitale = true) {
    CurvedObjectInfo tracing;
    tracing.AddLandmark(CZevraPoint(100, 100), kPorionIndex, QStringLiteral("Po"), GroupSkull);
    if (withOrbitale)
        tracing.AddLandmark(orbitale, kOrbitaleIndex, QStringLiteral("Or"), GroupSkull);
    tracing.AddLandmark(CZevraPoint(150, 300), 6, QStringLiteral("S"), GroupSkull);
    tracing.SetScale(1.0);
    return tracing;
}

std::vector<AnchorPoint> Points(const CurvedObjectInfo& tracing) {
    std::vector<AnchorPoint> out;
    for (const CurvedObject& c : tracing.objects)
        out.insert(out.end(), c.landmarks.begin(), c.landmarks.end());
    return out;
}

void ExpectNear(CZevraPoint actual, CZevraPoint expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// mode starts at 1 so a test can see that a missing landmark ends the mode by setting it to 0.
struct rotation_fields {
    int mode = 1;
    CZevraPoint centre, refPoint, thirdPoint;
    double angle = 0;
    rotation_state_ref Ref() { return {mode, centre, refPoint, thirdPoint, angle}; }
};

} // namespace

TEST(ViewRotation, FHAlignmentLevelsPorionOrbitaleAndTurnsEverythingAlike) {
    CurvedObjectInfo tracing = MakeTracing(CZevraPoint(200, 150));
    const std::vector<AnchorPoint> before = Points(tracing);
    const CZevraPoint porion(100, 100);
    // Orbitale lies 100 right of Porion and 50 below it, so a is about -26.6 degrees, the negative
    // of atan(50/100).
    const double a = -LineAngleToHorizontal(porion, CZevraPoint(200, 150));
    ASSERT_LT(a, -20); // Orbitale lies below: the tracing turns anticlockwise on screen

    rotation_fields state;
    state.angle = 10;
    EXPECT_EQ(AlignTracingToFH(tracing, state.Ref(), 1.0, true), rotation_step::Turned);
    EXPECT_EQ(state.mode, 1);
    // The stored angle gains a and is kept positive by adding 360: 10 - 26.6 + 360 is about 343.4.
    EXPECT_DOUBLE_EQ(state.angle, 10 + a + 360);
    ExpectNear(state.centre, porion, "rotation centre");

    const std::vector<AnchorPoint> after = Points(tracing);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(after[i].pt, RotatePoint(before[i].pt, porion, a), "turned about Porion");
    }
    // Orbitale now lies level with Porion at its old distance, sqrt(100² + 50²), about 111.8 to
    // the right.
    EXPECT_NEAR(after[1].pt.y, porion.y, 1e-9);
    EXPECT_NEAR(after[1].pt.x, porion.x + Distance(porion, CZevraPoint(200, 150)), 1e-9);
    // The first point is typed PointTranslation and the turned Orbitale PointRotation.
    EXPECT_EQ(after[0].type, PointTranslation);
    EXPECT_EQ(after[1].type, PointRotation);
    EXPECT_TRUE(tracing.visible);
}

// Orbitale at Porion's height gives a zero angle, so the call reports Unturned and moves nothing.
TEST(ViewRotation, LevelLineIsNotTurned) {
    CurvedObjectInfo tracing = MakeTracing(CZevraPoint(200, 100));
    const std::vector<AnchorPoint> before = Points(tracing);
    rotation_fields state;
    state.angle = 0;
    EXPECT_EQ(AlignTracingToFH(tracing, state.Ref(), 1.0, true), rotation_step::Unturned);
    EXPECT_DOUBLE_EQ(state.angle, 0);
    const std::vector<AnchorPoint> after = Points(tracing);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].pt, before[i].pt) << i;
}

TEST(ViewRotation, MissingLandmarkEndsTheModeAndKeepsTheTracing) {
    // When withPorion is false, the front object is dropped, leaving no Porion. When it is true,
    // Porion stays but no Orbitale is built. Either way the call reports Missing, ends the mode
    // and keeps the angle and the points.
    for (bool withPorion : {false, true}) {
        CurvedObjectInfo tracing = MakeTracing(CZevraPoint(200, 150), !withPorion);
        if (!withPorion)
            tracing.objects.pop_front(); // Orbitale and Sella
        const std::vector<AnchorPoint> before = Points(tracing);
        rotation_fields state;
        state.angle = 25;
        EXPECT_EQ(AlignTracingToFH(tracing, state.Ref(), 1.0, true), rotation_step::Missing);
        EXPECT_EQ(state.mode, 0);
        EXPECT_DOUBLE_EQ(state.angle, 25);
        EXPECT_TRUE(tracing.visible);
        const std::vector<AnchorPoint> after = Points(tracing);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].pt, before[i].pt) << i;
            EXPECT_EQ(after[i].type, PointLandmark) << i;
        }
    }
}

// A drag-style turn of 30 degrees about (300,200) is undone by reverting with the recorded angle.
// Every point returns within 1e-9 and the angle is cleared.
TEST(ViewRotation, FreeRotationTurnsBack) {
    CurvedObjectInfo tracing = MakeTracing(CZevraPoint(200, 150));
    const std::vector<AnchorPoint> before = Points(tracing);
    const CZevraPoint centre(300, 200);
    // A free turn of 30 degrees about the image centre, as a drag makes it.
    tracing.SetTransformPoints(centre, CZevraPoint(310, 200));
    tracing.UpdateDrive();
    tracing.Rotate(PolarPoint(centre, 30, 10), true);
    tracing.SetScale(1.0);
    ExpectNear(Points(tracing)[2].pt, RotatePoint(before[2].pt, centre, 30), "turned");

    rotation_fields state;
    state.mode = 0;
    state.angle = 30;
    RevertTracingFreeRotation(&tracing, state.Ref(), centre, 1.0, true);
    EXPECT_DOUBLE_EQ(state.angle, 0);
    const std::vector<AnchorPoint> after = Points(tracing);
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(after[i].pt, before[i].pt, "back");
    }

    state.angle = 45;
    // With no tracing the angle is still reset to 0.
    RevertTracingFreeRotation(nullptr, state.Ref(), centre, 1.0, true);
    EXPECT_DOUBLE_EQ(state.angle, 0);
}
