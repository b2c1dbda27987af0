// The built-in measurement rows: each MeasureIndex bound to its calculator, with its default norm
// and standard deviation. Names and required landmarks come with the service's definitions.
#include "core/engine/BuiltinMeasureTable.h"

#include "core/engine/MeasureCalculators.h"

#include <array>

namespace {

constexpr std::array<builtin_measure_row, 133> kRows{{
    {0, {"", "", "85.0", "4.0"}, CalcMeasure0},      // degrees
    {1, {"", "", "6.0", "4.0"}, CalcMeasure1},       // degrees
    {2, {"", "", "-5.4", "2.3"}, CalcMeasure2},      // degrees
    {3, {"", "", "26.0", "4.0"}, CalcMeasure3},      // degrees
    {5, {"", "", "73.0", "4.0"}, CalcMeasure5},      // degrees
    {6, {"", "", "15.0", "4.0"}, CalcMeasure6},      // degrees
    {7, {"", "", "124.0", "8.0"}, CalcMeasure7},     // degrees
    {8, {"", "", "70.0", "6.0"}, CalcMeasure8},      // degrees
    {9, {"", "", "97.0", "6.0"}, CalcMeasure9},      // degrees
    {10, {"", "", "7.0", "2.0"}, CalcMeasure10},     // mm
    {11, {"", "", "55.0", "2.0"}, CalcMeasure11},    // degrees
    {12, {"", "", "28.0", "4.0"}, CalcMeasure12},    // degrees
    {13, {"", "", "1.0", "2.0"}, CalcMeasure13},     // mm
    {14, {"", "", "22.0", "4.0"}, CalcMeasure14},    // degrees
    {112, {"", "", "70.0", "5.0"}, CalcMeasure112},  // per cent
    {113, {"", "", "63.0", "4.0"}, CalcMeasure113},  // mm
    {137, {"", "", "14.0", "2.0"}, CalcMeasure137},  // mm
    {15, {"", "", "83.0", "4.0"}, CalcMeasure15},    // degrees
    {16, {"", "", "80.0", "4.0"}, CalcMeasure16},    // degrees
    {17, {"", "", "3.0", "2.0"}, CalcMeasure17},     // degrees
    {18, {"", "", "19.0", "4.0"}, CalcMeasure18},    // degrees
    {109, {"", "", "31.2", "3.6"}, CalcMeasure109},  // degrees
    {19, {"", "", "4.0", "2.0"}, CalcMeasure19},     // mm
    {20, {"", "", "30.0", "6.0"}, CalcMeasure20},    // degrees
    {21, {"", "", "106.0", "6.0"}, CalcMeasure21},   // degrees
    {22, {"", "", "5.0", "2.0"}, CalcMeasure22},     // mm
    {23, {"", "", "23.0", "5.0"}, CalcMeasure23},    // degrees
    {24, {"", "", "7.0", "2.0"}, CalcMeasure24},     // mm
    {25, {"", "", "30.0", "6.0"}, CalcMeasure25},    // degrees
    {26, {"", "", "1.0", "2.0"}, CalcMeasure26},     // mm
    {27, {"", "", "-1.0", "1.0"}, CalcMeasure27},    // mm
    {29, {"", "", "0.0", "2.0"}, CalcMeasure29},     // mm
    {30, {"", "", "1.0", "2.0"}, CalcMeasure30},     // mm
    {31, {"", "", "78.0", "4.0"}, CalcMeasure31},    // mm
    {32, {"", "", "106.0", "2.0"}, CalcMeasure32},   // mm
    {33, {"", "", "66.0", "5.0"}, CalcMeasure33},    // mm
    {37, {"", "", "-2.0", "2.0"}, CalcMeasure37},    // mm
    {38, {"", "", "5.0", "1.0"}, CalcMeasure38},     // mm
    {39, {"", "", "2.0", "2.0"}, CalcMeasure39},     // mm
    {40, {"", "", "47.0", "4.0"}, CalcMeasure40},    // degrees
    {41, {"", "", "12.0", "2.0"}, CalcMeasure41},    // mm
    {47, {"", "", "26.0", "4.0"}, CalcMeasure47},    // degrees
    {45, {"", "", "68.0", "3.0"}, CalcMeasure45},    // degrees
    {48, {"", "", "45.0", "3.0"}, CalcMeasure48},    // mm
    {49, {"", "", "18.0", "2.0"}, CalcMeasure49},    // mm
    {50, {"", "", "4.0", "3.0"}, CalcMeasure50},     // degrees
    {51, {"", "", "21.0", "4.0"}, CalcMeasure51},    // degrees
    {52, {"", "", "73.0", "4.0"}, CalcMeasure52},    // mm
    {53, {"", "", "59.0", "3.0"}, CalcMeasure53},    // mm
    {54, {"", "", "17.0", "3.0"}, CalcMeasure54},    // mm
    {56, {"", "", "88.0", "3.0"}, CalcMeasure56},    // degrees
    {57, {"", "", "53.0", "3.0"}, CalcMeasure57},    // mm
    {111, {"", "", "61.0", "3.0"}, CalcMeasure111},  // mm
    {58, {"", "", "80.0", "6.0"}, CalcMeasure58},    // mm
    {84, {"", "", "77.0", "7.0"}, CalcMeasure84},    // mm
    {60, {"", "", "55.0", "3.0"}, CalcMeasure60},    // per cent
    {62, {"", "", "28.0", "2.0"}, CalcMeasure62},    // mm
    {63, {"", "", "22.0", "3.0"}, CalcMeasure63},    // mm
    {64, {"", "", "42.0", "4.0"}, CalcMeasure64},    // mm
    {65, {"", "", "34.0", "2.0"}, CalcMeasure65},    // mm
    {66, {"", "", "77.0", "5.0"}, CalcMeasure66},    // degrees
    {67, {"", "", "85.0", "3.0"}, CalcMeasure67},    // degrees
    {68, {"", "", "168.0", "4.0"}, CalcMeasure68},   // degrees
    {59, {"", "", "64.0", "2.0"}, CalcMeasure59},    // per cent
    {69, {"", "", "123.0", "5.0"}, CalcMeasure69},   // degrees
    {70, {"", "", "71.0", "3.0"}, CalcMeasure70},    // mm
    {71, {"", "", "32.0", "3.0"}, CalcMeasure71},    // mm
    {72, {"", "", "130.0", "7.0"}, CalcMeasure72},   // degrees
    {73, {"", "", "71.0", "5.0"}, CalcMeasure73},    // mm
    {74, {"", "", "53.0", "2.0"}, CalcMeasure74},    // degrees
    {75, {"", "", "72.0", "2.0"}, CalcMeasure75},    // degrees
    {76, {"", "", "44.0", "5.0"}, CalcMeasure76},    // mm
    {78, {"", "", "143.0", "6.0"}, CalcMeasure78},   // degrees
    {79, {"", "", "396.0", "6.0"}, CalcMeasure79},   // degrees
    {80, {"", "", "108.0", "4.0"}, CalcMeasure80},   // per cent
    {81, {"", "", "95.0", "4.0"}, CalcMeasure81},    // mm
    {82, {"", "", "86.0", "6.0"}, CalcMeasure82},    // mm
    {85, {"", "", "112.0", "7.0"}, CalcMeasure85},   // mm
    {88, {"", "", "4.0", "2.0"}, CalcMeasure88},     // mm
    {89, {"", "", "5.0", "2.0"}, CalcMeasure89},     // mm
    {90, {"", "", "11.0", "5.0"}, CalcMeasure90},    // degrees
    {110, {"", "", "63.0", "2.0"}, CalcMeasure110},  // per cent
    {91, {"", "", "73.0", "5.0"}, CalcMeasure91},    // degrees
    {92, {"", "", "81.0", "4.0"}, CalcMeasure92},    // degrees
    {93, {"", "", "2.0", "1.0"}, CalcMeasure93},     // mm
    {94, {"", "", "95.0", "5.0"}, CalcMeasure94},    // degrees
    {95, {"", "", "5.0", "2.0"}, CalcMeasure95},     // mm
    {96, {"", "", "3.0", "2.0"}, CalcMeasure96},     // mm
    {97, {"", "", "-3.0", "2.0"}, CalcMeasure97},    // mm
    {98, {"", "", "91.0", "8.0"}, CalcMeasure98},    // degrees
    {99, {"", "", "100.0", "10.0"}, CalcMeasure99},  // per cent
    {100, {"", "", "20.0", "3.0"}, CalcMeasure100},  // mm
    {102, {"", "", "2.0", "1.0"}, CalcMeasure102},   // mm
    {103, {"", "", "3.0", "2.0"}, CalcMeasure103},   // mm
    {104, {"", "", "12.0", "4.0"}, CalcMeasure104},  // degrees
    {105, {"", "", "0.0", "2.0"}, CalcMeasure105},   // mm
    {106, {"", "", "6.0", "3.0"}, CalcMeasure106},   // mm
    {107, {"", "", "2.0", "2.0"}, CalcMeasure107},   // mm
    {108, {"", "", "20.0", "2.0"}, CalcMeasure108},  // mm
    {114, {"", "", "97.0", "1.0"}, CalcMeasure114},  // degrees
    {115, {"", "", "116.0", "7.0"}, CalcMeasure115}, // degrees
    {116, {"", "", "3.0", "1.0"}, CalcMeasure116},   // mm
    {117, {"", "", "1.0", "1.0"}, CalcMeasure117},   // mm
    {118, {"", "", "-3.0", "1.0"}, CalcMeasure118},  // mm
    {119, {"", "", "75.0", "5.0"}, CalcMeasure119},  // per cent
    {120, {"", "", "18.0", "2.0"}, CalcMeasure120},  // mm
    {121, {"", "", "63.0", "3.0"}, CalcMeasure121},  // mm
    {122, {"", "", "60.0", "3.0"}, CalcMeasure122},  // mm
    {123, {"", "", "21.0", "2.0"}, CalcMeasure123},  // mm
    {124, {"", "", "42.0", "2.0"}, CalcMeasure124},  // mm
    {125, {"", "", "2.0", "2.0"}, CalcMeasure125},   // mm
    {126, {"", "", "30.0", "3.0"}, CalcMeasure126},  // mm
    {127, {"", "", "3.0", "2.0"}, CalcMeasure127},   // mm
    {128, {"", "", "105.0", "5.0"}, CalcMeasure128}, // per cent
    {129, {"", "", "50.0", "7.0"}, CalcMeasure129},  // per cent
    {130, {"", "", "46.0", "5.0"}, CalcMeasure130},  // per cent
    {131, {"", "", "16.0", "2.0"}, CalcMeasure131},  // mm
    {132, {"", "", "14.0", "2.0"}, CalcMeasure132},  // mm
    {133, {"", "", "2.0", "1.0"}, CalcMeasure133},   // mm
    {134, {"", "", "14.0", "1.0"}, CalcMeasure134},  // mm
    {135, {"", "", "58.0", "7.0"}, CalcMeasure135},  // degrees
    {138, {"", "", "64.0", "2.0"}, CalcMeasure138},  // degrees
    {139, {"", "", "40.0", "4.0"}, CalcMeasure139},  // mm
    {140, {"", "", "30.0", "3.0"}, CalcMeasure140},  // mm
    {141, {"", "", "20.0", "5.0"}, CalcMeasure141},  // mm
    {142, {"", "", "8.0", "3.0"}, CalcMeasure142},   // degrees
    {143, {"", "", "0.0", "0.0"}, CalcMeasure143},   // plain ratio
    {144, {"", "", "0.0", "0.0"}, CalcMeasure144},   // plain ratio
    {145, {"", "", "0.0", "0.0"}, CalcMeasure145},   // degrees
    {146, {"", "", "0.0", "0.0"}, CalcMeasure146, {143, 144, 145}}, // formula
    {136, {"", "", "110.0", "5.0"}, CalcMeasure136}, // degrees
    {kTitleMeasureIndex, {"Measurement", "Value", "Norm", "Std Dev"}, nullptr},
    {kBlankMeasureIndex, {"", "", "", ""}, nullptr},
}};

} // namespace

std::span<const builtin_measure_row> BuiltinMeasureTable() {
    return kRows;
}
