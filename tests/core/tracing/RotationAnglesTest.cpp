/*
 * Table checks for three angle helpers: ReverseAngle, NormalizeAngle360 and VectorAngle.
 */
#include "core/tracing/RotationAngles.h"

#include <gtest/gtest.h>

#include <cmath>

// Positive angles give 360 minus their remainder mod 360, so 400 gives 320 and 0 gives 360.
// Negative ones are only reduced, so -400 gives -40. For 1e9 + 30 the remainder is 310, giving 50.
TEST(RotationAngles, ReverseAngleTurnsWithinOneTurn) {
    struct Case {
        double angle, expected;
    };
    const Case cases[] = {{30, 330},  {0, 360},     {400, 320}, {-30, -30},    {-400, -40},
                          {720, 360}, {359.5, 0.5}, {-360, 0},  {1e9 + 30, 50}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReverseAngle(c.angle), c.expected) << c.angle;
    EXPECT_TRUE(std::isnan(ReverseAngle(NAN)));
}

TEST(RotationAngles, NormalizeAngle360BringsAnglesIntoOneTurn) {
    struct Case {
        double angle, expected;
    };
    // -360 maps to 360 while 360 maps to 0.
    const Case cases[] = {{370, 10}, {-10, 350}, {-360, 360}, {0, 0}, {360, 0}, {725.5, 5.5}, {-725, 355}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NormalizeAngle360(c.angle), c.expected) << c.angle;
}

TEST(RotationAngles, VectorAngleCountsWithTheYAxisUp) {
    struct Case {
        CZevraPoint to;
        double expected;
    };
    // Image y grows downwards: a point above the origin lies at +90.
    const Case cases[] = {{{10, 0}, 0}, {{0, -10}, 90}, {{0, 10}, -90}, {{-10, 0}, 180}, {{5, -5}, 45}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(VectorAngle(CZevraPoint(0, 0), c.to), c.expected) << c.to.x << "," << c.to.y;
}
