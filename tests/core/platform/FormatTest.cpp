/*
 * Checks FormatText against a table of printf-style formats and argument lists. It also checks
 * that FormatText and ParseDoubleC keep a point as the decimal separator under a comma locale.
 * Last, ParseDoubleC must reject empty or trailing text while allowing surrounding spaces.
 */
#include "core/platform/Format.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(Format, AppliesPrintfConversions) {
    struct Case {
        QString format;
        std::initializer_list<FormatArg> args;
        QString expected;
    };
    // Notable cases: 2.25 is an exact tie and formats as 2.2. Missing arguments print as empty
    // text or 0. A % inside a string argument is copied, not reinterpreted. A string given to %.2f
    // is read as a number, and 3.9 given to %d is truncated to 3.
    const Case cases[] = {
        {"Zoom Scale: %d%%", {Arg(150)}, "Zoom Scale: 150%"},
        {"%3.1f", {Arg(2.25)}, "2.2"},
        {"%3.1f", {Arg(-0.04)}, "-0.0"},
        {"%04d-%02d-%02d.zip", {Arg(2026), Arg(3), Arg(7)}, "2026-03-07.zip"},
        {"Folder '%s' was created failed！", {Arg(QString("/a/b"))}, "Folder '/a/b' was created failed！"},
        {"%s", {Arg(QString("100% sure %d"))}, "100% sure %d"},
        {"no args %s|%d", {}, "no args |0"},
        {"%5s|%-5s|", {Arg(QString("ab")), Arg(QString("cd"))}, "   ab|cd   |"},
        {"%x %X %u", {Arg(255), Arg(255), Arg(7)}, "ff FF 7"},
        {"dangling %", {}, "dangling %"},
        {"%.2f", {Arg(QString("1.005"))}, "1.00"},
        {"%d", {Arg(3.9)}, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format.toStdString();
}

TEST(Format, UsesTheCLocaleWhateverTheProcessLocale) {
    // A nullptr name only queries the locale. The result is copied into a std::string because a
    // later setlocale call may overwrite the buffer it points into.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // A failing setlocale leaves the locale unchanged, so the skip needs no restore. Both locales
    // tried use a comma as decimal separator.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    EXPECT_EQ(FormatText("%3.1f", {Arg(12.34)}), "12.3");
    double v = 0;
    EXPECT_TRUE(ParseDoubleC("1.5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    // EXPECT checks never return early, so this restore always runs and later tests see the saved
    // numeric locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, ParsesNumbersStrictly) {
    // v starts at 7 so that the successful parse is seen to overwrite it.
    double v = 7;
    EXPECT_TRUE(ParseDoubleC(" -2.5e1 ", v));
    EXPECT_DOUBLE_EQ(v, -25.0);
    EXPECT_FALSE(ParseDoubleC("", v));
    EXPECT_FALSE(ParseDoubleC("abc", v));
    EXPECT_FALSE(ParseDoubleC("1.5x", v));
}
