// Typed comparison of report cells and the quick sort of row numbers.
#include "core/report/ReportSort.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Sets the default QLocale for one scope and restores the earlier default in the destructor, so
// one test's locale does not leak into later ones.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) : saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
    QLocale saved;
};

} // namespace

// The type used is the one both cells parse as. "12.5 %" fails the decimal parse, so that pair is
// compared as text and "1" sorts before "7".
TEST(ReportSort, CellsCompareByTheirCommonType) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        // decimal numbers, where plain text order would differ
        {"9", "10", -1},
        {"100", "10", 1},
        {"-1", "9", -1},
        {"123456789", "987654321", -1},
        {"12.5%", "7%", 1},
        {"1e3", "200", 1},
        {" 5", "10", -1},
        {"7.0", "7", 0},
        // hexadecimal numbers
        {"ABC", "FF", 1},
        {"Face", "Bad", 1},
        {"0x1F", "1A", 1},
        {"0x1F", "1F", 0},
        // dates and times
        {"2024/2/1", "2024/10/1", -1},
        {"2024-02-01", "2024-10-01", -1},
        {"9:30", "10:15", -1},
        // text, case-sensitive by code unit
        {"12.5 %", "7%", -1},
        {"apple", "Banana", 1},
        {"Initial", "Initial", 0},
        {"", "5", -1},
        {"0x", "0y", -1},
    };
    // Each pair is also checked swapped, so the comparison must be antisymmetric: exchanging the
    // cells negates the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareReportCells(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
        EXPECT_EQ(CompareReportCells(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected);
    }
}

TEST(ReportSort, DatesFollowTheDefaultLocale) {
    // The US locale reads the month before the day, so a month of 13 is rejected; two-digit years
    // still order correctly.
    LocaleGuard us(QLocale(QLocale::English, QLocale::UnitedStates));
    QDateTime a, b;
    ASSERT_TRUE(ParseReportDateTime(QStringLiteral("12/5/2023"), a));
    ASSERT_TRUE(ParseReportDateTime(QStringLiteral("1/6/2024"), b));
    EXPECT_EQ(a.date(), QDate(2023, 12, 5));
    EXPECT_EQ(CompareReportCells(QStringLiteral("12/5/2023"), QStringLiteral("1/6/2024")), -1);
    EXPECT_EQ(CompareReportCells(QStringLiteral("12/5/23"), QStringLiteral("1/6/24")), -1);
    EXPECT_FALSE(ParseReportDateTime(QStringLiteral("13/45/2024"), a));
}

TEST(ReportSort, NumberParsersAcceptOnlyWholeTexts) {
    double d = 0;
    // A single trailing % is accepted, and the number is kept as written rather than divided by
    // 100: -2.5e1% gives -25.
    EXPECT_TRUE(ParseReportDecimal(QStringLiteral("-2.5e1%"), d));
    EXPECT_DOUBLE_EQ(d, -25.0);
    // A trailing space, a doubled %, a second point, words such as inf or nan, a 0x prefix and a
    // lone sign or point all fail.
    for (const char* bad : {"", "%", "5%%", "5 ", "1.2.3", "inf", "nan", "0x10", ".", "+"})
        EXPECT_FALSE(ParseReportDecimal(QString::fromUtf8(bad), d)) << bad;

    unsigned long long h = 0;
    // Leading spaces and a 0X prefix are accepted. A value wider than 64 bits gives all ones
    // instead of failing.
    EXPECT_TRUE(ParseReportHex(QStringLiteral(" 0Xff"), h));
    EXPECT_EQ(h, 255u);
    EXPECT_TRUE(ParseReportHex(QStringLiteral("FFFFFFFFFFFFFFFFFF"), h));
    EXPECT_EQ(h, ~0ULL);
    for (const char* bad : {"", "0x", "G", "12 ", "1.5"})
        EXPECT_FALSE(ParseReportHex(QString::fromUtf8(bad), h)) << bad;
}

TEST(ReportSort, QuickSortOrdersBothWays) {
    // The fixed seed gives the same 300 rounds on every run. Sizes 0 to 24 include the empty
    // range, where the last index passed is -1.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int size = static_cast<int>(random() % 25);
        std::vector<int> values;
        for (int i = 0; i < size; ++i)
            values.push_back(static_cast<int>(random() % 6)); // many ties
        for (bool ascending : {true, false}) {
            std::vector<int> rows;
            for (int i = 0; i < size; ++i)
                rows.push_back(i);
            // Rows are sorted in place between the two inclusive indexes. The comparator returns
            // the difference of the values: negative, zero or positive.
            QuickSortReportRows(rows, 0, size - 1, ascending, [&](int a, int b) {
                return values[static_cast<size_t>(a)] - values[static_cast<size_t>(b)];
            });
            // Sorting a copy of the row numbers first checks that the result is a permutation of 0
            // to size − 1; the order is checked after that.
            std::vector<int> sortedRows = rows;
            std::sort(sortedRows.begin(), sortedRows.end());
            std::vector<int> expected(rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
                expected[i] = static_cast<int>(i);
            ASSERT_EQ(sortedRows, expected) << "every row exactly once";
            for (size_t i = 1; i < rows.size(); ++i) {
                const int prev = values[static_cast<size_t>(rows[i - 1])];
                const int cur = values[static_cast<size_t>(rows[i])];
                ASSERT_TRUE(ascending ? prev <= cur : prev >= cur) << "round " << round;
            }
        }
    }
}
