/*
 * Tests CZevraPoint's conversions to Qt points, its exact equality, its nearness test, and the
 * free TruncateToInt. Rounding is checked as adding one half and truncating toward zero, with
 * results held at the int limits and NaN giving 0.
 */
#include "core/tracing/ZevraPoint.h"
#include "core/tracing/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(ZevraPoint, RoundsByAddingHalfAndTruncatingTowardZero) {
    struct Case {
        double x, y;
        int rx, ry;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Traced through add-half-then-truncate: -1.6 + 0.5 = -1.1 gives -1, -0.51 + 0.5 = -0.01 gives
    // 0, and 1e12 is held at INT_MAX.
    const Case cases[] = {
        {2.5, -0.7, 3, 0},
        {-1.6, 0.49, -1, 0},
        {-0.5, -0.51, 0, 0},
        {2.4999, 7.5, 2, 8},
        {1e12, -1e12, INT_MAX, INT_MIN},
        {nan, 3.0, 0, 3},
    };
    for (const Case& c : cases) {
        const QPoint p = CZevraPoint(c.x, c.y).ToPoint();
        EXPECT_EQ(p, QPoint(c.rx, c.ry)) << c.x << "," << c.y;
    }
    // Truncation toward zero: whole negative coordinates come back one higher.
    EXPECT_EQ(CZevraPoint(QPoint(-3, 9)).ToPoint(), QPoint(-2, 9));
    // ToPointF passes the coordinates through float precision, so they are compared with 0.1f and
    // 0.2f widened back to double.
    const QPointF f = CZevraPoint(0.1, 0.2).ToPointF();
    EXPECT_EQ(f.x(), static_cast<double>(0.1f));
    EXPECT_EQ(f.y(), static_cast<double>(0.2f));
}

TEST(ZevraPoint, ComparesExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(CZevraPoint(1, 2) == CZevraPoint(1.0, 2.0));
    // 0.0 and -0.0 compare equal as doubles, so this point equals the default point.
    EXPECT_TRUE(CZevraPoint(0.0, -0.0) == CZevraPoint());
    EXPECT_TRUE(CZevraPoint(1.0, 2.0) != CZevraPoint(1.0, std::nextafter(2.0, 3.0)));
    // A NaN coordinate never compares equal, not even to itself, so != holds and == fails.
    EXPECT_TRUE(CZevraPoint(nan, 0.0) != CZevraPoint(nan, 0.0));
    EXPECT_FALSE(CZevraPoint(nan, 0.0) == CZevraPoint(nan, 0.0));
}

TEST(ZevraPoint, IsNearUsesHalfOpenSquareAroundRoundedPoint) {
    struct Case {
        QPoint p;
        bool near;
    };
    const CZevraPoint centre(10.0, 10.0);
    // Around a rounded centre of 10, the cases accept offsets -4 through +3 only: 6 and 13 are
    // near, 5 and 14 are not.
    const Case cases[] = {
        {{6, 6}, true},   {{13, 13}, true}, {{14, 10}, false}, {{10, 14}, false},
        {{5, 10}, false}, {{10, 6}, true},  {{6, 13}, true},   {{10, 10}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centre.IsNear(c.p), c.near) << c.p.x() << "," << c.p.y();
    // The square is taken around the rounded point: 9.5 rounds to 10.
    EXPECT_TRUE(CZevraPoint(9.5, 9.5).IsNear(QPoint(13, 13)));
    // 9.49 rounds to 9, so 13 lies four past it and outside the square.
    EXPECT_FALSE(CZevraPoint(9.49, 9.49).IsNear(QPoint(13, 13)));
    // 1e12 is held at INT_MAX, so INT_MAX itself counts as near.
    EXPECT_TRUE(CZevraPoint(1e12, 0).IsNear(QPoint(INT_MAX, 0)));
}

TEST(ZevraPoint, TruncateToIntIsDefinedEverywhere) {
    struct Case {
        double in;
        int out;
    };
    // 2147483646.5 truncates to 2147483646 rather than rounding up; infinities go to the int
    // limits and NaN goes to 0.
    const Case cases[] = {{2.9, 2},          {-2.9, -2},
                          {0.0, 0},          {3e9, INT_MAX},
                          {-3e9, INT_MIN},   {std::numeric_limits<double>::infinity(), INT_MAX},
                          {std::nan(""), 0}, {2147483646.5, 2147483646}};
    for (const Case& c : cases)
        EXPECT_EQ(TruncateToInt(c.in), c.out) << c.in;
}
