// RK numbers: only forms that give back the exact double are used.
#include "core/report/excel/WorksheetRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using RK = YExcel::Worksheet::CellTable::RowBlock::CellBlock::RK;

namespace {

// Compares the raw bytes instead of using ==, because == treats -0.0 and 0.0 as equal; this way
// the signed-zero case really checks that the sign bit survives.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// FromDouble must refuse any value whose RK form would read back as a different double. When it
// accepts, the word must not carry the integer flag and must give back the same bits.
TEST(WorksheetRecords, RkOnlyWhenExact) {
    struct Case {
        double value;
        bool rk;
        uint32_t expected; // 0: any exact form
    } cases[] = {
        {3.0, true, 0x40080000}, {-0.0, true, 0x80000000}, {2.5, true, 0},    {2.1, true, 0},
        {1.23, true, 0},                                  // 123 hundredths
        {-45.67, true, 0},       {10737418.23, false, 0}, // hundredths beyond 30 bits
        {0.001, false, 0},       {123456.78, true, 0},    // 12345678 hundredths
        {123456.789, false, 0},  {0.1 + 0.2, false, 0},    {1e300, false, 0}, {M_PI, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        uint32_t rk = 0;
        // ASSERT ends the test at the first wrong accept or refuse, since the read-back checks
        // below mean nothing for a refused value.
        ASSERT_EQ(RK::FromDouble(c.value, rk), c.rk);
        if (!c.rk)
            continue;
        EXPECT_FALSE(RK::IsInteger(rk)); // a double stays a double when read back
        EXPECT_TRUE(SameBits(RK::ToDouble(rk), c.value));
        if (c.expected) {
            EXPECT_EQ(rk, c.expected);
        }
    }
}

// The integer form holds 30 signed bits, so the range is -(1 << 29) through (1 << 29) - 1. The
// value one past either end, and 2147483647, must be refused.
TEST(WorksheetRecords, RkIntegersWithinThirtyBits) {
    struct Case {
        int64_t value;
        bool rk;
    } cases[] = {{0, true},
                 {1, true},
                 {-1, true},
                 {(1 << 29) - 1, true},
                 {-(1 << 29), true},
                 {1 << 29, false},
                 {-(1 << 29) - 1, false},
                 {2147483647, false}};
    for (const Case& c : cases) {
        uint32_t rk = 0;
        ASSERT_EQ(RK::FromInteger(c.value, rk), c.rk) << c.value;
        if (c.rk) {
            EXPECT_TRUE(RK::IsInteger(rk));
            EXPECT_EQ(RK::ToInteger(rk), c.value);
        }
    }
    // 210 << 2 | 3 is 843: the low two bits set both the integer flag and the divide-by-100 flag,
    // so it reads back as 210 / 100.
    EXPECT_EQ(RK::ToDouble(210 << 2 | 3), 2.1); // integer 210 with the hundredths flag
}
