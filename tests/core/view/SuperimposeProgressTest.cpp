/*
 * Tests how stage colours are picked from progress names, how a layer's default colours are
 * assigned, the two-way lookup of named colours, line-width levels, and the reordering of a
 * layer's tracings. Each test runs a table of cases through one function and tags every failure
 * with the case's name, so a failing row can be found directly.
 */
#include "core/view/SuperimposeProgress.h"
#include "core/view/NamedColors.h"
#include "core/view/SuperimposeLayer.h"

#include <gtest/gtest.h>

// Stage names are matched exactly. "initial" differs only in case and "Progress IV" is not a
// stage, so both fall back to blue-gray 0xBE9270, as do "Extra" and the empty name.
TEST(SuperimposeProgress, StageColourByProgressName) {
    const struct {
        const char* name;
        uint32_t colour; // 0x00BBGGRR
    } cases[] = {
        {"Initial", 0x000000},     {"Progress I", 0x00FF00},
        {"Progress II", 0x00FF00}, {"Progress III", 0x00FF00},
        {"Final", 0x0000FF},       {"Retention", 0xFF0000},
        {"Extra", 0xBE9270},       {"initial", 0xBE9270},
        {"Progress IV", 0xBE9270}, {"", 0xBE9270},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StageColor(QString::fromLatin1(c.name)).value, c.colour) << c.name;
}

// Stage names keep their own colours. Other names take the stage colours in order, skipping any
// colour a stage name in the same list already holds, then the rest of the palette without white,
// then wrap to black. In the third case, Initial holds black and Final holds red, so T0 gets green
// and Extra gets blue.
TEST(SuperimposeProgress, LayersWithNamesOfTheirOwnGetColoursNoOtherLayerHas) {
    const auto names = [](std::initializer_list<const char*> list) {
        std::vector<QString> out;
        for (const char* n : list)
            out.push_back(QString::fromLatin1(n));
        return out;
    };
    const auto colours = [](std::initializer_list<uint32_t> list) {
        std::vector<CColorRef> out;
        for (uint32_t c : list)
            out.push_back(CColorRef(c));
        return out;
    };
    // The colour words follow the 0x00BBGGRR order, so red is 0x0000FF and blue is 0xFF0000.
    constexpr uint32_t black = 0x000000, green = 0x00FF00, red = 0x0000FF, blue = 0xFF0000,
                       blueGray = 0xBE9270, purple = 0x800080, orange = 0x0066FF, gold = 0x0EC9FF;
    const struct {
        const char* what;
        std::vector<QString> names;
        std::vector<CColorRef> colours;
    } cases[] = {
        {"stage names keep their stage colours",
         names({"Initial", "Progress I", "Progress II", "Final", "Retention"}),
         colours({black, green, green, red, blue})},
        {"own names take the stage colours in order", names({"T0", "T1", "T2"}),
         colours({black, green, red})},
        {"a colour a stage holds is passed over, wherever the stage is",
         names({"T0", "Initial", "Extra", "Final"}), colours({green, black, blue, red})},
        {"then the other colours but white, then again from the start",
         names({"a", "b", "c", "d", "e", "f", "g", "h", "i"}),
         colours({black, green, red, blue, blueGray, purple, orange, gold, black})},
    };
    // The fourth case has nine own names against eight colours, so the ninth wraps back to black.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultLayerColors(c.names), c.colours) << c.what;
}

// Every table row must map its name to its colour and its colour back to the same name. A colour
// held by two rows would fail the second check.
TEST(SuperimposeProgress, ColourNamesBothWays) {
    for (const NamedColor& row : NamedColors) {
        EXPECT_EQ(NamedColorValue(QString::fromLatin1(row.name)), row.color) << row.name;
        EXPECT_EQ(NamedColorName(row.color), QString::fromLatin1(row.name));
    }
    EXPECT_EQ(NamedColorValue(QStringLiteral("Gold")).value, 0x0EC9FFu);
    // Unknown names give black, unknown colours the name "Black"; names are compared exactly.
    EXPECT_EQ(NamedColorValue(QStringLiteral("gold")).value, 0u);
    EXPECT_EQ(NamedColorValue(QStringLiteral("Gold ")).value, 0u);
    EXPECT_EQ(NamedColorName(CColorRef(0x123456)), QStringLiteral("Black"));
}

TEST(SuperimposeProgress, LineWidthLevelOfEachEntry) {
    // Each pair is {entry, expected level}. Entries 0 to 5 give levels 1 to 6, and both
    // out-of-range entries, -1 and 6, give level 3.
    const int levels[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {-1, 3}, {6, 3}};
    for (const auto& [entry, level] : levels)
        EXPECT_EQ(LineWidthLevelAt(entry), level) << entry;
}

// The keys 3, 1, 7, 2 order the tracings by progressIndex as c, a, b. Key 7 matches no tracing and
// is skipped. The stray tracing, index 9, has no key, and it goes to the end rather than being
// dropped.
TEST(SuperimposeProgress, ReorderFollowsTheKeysAndLosesNoTracing) {
    CurvedObjectInfo a, b, c, stray;
    a.progressIndex = 1;
    b.progressIndex = 2;
    c.progressIndex = 3;
    stray.progressIndex = 9;
    superimpose_layer_def layer;
    layer.pointSets = {&a, &stray, &b, &c};
    ReorderLayerTracings(layer, {3, 1, 7, 2});
    EXPECT_EQ(layer.pointSets, (std::list<CurvedObjectInfo*>{&c, &a, &b, &stray}));
    // The pending reorder list is expected to be cleared once it has been applied.
    EXPECT_TRUE(layer.reorder.empty());
}
