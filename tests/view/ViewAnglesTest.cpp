/*
 * Checks ReverseAngle against a table of inputs and expected results, then checks that a NaN input
 * gives NaN.
 */
#include "view/ViewAngles.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ViewAngles, ReverseAngleTurnsWithinOneTurn) {
    struct Case {
        double angle, expected;
    };
    // Positive inputs expect 360 minus their remainder mod 360 (400 gives 320, 720 gives 360),
    // while negative inputs keep their remainder (-400 gives -40).
    const Case cases[] = {{30, 330},  {0, 360},     {400, 320}, {-30, -30},    {-400, -40},
                          {720, 360}, {359.5, 0.5}, {-360, 0},  {1e9 + 30, 50}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReverseAngle(c.angle), c.expected) << c.angle;
    EXPECT_TRUE(std::isnan(ReverseAngle(NAN)));
}
